/*
 * Plays a level by writing to the engine's input state and judges the outcome from the game's own
 * state. RunBot finds the running level, then repeats BeforeFrame, which sets the input, the tick,
 * and AfterFrame, which checks for falls, wins and timeouts. RunStep returns true while a step
 * needs more frames and false when the next may begin. The first call of Finish settles the run,
 * and one without an error text means success. Positions are taken relative to the level's origin,
 * to match the route.
 */
#include "levels/LevelBot.h"

#include <cmath>
#include <sstream>

#include "gameplay/GameContoller.h"
#include "levels/LevelBuilder.h"
#include "levels/LevelExpander.h"
#include "levels/LevelInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Ui.h"
#include "platform/motion/PathFollower.h"
#include "platform/physics/CharacterCamera.h"
#include "platform/physics/Collider.h"
#include "state/GameManager.h"

namespace levels {

namespace {

// Turns seconds into frame counts, so the limits below match real durations only when a frame
// lasts 1/60 s.
constexpr double kFps = 60.0;
constexpr float kArrive = 0.25f;       // metres from a point that count as there
constexpr float kBoardArrive = 0.3f;   // from the middle of a platform or a trolley
constexpr double kHopLead = 0.3;       // seconds before a gap that the hop button is tapped
constexpr double kFallWait = 8.0;      // seconds a fall zone has to catch a player who left the route
constexpr double kOutcomeWait = 15.0;  // seconds after the route for the win to come

std::string Format(const glm::vec3& v) {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(2);
    o << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return o.str();
}

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

// How long a step may take before the bot gives up on it, in seconds.
double StepLimit(const RouteStep& s) {
    // Timed steps get their own length plus a second, so a look over 120 frames may take 3 s; a
    // ride lasts as long as its track and gets far more.
    switch (s.kind) {
        case StepKind::Wait:
            return s.seconds + 1.0;
        case StepKind::Ride:
            return 240.0;
        case StepKind::Look:
            return s.frames / kFps + 1.0;
        default:
            return 60.0;
    }
}

}  // namespace

LevelBot LevelBot::Play(rh::Engine& engine, LevelPlan level, glm::vec3 origin) {
    return LevelBot(engine, std::move(level), origin, -1);
}

LevelBot LevelBot::Fall(rh::Engine& engine, LevelPlan level, glm::vec3 origin, int fallPoint) {
    return LevelBot(engine, std::move(level), origin, fallPoint);
}

LevelBot::LevelBot(rh::Engine& engine, LevelPlan level, glm::vec3 origin, int fallPoint)
    : engine_(engine), level_(std::move(level)), origin_(origin), fallPoint_(fallPoint) {
    // Finishing in the constructor is enough to report an error: BeforeFrame then returns false
    // and RunBot runs no frame.
    if (!GameContoller::Instance) {
        Finish("no level is running");
        return;
    }
    if (fallPoint_ >= 0) {
        const auto points = FallPoints(level_);
        // Fall points count from 0, so a level with three of them accepts 0 to 2.
        if (fallPoint_ >= static_cast<int>(points.size())) {
            Finish(level_.file + " has " + std::to_string(points.size()) +
                   " fall points; there is no fall point " + std::to_string(fallPoint_));
            return;
        }
        fall_ = points[static_cast<size_t>(fallPoint_)];
    }
    // The baseline keeps falls from before the run out of the verdict.
    fallsAtStart_ = Falls();
}

void LevelBot::Finish(const std::string& error) {
    // The first verdict stands; a later call cannot replace its error.
    if (finished_) return;
    finished_ = true;
    error_ = error;
    // The input state belongs to the engine and outlasts the bot, so the stick, the sprint key and
    // a finger still down are all released here.
    rh::InputState& in = engine_.input();
    in.stick = glm::vec2(0.0f);
    if (sprinting_) in.SetKey("shift", false);
    sprinting_ = false;
    if (tapHeld_) in.PointerUp(tapAt_);
    tapHeld_ = false;
}

std::string LevelBot::StepPlace() const {
    if (step_ < level_.route.size()) return level_.file + " " + level_.route[step_].place;
    return level_.file + " (after the route)";
}

std::string LevelBot::Where() const { return StepPlace() + ", the player at " + Format(CharacterAt()); }

glm::vec3 LevelBot::Local(const rh::GameObject& o) const { return o.transform.position() - origin_; }

glm::vec3 LevelBot::CharacterAt() const {
    if (!GameContoller::Instance || !GameContoller::Instance->Character) return glm::vec3(0.0f);
    return Local(*GameContoller::Instance->Character);
}

rh::GameObject* LevelBot::Object(const std::string& name) const {
    // Looked up once and kept: the bot asks every frame, and a scene holds a few thousand objects.
    auto& known = objects_[name];
    // A kept object that has been switched off is searched for again, so another active one of the
    // same name can replace it. A name without a match costs a full search on each call.
    if (!known || !known->activeInHierarchy()) {
        known = nullptr;
        for (auto& o : engine_.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name == name) {
                known = o.get();
                break;
            }
    }
    return known.get();
}

void LevelBot::Steer(glm::vec3 direction) {
    direction = Flat(direction);
    const float len = glm::length(direction);
    // Too short a vector has no usable direction, and dividing by its length would blow up the
    // stick values.
    if (len < 1e-4f) return Stand();
    direction /= len;
    glm::vec3 forward(0.0f, 0.0f, 1.0f);
    if (GameContoller::Instance && GameContoller::Instance->CameraInGame)
        if (auto* cam = GameContoller::Instance->CameraInGame->GetComponent<rh::CharacterCamera>())
            forward = cam->Forward();
    // The stick is relative to the camera, so the direction is split along its forward and right
    // axes. With the camera facing +x, right is (0, 0, -1), and walking towards +z becomes the
    // stick (-1, 0), a push to the left.
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    engine_.input().stick = glm::vec2(glm::dot(direction, right), glm::dot(direction, forward));
}

void LevelBot::Stand() {
    engine_.input().stick = glm::vec2(0.0f);
    if (sprinting_) engine_.input().SetKey("shift", false);
    sprinting_ = false;
}

bool LevelBot::Tap(const std::string& objectName) {
    rh::GameObject* o = Object(objectName);
    rh::Button* b = o ? o->GetComponent<rh::Button>() : nullptr;
    auto* rect = o ? o->GetComponent<rh::RectTransform>() : nullptr;
    // The button must be usable for a player as well: interactable, visible and reachable. Callers
    // can ignore the false result, since Finish has already ended the run.
    if (!b || !rect || !b->interactable || !engine_.ui().Visible(*o) || !engine_.ui().Reachable(*b)) {
        Finish(Where() + ": the button " + objectName + " is not on screen to be tapped");
        return false;
    }
    // Kept so that the finger lifts where it went down, even if the button has moved by then.
    tapAt_ = rect->ScreenRect().Center();
    engine_.input().PointerDown(tapAt_);
    tapHeld_ = true;
    return true;
}

int LevelBot::Falls() const { return GameContoller::Instance ? GameContoller::Instance->FallCount : 0; }

bool LevelBot::Failed() const { return GameManager::Instance().gameover; }

bool LevelBot::Won() const {
    if (level_.kind == LevelKind::Tutorial)
        return rh::PlayerPrefs::GetInt("DemoPlayed") == 1 && !GameManager::Instance().DemoLevel;
    // The last checkpoint has been collected (its trigger is switched off) and the controller has the win.
    if (!finalTrigger_) {
        rh::GameObject* root = Object(LevelObjectName(level_.index));
        rh::GameObject* final = root ? root->FindChild("FinalPoint") : nullptr;
        finalTrigger_ = final ? final->GetComponent<rh::BoxCollider>() : nullptr;
    }
    return finalTrigger_ && !finalTrigger_->enabled() && GameManager::Instance().win;
}

bool LevelBot::FallingHere() const {
    if (fallPoint_ < 0 || static_cast<int>(step_) != fall_.step) return false;
    // One ride step can cross several gaps, so the hop count picks the right one: for gap 2, the
    // hops at gaps 0 and 1 are tapped and the third is left out.
    return fall_.kind != FallPoint::TrackGap || static_cast<int>(hopsDone_) == fall_.gap;
}

void LevelBot::NextStep() {
    // State that belongs to one step is cleared here, so the next starts with its own timer, start
    // point and hop count.
    ++step_;
    stepFrames_ = 0;
    hasTarget_ = false;
    boarded_ = false;
    hopsDone_ = 0;
}

bool LevelBot::RunStep() {
    const RouteStep& s = level_.route[step_];
    const glm::vec3 at = CharacterAt();
    const bool tapBusy = tapHeld_ || tapLifted_;  // one finger: a tap lifts before the next goes down
    switch (s.kind) {
        case StepKind::Go: {
            if (!hasTarget_) {
                stepFrom_ = at;
                hasTarget_ = true;
            }
            const glm::vec3 delta = Flat(s.at - at);
            // Catches a character that steps over the arrival radius in one frame. Walking from x
            // = 0 to x = 5 and now at 5.4, the remaining -0.4 times the full 5 is negative, so the
            // point counts as passed.
            const bool passed = glm::dot(delta, Flat(s.at - stepFrom_)) < 0.0f;
            // After the route has been left on purpose this step no longer ends, and the bot keeps
            // steering until AfterFrame settles the run.
            if (!leftRoute_ && (glm::length(delta) < kArrive || passed)) return false;
            Steer(delta);
            if (s.sprint != sprinting_) engine_.input().SetKey("shift", s.sprint);
            sprinting_ = s.sprint;
            return true;
        }
        case StepKind::Jump:
            if (FallingHere()) {
                leftRoute_ = true;  // walks on into the gap
                leftAt_ = frames_;
                return false;
            }
            if (tapBusy) return true;  // the last tap lifts this frame
            // The step ends at once, so the following one already steers in this frame and the
            // jump happens on the move.
            Tap("ActionBtn");
            return false;
        case StepKind::Tap:
            if (tapBusy) return true;
            Tap(s.name);
            return false;
        case StepKind::Wait:
            Stand();
            // A wait of 1.5 s holds for the 90 frames numbered 0 to 89.
            return stepFrames_ < std::llround(s.seconds * kFps);
        case StepKind::WaitPlatform: {
            Stand();
            rh::GameObject* p = Object(PlatformName(level_.index, s.name));
            if (!p) {
                Finish(Where() + ": no platform " + s.name);
                return true;
            }
            // Height counts here, unlike in the steps that walk.
            return glm::distance(Local(*p), s.at) > s.within;
        }
        case StepKind::Board: {
            rh::GameObject* p = Object(PlatformName(level_.index, s.name));
            if (!p) {
                Finish(Where() + ": no platform " + s.name);
                return true;
            }
            // Measured afresh each frame, because the platform may be moving.
            const glm::vec3 delta = Flat(Local(*p) - at);
            if (glm::length(delta) < kBoardArrive) {
                Stand();
                return false;
            }
            Steer(delta);
            return true;
        }
        case StepKind::Look:
            Stand();
            engine_.input().AddLook(s.look);
            // The last frame adds its share of the look before the step ends: with 3 frames,
            // numbers 0 and 1 return true and number 2 returns false.
            return stepFrames_ + 1 < s.frames;
        case StepKind::WaitActive:
            Stand();
            if (stepFrames_ % 6 != 0) return true;  // a look ten times a second is plenty
            return Object(s.name) == nullptr;
        case StepKind::FallHere:
            // Passed over without effect unless this is the fall point under test.
            if (!FallingHere()) return false;
            if (!leftRoute_) {
                leftRoute_ = true;
                leftAt_ = frames_;
            }
            // For this step s.at is a direction to walk in, not a point to reach.
            Steer(s.at);
            return true;
        case StepKind::Ride:
            return RideStep();
    }
    return false;
}

bool LevelBot::RideStep() {
    rh::GameObject* trolley = Object(TrolleyName(level_.index));
    if (!trolley) {
        Finish(Where() + ": no trolley in the level");
        return true;
    }
    auto* follower = trolley->GetComponent<rh::PathFollower>();
    if (!boarded_) {
        // Onto the middle of the trolley; it sets off by itself once the player is aboard.
        const glm::vec3 delta =
            trolley->childCount() > 0 ? Flat(Local(trolley->GetChild(0)) - CharacterAt()) : glm::vec3(0.0f);
        // A trolley already moving counts as boarded, even with the player off its middle.
        if (glm::length(delta) > kBoardArrive && !(follower && follower->isMoving())) {
            Steer(delta);
            return true;
        }
        boarded_ = true;
    }
    Stand();
    if (!follower) {
        // Derailed: the follower is gone. Only a fall test at this gap expects it.
        if (!leftRoute_) Finish(Where() + ": the trolley left its track");
        // Holds the step in place while AfterFrame waits for the fall to be caught.
        return true;
    }
    const auto& gaps = level_.trolley.gaps;
    if (hopsDone_ < gaps.size()) {
        const float gapAt = follower->spline().WaypointDistance(gaps[hopsDone_].from);
        // The lead time becomes a distance: at speed 10 it is 3 units, so a gap at 50 is tapped
        // for from 47 on.
        const float lead = static_cast<float>(kHopLead) * follower->speed;
        if (follower->distanceTravelled() >= gapAt - lead) {
            if (FallingHere()) {
                leftRoute_ = true;
                leftAt_ = frames_;
                // Counting the hop that was left out makes FallingHere false from now on, so
                // leftAt_ is not set again and the fall timeout can run.
                ++hopsDone_;
            } else if (!tapHeld_ && !tapLifted_) {
                Tap(RideButtonName(level_));
                ++hopsDone_;
            }
        }
        return true;
    }
    // Standing still is not enough, as the trolley also stands between boarding and setting off;
    // it must have reached the end of the track, give or take 0.05.
    const bool over =
        !follower->isMoving() && follower->distanceTravelled() >= follower->spline().Length() - 0.05f;
    return !over;
}

bool LevelBot::BeforeFrame() {
    if (finished_) return false;
    rh::InputState& in = engine_.input();
    // A tap takes two frames: down in frame n, up before frame n + 1, and tapLifted_ holds the
    // next one back until n + 2.
    if (tapHeld_) {
        in.PointerUp(tapAt_);  // the tap lands as the finger lifts
        tapHeld_ = false;
        tapLifted_ = true;
    } else {
        tapLifted_ = false;
    }
    if (step_ >= level_.route.size()) {
        Stand();
    } else {
        // Steps that end without needing a frame are run through together, at most 64 in one
        // frame.
        for (int guard = 0; guard < 64 && step_ < level_.route.size() && !finished_; ++guard) {
            if (RunStep()) break;
            NextStep();
        }
        // Reached only in the frame that ends the route, so the wait for the outcome counts from
        // there.
        if (step_ >= level_.route.size()) lastFrame_ = frames_;
    }
    ++frames_;
    ++stepFrames_;
    return !finished_;
}

void LevelBot::AfterFrame() {
    if (finished_) return;
    if (!GameContoller::Instance) return Finish(StepPlace() + ": the level ended before the bot did");
    const bool fell = Falls() > fallsAtStart_ || Failed();
    if (fallPoint_ < 0) {
        // Tested before the win, so a frame with both counts as a fall.
        if (fell) return Finish(Where() + ": fell");
        if (Won()) return Finish();
    } else if (leftRoute_) {
        if (fell) {
            // Caught: the player is back on the respawn point (or, without lives, the level failed).
            if (Failed()) return Finish();
            const auto& points = GameContoller::Instance->CharaterStartPoint;
            const int current = GameManager::Instance().CurrentLevel;
            if (!points.Has(current) || !points[current])
                return Finish(Where() + ": fell, but the level has no respawn point");
            const float off = glm::distance(Local(*points[current]), CharacterAt());
            if (off > 1.0f) return Finish(Where() + ": fell, but was not put back on the respawn point");
            return Finish();
        }
        // 8 s at 60 frames make 480 frames from the moment the route was left.
        if (frames_ - leftAt_ > std::llround(kFallWait * kFps))
            return Finish(Where() + ": left the route and no fall zone caught the player");
    } else {
        if (fell) return Finish(Where() + ": fell before the fall point");
        if (Won()) return Finish(Where() + ": won before reaching the fall point");
    }
    if (step_ < level_.route.size()) {
        if (stepFrames_ > std::llround(StepLimit(level_.route[step_]) * kFps))
            Finish(Where() + ": the step did not finish in " +
                   std::to_string(static_cast<int>(StepLimit(level_.route[step_]))) + " s");
    } else if (frames_ - lastFrame_ > std::llround(kOutcomeWait * kFps)) {
        Finish(Where() + (fallPoint_ < 0 ? ": the route ended without a win"
                                         : ": the route ended before the fall point"));
    }
}

bool RunningLevel(rh::Engine& engine, LevelPlan& plan, glm::vec3& origin, std::string& error) {
    GameContoller* controller = GameContoller::Instance.get();
    const int index = GameManager::Instance().CurrentLevel;
    // Has comes before the indexing, so a level number without an entry ends in an error message.
    if (!controller || !controller->Levels.Has(index) || !controller->Levels[index]) {
        error = "no level is running";
        return false;
    }
    rh::GameObject& root = *controller->Levels[index];
    // The level's root names the file it was built from, and the plan is looked up again from
    // there.
    auto* info = root.GetComponent<LevelInfo>();
    if (!info) {
        error = "level " + std::to_string(index) + " was not built from a level file";
        return false;
    }
    LoadedLevel level = FindLevel(engine, info->file);
    if (!level.ok) {
        error = level.error;
        return false;
    }
    plan = std::move(level.plan);
    origin = root.transform.position();
    return true;
}

BotRun RunBot(rh::Engine& engine, const std::function<void()>& tick, int fallPoint) {
    BotRun run;
    glm::vec3 origin;
    if (!RunningLevel(engine, run.level, origin, run.error)) return run;
    LevelBot bot = fallPoint < 0 ? LevelBot::Play(engine, run.level, origin)
                                 : LevelBot::Fall(engine, run.level, origin, fallPoint);
    // BeforeFrame can settle the run by itself, for instance when a button is missing, and then no
    // further frame is run.
    while (bot.BeforeFrame()) {
        tick();
        bot.AfterFrame();
        // A quit leaves the bot without a verdict, which is reported as "stopped" below.
        if (engine.quitRequested()) break;
    }
    run.ok = bot.succeeded();
    run.error = bot.succeeded() ? std::string() : bot.error().empty() ? std::string("stopped") : bot.error();
    run.seconds = bot.seconds();
    return run;
}

}  // namespace levels
