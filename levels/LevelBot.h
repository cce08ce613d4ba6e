#pragma once
// A player for the headless runner: it plays the running level along the route stored with it, with
// the player's own controls (the movement stick relative to the camera, the camera drag, taps on the
// on-screen buttons, sprint held on its key), so that a test proves the level can be won as it is
// built. In a fall test it leaves the route at one of the level's fall points and checks that a fall
// zone catches the player.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>

#include "levels/LevelGeometry.h"
#include "levels/LevelPlan.h"
#include "platform/engine/Object.h"

namespace rh {
class Engine;
class GameObject;
class BoxCollider;
}  // namespace rh

namespace levels {

class LevelBot {
public:
    // Plays the whole route and waits for the win (the tutorial: for its end).
    static LevelBot Play(rh::Engine& engine, LevelPlan level, glm::vec3 origin);
    // Follows the route to fall point `fallPoint` of FallPoints(level) and falls there.
    static LevelBot Fall(rh::Engine& engine, LevelPlan level, glm::vec3 origin, int fallPoint);

    // Sets the controls for the coming frame. Returns false once the run is over.
    bool BeforeFrame();
    // Looks at what the frame did: a fall, the win, a step that took too long.
    void AfterFrame();

    bool finished() const { return finished_; }
    bool succeeded() const { return finished_ && error_.empty(); }
    const std::string& error() const { return error_; }
    // Game seconds the run took.
    double seconds() const { return frames_ / 60.0; }

private:
    LevelBot(rh::Engine& engine, LevelPlan level, glm::vec3 origin, int fallPoint);
    void Finish(const std::string& error = {});
    std::string Where() const;
    std::string StepPlace() const;
    glm::vec3 Local(const rh::GameObject& o) const;
    glm::vec3 CharacterAt() const;
    rh::GameObject* Object(const std::string& name) const;
    // Holds the stick so the character heads along `direction` (level coordinates, horizontal).
    void Steer(glm::vec3 direction);
    void Stand();
    bool Tap(const std::string& objectName);
    bool Won() const;
    int Falls() const;
    bool Failed() const;
    void NextStep();
    bool RunStep();  // true when the step needs this frame
    bool RideStep();
    bool FallingHere() const;

    rh::Engine& engine_;
    LevelPlan level_;
    glm::vec3 origin_;
    int fallPoint_;  // -1 in play
    FallPoint fall_{FallPoint::Edge, -1, 0};

    size_t step_ = 0;
    long long frames_ = 0;
    long long stepFrames_ = 0;  // frames spent in the current step
    long long lastFrame_ = 0;   // frames after the route, waiting for the outcome
    glm::vec3 stepFrom_{0.0f};
    glm::vec3 lastTarget_{0.0f};
    bool hasTarget_ = false;
    bool tapHeld_ = false;
    bool tapLifted_ = false;  // lifted this frame
    glm::vec2 tapAt_{0.0f};
    bool sprinting_ = false;
    int fallsAtStart_ = 0;
    bool leftRoute_ = false;  // a fall test has left the route
    long long leftAt_ = 0;
    size_t hopsDone_ = 0;  // gaps of the ride hopped or passed
    bool boarded_ = false;
    bool finished_ = false;
    std::string error_;
    mutable std::map<std::string, rh::Ref<rh::GameObject>> objects_;
    mutable rh::Ref<rh::BoxCollider> finalTrigger_;
};

// The level the gameplay scene runs, as the bot plays it: its level file and where the level stands.
bool RunningLevel(rh::Engine& engine, LevelPlan& plan, glm::vec3& origin, std::string& error);

struct BotRun {
    bool ok = false;
    std::string error;
    LevelPlan level;
    double seconds = 0.0;  // game seconds the run took
};
// Plays the running level (fallPoint < 0) or falls at one of its fall points, calling `tick` for each
// frame, until the bot is done.
BotRun RunBot(rh::Engine& engine, const std::function<void()>& tick, int fallPoint = -1);

}  // namespace levels
