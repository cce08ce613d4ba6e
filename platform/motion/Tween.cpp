/*
 * Animates an object's local position or scale from one value to another over time. The functions
 * in tween build a shared TweenState through Start; the runner's list and the returned Tween
 * handle both hold it, so changes made through the handle reach the running tween. Each frame
 * TweenRunner::Update passes time to Advance, which counts plays, applies ValueAt and calls Finish
 * after the last one. Clearing alive ends a tween; its list entry goes at the end of the next
 * runner pass.
 */
#include "platform/motion/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Transform.h"

namespace rh {

enum class TweenChannel { MoveX, MoveY, MoveZ, Move, Scale };

// Start keeps duration from being negative, loops is -1 for endless or at least 1, and playsDone
// counts completed plays, its parity giving a yoyo's direction.
struct TweenState {
    Ref<GameObject> target;
    TweenChannel channel = TweenChannel::Move;
    glm::vec3 from{0.0f}, to{0.0f};
    float duration = 0.0f;
    double elapsed = 0.0;  // into the current play; negative while a delay runs
    long long createdFrame = 0;
    int loops = 1;
    int playsDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false, snapping = false, paused = false, alive = true;
    std::function<void()> onComplete;
};

namespace {

// Runs every tween of one engine, once per frame, from a hidden object that survives scene loads.
class TweenRunner : public Component {
public:
    std::vector<std::shared_ptr<TweenState>> tweens;
    void Update() override;
};

}  // namespace

RH_REGISTER(TweenRunner);

namespace {

// One slot for the whole process, holding the latest runner; KillAll and ActiveCount look only
// there.
Ref<TweenRunner>& RunnerSlot() {
    static Ref<TweenRunner> runner;
    return runner;
}

TweenRunner& RunnerFor(Engine& engine) {
    Ref<TweenRunner>& slot = RunnerSlot();
    if (!slot || &slot->gameObject().engine() != &engine) {
        GameObject* o = engine.CreateObject("[Tweens]");
        engine.DontDestroyOnLoad(o);
        slot = o->AddComponent<TweenRunner>();
    }
    return *slot;
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

glm::vec3 Snap(glm::vec3 v) { return glm::vec3(std::round(v.x), std::round(v.y), std::round(v.z)); }

// Single-axis channels take the other axes from the present position, so a MoveX and a MoveY tween
// can run on one object together. The target must still exist.
void Apply(TweenState& s, glm::vec3 v) {
    if (s.snapping) v = Snap(v);
    Transform& t = s.target->transform;
    switch (s.channel) {
        case TweenChannel::MoveX:
            t.SetLocalPosition({v.x, t.localPosition().y, t.localPosition().z});
            break;
        case TweenChannel::MoveY:
            t.SetLocalPosition({t.localPosition().x, v.y, t.localPosition().z});
            break;
        case TweenChannel::MoveZ:
            t.SetLocalPosition({t.localPosition().x, t.localPosition().y, v.z});
            break;
        case TweenChannel::Move:
            t.SetLocalPosition(v);
            break;
        case TweenChannel::Scale:
            t.SetLocalScale(v);
            break;
    }
}

// The value of the current play at its elapsed time; every second play of a yoyo runs mirrored.
glm::vec3 ValueAt(const TweenState& s, double elapsed) {
    float t = s.duration > 0.0f ? Clamp01(static_cast<float>(elapsed / s.duration)) : 1.0f;
    const bool backwards = s.loopType == LoopType::Yoyo && s.playsDone % 2 == 1;
    // Mirrored before easing, so the way back retraces the same curve: linear from 0 to 10, a
    // quarter into the second play gives 7.5.
    if (backwards) t = 1.0f - t;
    return glm::mix(s.from, s.to, Evaluate(s.ease, t));
}

void Finish(TweenState& s) {
    // Cleared before the action runs, so if the action kills this tween, Kill finds it inactive
    // and does not finish it twice.
    s.alive = false;
    if (s.onComplete) {
        auto action = std::move(s.onComplete);
        s.target->engine().Guard(action);
    }
}

void Advance(TweenState& s, double dt) {
    s.elapsed += dt;
    if (s.elapsed < 0.0) return;  // still waiting out its delay
    constexpr double kEpsilon = 1e-6;
    // One long frame can finish several plays. With duration 1, 3 loops and 2.5 elapsed, two plays
    // end here and 0.5 is left for the third. The epsilon keeps rounding from putting off the end
    // by a frame.
    while (s.alive && s.elapsed + kEpsilon >= s.duration) {
        const double over = std::max(0.0, s.elapsed - s.duration);
        s.elapsed = s.duration;
        // The end value is applied before playsDone changes, as ValueAt takes the direction from
        // that count.
        Apply(s, ValueAt(s, s.elapsed));
        ++s.playsDone;
        if (s.loops >= 0 && s.playsDone >= s.loops) {
            Finish(s);
            return;
        }
        s.elapsed = over;
        if (s.duration <= 0.0f) break;  // a zero-length loop would never leave this step
    }
    if (s.alive) Apply(s, ValueAt(s, s.elapsed));
}

void TweenRunner::Update() {
    const long long frame = Time::frameCount();
    // Completion actions may start new tweens; those join after this pass, from the next frame.
    const size_t count = tweens.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy of the pointer, since a completion action can add to tweens and move its storage
        // while this state is in use.
        std::shared_ptr<TweenState> s = tweens[i];
        if (!s->alive) continue;
        if (!s->target) {  // killed with its object
            s->alive = false;
            continue;
        }
        if (s->paused || s->createdFrame == frame) continue;
        Advance(*s, s->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    std::erase_if(tweens, [](const auto& s) { return !s->alive; });
}

// The callers read from when the tween is made, so movement during a delay does not change where
// it starts.
Tween Start(Transform& t, TweenChannel channel, glm::vec3 from, glm::vec3 to, float duration) {
    GameObject& object = t.gameObject();
    auto s = std::make_shared<TweenState>();
    s->target = &object;
    s->channel = channel;
    s->from = from;
    s->to = to;
    s->duration = std::max(0.0f, duration);
    s->createdFrame = object.engine().time().frameCount;
    RunnerFor(object.engine()).tweens.push_back(s);
    return Tween(s);
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    constexpr float kPi = 3.14159265358979f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InQuad:
            return t * t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::OutCubic:
            return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::InOutSine:
            return 0.5f - 0.5f * std::cos(kPi * t);
        case Ease::OutBack: {
            // Rises above 1 before settling, so the value passes its target on the way: t = 0.5
            // gives about 1.09.
            constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

Tween& Tween::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}
Tween& Tween::SetLoops(int count, LoopType type) {
    if (state_) {
        // A negative count means endless; 0 becomes a single play.
        state_->loops = count < 0 ? -1 : std::max(1, count);
        state_->loopType = type;
    }
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> action) {
    if (state_) state_->onComplete = std::move(action);
    return *this;
}
Tween& Tween::SetUnscaledTime(bool realTime) {
    if (state_) state_->unscaled = realTime;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Works only before the first play gets going; a second call replaces the delay rather than
    // adding to it.
    if (state_ && state_->playsDone == 0 && state_->elapsed <= 0.0)
        state_->elapsed = -std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetSnapping(bool whole) {
    if (state_) state_->snapping = whole;
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (complete) {
        // Jump to where the last play would end, then run the completion action.
        if (state_->loops > 0) state_->playsDone = state_->loops - 1;
        // For a yoyo of 4 loops playsDone is now 3, so the value ends at from. An endless tween
        // ends its present play instead.
        state_->elapsed = state_->duration;
        Apply(*state_, ValueAt(*state_, state_->elapsed));
        Finish(*state_);
    } else {
        state_->alive = false;
    }
}
void Tween::Pause() {
    if (state_) state_->paused = true;
}
void Tween::Play() {
    if (state_) state_->paused = false;
}
// The target test matters to Kill, which writes to the target right after it.
bool Tween::IsActive() const { return state_ && state_->alive && state_->target; }
bool Tween::IsPlaying() const { return IsActive() && !state_->paused; }
// Time into the present play, not the whole tween; 0 during a delay.
float Tween::Elapsed() const { return state_ ? static_cast<float>(std::max(0.0, state_->elapsed)) : 0.0f; }

namespace tween {
Tween LocalMove(Transform& t, const glm::vec3& to, float duration) {
    return Start(t, TweenChannel::Move, t.localPosition(), to, duration);
}
// The two stored positions differ only in x, and Apply writes just that axis.
Tween LocalMoveX(Transform& t, float to, float duration) {
    glm::vec3 target = t.localPosition();
    target.x = to;
    return Start(t, TweenChannel::MoveX, t.localPosition(), target, duration);
}
Tween LocalMoveY(Transform& t, float to, float duration) {
    glm::vec3 target = t.localPosition();
    target.y = to;
    return Start(t, TweenChannel::MoveY, t.localPosition(), target, duration);
}
Tween LocalMoveZ(Transform& t, float to, float duration) {
    glm::vec3 target = t.localPosition();
    target.z = to;
    return Start(t, TweenChannel::MoveZ, t.localPosition(), target, duration);
}
Tween Scale(Transform& t, const glm::vec3& to, float duration) {
    return Start(t, TweenChannel::Scale, t.localScale(), to, duration);
}
Tween Scale(Transform& t, float to, float duration) { return Scale(t, glm::vec3(to), duration); }

int KillAll(GameObject& object, bool complete) {
    Ref<TweenRunner>& slot = RunnerSlot();
    if (!slot) return 0;
    // Collected first, because a completion action may start tweens and change the runner's list
    // during the loop. One that an earlier action already killed is still in the returned count.
    std::vector<std::shared_ptr<TweenState>> mine;
    for (auto& s : slot->tweens)
        if (s->alive && s->target == &object) mine.push_back(s);
    for (auto& s : mine) Tween(s).Kill(complete);
    return static_cast<int>(mine.size());
}

int ActiveCount() {
    Ref<TweenRunner>& slot = RunnerSlot();
    if (!slot) return 0;
    // Paused and delayed tweens count too.
    return static_cast<int>(std::count_if(slot->tweens.begin(), slot->tweens.end(),
                                          [](const auto& s) { return s->alive && s->target; }));
}
}  // namespace tween

}  // namespace rh
