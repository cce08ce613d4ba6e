#pragma once
// A level as its level file describes it: ground, fall zones, checkpoints, pickups, moving platforms,
// a trolley ride, decoration, its look and the route a player (or the bot) takes to win it. Positions are
// in the level's own coordinates (x right, y up, z forward); the level builder turns this into scene
// objects and the validator, the preview and the bot read it as it is.
#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace levels {

// What the level controller does differently with a level, which its file must agree with.
enum class LevelKind {
    Regular,   // lives, action and sprint buttons
    NoLives,   // a fall fails it; no action or sprint buttons, so it is walked
    RideOnly,  // played without the action and sprint buttons: a trolley carries the player
    Tutorial,  // the guided first level
};

struct Block {  // an axis-aligned box: centre and full size
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    glm::vec4 color{0.0f};  // alpha 0: the level's own colour
    std::string place;      // where it is written, for errors
};

struct CheckPointPlan {
    glm::vec3 at{0.0f};   // on the ground: the trigger stands above it
    float facing = 0.0f;  // degrees about world up; 0 faces +z
    float width = 5.0f;
    std::string place;
    std::string keysHint = {}, padHint = {};  // for "stick"/"camera": the hint with the keyboard, with a pad
};

struct PickupPlan {
    glm::vec3 at{0.0f};
    std::string place;
};

struct PlatformKey {
    float t = 0.0f;
    glm::vec3 at{0.0f};
};

// A moving platform: a deck that follows its keys in a loop and carries a player standing on it.
struct PlatformPlan {
    std::string id;
    glm::vec3 size{4.0f, 0.5f, 4.0f};
    std::vector<PlatformKey> keys;  // sorted by time; the last key closes the loop
    std::string place;
    glm::vec3 PositionAt(float t) const;  // t in seconds since the level started
    float Period() const { return keys.empty() ? 0.0f : keys.back().t; }
};

struct TrackGap {
    int from = 0;  // the waypoint where the gap begins (a jump must be under way there)
    int to = 0;    // the waypoint where it ends
};

// A trolley ride: the trolley stands at the first point of its track and rolls along it once boarded.
struct TrolleyPlan {
    bool present = false;
    std::vector<glm::vec3> track;  // waypoints, level coordinates, on the rail top
    float speed = 8.0f;
    std::vector<TrackGap> gaps;
    std::string button;  // a button of the scene to hop with; empty: the level makes its own
    std::string place;
};

struct DecorPlan {
    rh::MeshKind mesh = rh::MeshKind::Box;
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    float yaw = 0.0f;
    glm::vec4 color{1.0f};
    std::string place;
};

struct LookPlan {
    glm::vec4 ground{0.49f, 0.52f, 0.57f, 1.0f};
    glm::vec4 groundAlt{0.44f, 0.47f, 0.52f, 1.0f};  // every other block, so edges read well
    glm::vec4 platform{0.79f, 0.55f, 0.17f, 1.0f};
    glm::vec4 rail{0.35f, 0.3f, 0.28f, 1.0f};
    glm::vec4 checkpoint{0.2f, 0.84f, 1.0f, 1.0f};
    glm::vec4 skyTint{1.0f};
    float exposure = 1.0f;
    float skyRotation = 0.0f;
    glm::vec3 fog{0.75f, 0.85f, 0.95f};
    float fogStart = 40.0f;
    float fogEnd = 220.0f;
    int backdrop = 0;  // "hills", "mountains", "sea" or "abyss"
};

// One step of the level's route. The bot plays them in order with the player's controls.
enum class StepKind {
    Go,            // steer to `at` (horizontally), holding sprint when `sprint`
    Jump,          // tap the action button and keep going to the next point
    Wait,          // stand still for `seconds`
    WaitPlatform,  // stand still until platform `name` is within `within` of `at`
    Board,         // steer onto the middle of platform `name`
    Ride,          // stand on the trolley until its ride is over, jumping at every gap
    Look,          // drag the camera by `look` pixels a frame for `frames` frames
    Tap,           // tap the on-screen button on object `name`
    WaitActive,    // stand still until object `name` is shown
    FallHere,      // where the fall test may leave the route: walk towards `at` offset
};

struct RouteStep {
    StepKind kind = StepKind::Go;
    glm::vec3 at{0.0f};
    bool sprint = false;
    std::string name;
    float seconds = 0.0f;
    float within = 0.5f;
    glm::vec2 look{0.0f};
    int frames = 0;
    std::string place;
};

// A taught step of the tutorial: a control made for it ("stick", "camera") or a scene button, with a hint.
struct TutorialStep {
    std::string teach;   // "stick", "camera" or "button"
    std::string button;  // for "button": the scene object of the button
    std::string hint;    // for "stick"/"camera": the hint text; for "button": the scene object of the hint
    std::string place;
    std::string keysHint = {}, padHint = {};  // for "stick"/"camera": the hint with the keyboard, with a pad
};

struct LevelPlan {
    std::string file;  // the level's name: content/levels/<file>.json
    int index = -1;
    std::string title;
    LevelKind kind = LevelKind::Regular;
    LookPlan look;
    glm::vec3 startAt{0.0f};
    float startFacing = 0.0f;
    std::vector<Block> ground;
    std::vector<Block> fallZones;
    std::vector<CheckPointPlan> checkpoints;
    std::vector<PickupPlan> pickups;
    std::vector<PlatformPlan> platforms;
    TrolleyPlan trolley;
    std::vector<DecorPlan> decor;
    std::vector<TutorialStep> tutorial;
    std::vector<RouteStep> route;

    const PlatformPlan* FindPlatform(const std::string& id) const;
};

const char* KindName(LevelKind kind);
// The game's mesh names as scene files write them ("Box", "Ring", ...).
const char* MeshName(rh::MeshKind kind);
inline constexpr int kMeshKinds = 9;

struct LoadedLevel {
    bool ok = false;
    std::string error;  // "<file>: <place>: <what>"
    LevelPlan plan;
};

// A level name is letters, digits, '_' and '-' only, so it can never leave the levels folder.
bool IsSafeLevelName(const std::string& name);
// Reads and checks the shape of a level file (types, ranges, names); the validator checks the rest.
LoadedLevel ParseLevel(const std::string& text, const std::string& fileLabel, const std::string& name);
LoadedLevel LoadLevel(const std::filesystem::path& levelsDir, const std::string& name);

}  // namespace levels
