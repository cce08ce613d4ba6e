#pragma once
// Tweens: a value of an object's transform moved from its current value to a target over a duration,
// with an easing (ease-out by default), loops (a count, or -1 without end, restarting or going back and
// forth), a completion action called once, and game time or real time. A tween dies with its object.
//
//   rh::tween::LocalMoveY(body.transform, y + 500, 1.0f).SetEase(rh::Ease::Linear).OnComplete([&] { ... });
//   rh::tween::Scale(button.transform, {1.2f, 1.2f, 0}, 0.5f).SetLoops(-1, rh::LoopType::Yoyo);
#include <functional>
#include <glm/glm.hpp>
#include <memory>

namespace rh {

class Transform;
class GameObject;

enum class Ease {
    Linear = 0,
    OutQuad = 1,
    InQuad = 2,
    InOutQuad = 3,
    OutCubic = 4,
    InCubic = 5,
    InOutSine = 6,
    OutBack = 7
};
enum class LoopType { Restart = 0, Yoyo = 1 };

float Evaluate(Ease ease, float t);  // t in 0..1

struct TweenState;

// A handle to a running tween; every call on a finished or killed tween does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

    Tween& SetEase(Ease ease);
    // count: plays in all (1 = once), -1 without end. Yoyo: every second play runs from the target back.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& OnComplete(std::function<void()> action);
    Tween& SetUnscaledTime(bool realTime = true);  // ignore the time scale
    Tween& SetDelay(float seconds);
    Tween& SetSnapping(bool whole);  // round moved values to whole numbers

    void Kill(bool complete = false);  // complete: jump to the end and run the completion action
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    float Elapsed() const;  // seconds into the current play

private:
    std::shared_ptr<TweenState> state_;
};

namespace tween {
Tween LocalMove(Transform& t, const glm::vec3& to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
Tween Scale(Transform& t, const glm::vec3& to, float duration);
Tween Scale(Transform& t, float to, float duration);
// Kills every tween of an object; returns how many were running.
int KillAll(GameObject& object, bool complete = false);
int ActiveCount();
}  // namespace tween

}  // namespace rh
