#pragma once
// Everything one frame shows, as plain data: the engine fills it from the scene, a renderer draws it.
// Nothing here knows GL or SDL, so a frame can be built and checked headless.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace rh {

enum class MeshKind : std::uint8_t { Box, Sphere, Cylinder, Capsule, Plane, Character, Trolley, Arrow, Ring };

// What a mesh is made of: a generated texture over its colour. Plain still gets a faint noise.
enum class Surface : std::uint8_t { Plain, Grass, Planks, Stone, Metal, Hazard };
inline constexpr int kSurfaceCount = 6;

// What stands around a level far away: distant hills over water, mountains over an abyss, open sea, or
// cliffs over an abyss.
enum class Backdrop : std::uint8_t { Hills, Mountains, Sea, Abyss };

// The rider's animation states: what the renderer poses its figure from.
enum class RiderState : std::uint8_t { Idle, Run, Sprint, TakeOff, Air, Land, Fall, Ride, Victory };
inline constexpr int kRiderStateCount = 9;

// One moment of the rider's animation: the state it is in, the one it is blending out of, and the clocks
// the procedural motion reads.
struct RiderPoseSample {
    RiderState state = RiderState::Idle;
    RiderState previous = RiderState::Idle;
    float blend = 1.0f;         // weight of state against previous, 0 to 1
    float stateTime = 0.0f;     // seconds in state
    float previousTime = 0.0f;  // seconds previous has run, still counting while it blends out
    float phase = 0.0f;         // the stride cycle, in whole cycles; it follows the distance run
    float speed = 0.0f;         // horizontal speed, metres per second
};

struct MeshDraw {
    MeshKind kind = MeshKind::Box;
    glm::mat4 model{1.0f};  // world matrix; unit meshes are 1x1x1 centred on the origin
    glm::vec4 color{1.0f};
    bool blobShadow = false;  // a soft dark disc on the ground below it, so the player can judge jumps
    bool posed = false;       // a Character drawn as a moving figure from pose, not in its rest pose
    Surface surface = Surface::Plain;
    RiderPoseSample pose{};
};

struct CameraView {
    glm::vec3 position{0.0f, 2.0f, -6.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // looks along +Z when identity, Y up
    float fovDegrees = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
};

struct SkyView {
    glm::vec3 top{0.35f, 0.55f, 0.85f};
    glm::vec3 horizon{0.75f, 0.85f, 0.95f};
    glm::vec3 tint{1.0f};
    float rotationDegrees = 0.0f;  // the sky material's "_Rotation"
    glm::vec3 fogColor{0.75f, 0.85f, 0.95f};
    float fogStart = 40.0f;
    float fogEnd = 220.0f;
    Backdrop backdrop = Backdrop::Hills;  // the sky material's "_Backdrop"
};

struct TrailDraw {
    std::vector<glm::vec3> points;  // oldest first
    float width = 0.3f;
    glm::vec4 color{1.0f, 0.9f, 0.4f, 0.8f};
};

struct ParticleDraw {
    glm::vec3 position{0.0f};
    float size = 0.2f;
    glm::vec4 color{1.0f};
};

enum class UiKind : std::uint8_t { Rect, Image, Text };
enum class TextAlign : std::uint8_t { Left, Center, Right };

// One user-interface element in screen pixels, origin at the top left; drawn in list order.
struct UiDraw {
    UiKind kind = UiKind::Rect;
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec4 color{1.0f};
    std::string image;  // picture name for Image (a renderer may draw it as a shape)
    std::string text;   // for Text
    float fontSize = 24.0f;
    TextAlign align = TextAlign::Center;
    float cornerRadius = 0.0f;
    bool pressed = false;   // a button held down
    bool disabled = false;  // a button that is not interactable
};

struct RenderFrame {
    int screenWidth = 1280;
    int screenHeight = 720;
    bool has3D = true;  // menus may draw only the sky and the UI
    CameraView camera;
    SkyView sky;
    glm::vec3 lightDirection{-0.4f, -1.0f, 0.3f};
    std::vector<MeshDraw> meshes;
    std::vector<TrailDraw> trails;
    std::vector<ParticleDraw> particles;
    float fadeAlpha = 0.0f;  // black over the 3D view, under the UI
    std::vector<UiDraw> ui;
    std::string scene;  // the active scene's name: a change is a new screen
};

}  // namespace rh
