#pragma once
// What the scene shows: cameras, coloured meshes, trails, particle bursts and a full-screen fade. The
// engine turns them into a RenderFrame; a renderer (the desktop client) draws that.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"
#include "platform/engine/RenderFrame.h"

namespace rh {

class Engine;

// Mesh kinds are written by name in scene files: "Box", "Sphere", ...
void ReadField(const FieldSource& s, MeshKind& out);
// Surfaces likewise: "Plain", "Grass", "Planks", "Stone", "Metal", "Hazard".
void ReadField(const FieldSource& s, Surface& out);

class Camera : public Component {
public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.0f;
    int depth = 0;  // the enabled camera with the highest depth draws
    // A screen point (pixels, top left) as a ray from the camera into the world.
    void ScreenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const;
    static Camera* main();
    static void Bind(Binder<Camera>& b);
};

class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    glm::vec3 size{1.0f};  // scales the unit mesh on top of the object's scale
    glm::vec3 offset{0.0f};
    bool blobShadow = false;
    Surface surface = Surface::Plain;
    static void Bind(Binder<MeshRenderer>& b);
};

// A ribbon behind a moving object (the trolley's jump trail).
class TrailRenderer : public Component {
public:
    float time = 0.6f;  // seconds a point stays
    float width = 0.4f;
    glm::vec4 color{1.0f, 0.85f, 0.3f, 0.8f};
    void LateUpdate() override;
    void OnDisable() override { points_.clear(); }
    void Clear() { points_.clear(); }
    const std::vector<std::pair<double, glm::vec3>>& points() const { return points_; }
    static void Bind(Binder<TrailRenderer>& b);

private:
    std::vector<std::pair<double, glm::vec3>> points_;
};

// A burst of coloured particles while active (the celebration effect).
class ParticleBurst : public Component {
public:
    int count = 60;
    float speed = 6.0f;
    float lifetime = 1.6f;
    glm::vec4 color{1.0f, 0.8f, 0.2f, 1.0f};
    void OnEnable() override;
    void Update() override;
    void Collect(RenderFrame& frame) const;
    static void Bind(Binder<ParticleBurst>& b);

private:
    struct P {
        glm::vec3 pos, vel;
        float age;
        glm::vec4 color;
    };
    std::vector<P> particles_;
    unsigned seed_ = 12345;
};

// A full-screen fade whose strength an animation or the game sets (0 clear, 1 black).
class ScreenFade : public Component {
public:
    float alpha = 0.0f;
    static void Bind(Binder<ScreenFade>& b);
};

// Fills a frame from the running scene: the main camera's view, the sky, meshes, effects and the UI.
void CollectFrame(Engine& engine, RenderFrame& frame);

}  // namespace rh
