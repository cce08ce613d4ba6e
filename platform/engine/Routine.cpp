#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace rh {

namespace {
// Clock readings compare with a little slack so that sixty frames of 1/60 s make one second exactly.
constexpr double kSlack = 1e-7;
}  // namespace

coro::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::GameTime;
    until = Engine::Get().time().gameTime + w.seconds;
    return {};
}
coro::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::RealTime;
    until = Engine::Get().time().realTime + w.seconds;
    return {};
}
coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::Frame;
    frame = Engine::Get().time().frameCount;
    return {};
}
coro::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    return {};
}

bool Routine::Ready(double gameTime, double realTime, long long frame) const {
    if (Done()) return false;
    const auto& p = handle_.promise();
    switch (p.wait) {
        case promise_type::Wait::None:
            return true;
        case promise_type::Wait::Frame:
            return frame > p.frame;
        case promise_type::Wait::GameTime:
            return gameTime + kSlack >= p.until;
        case promise_type::Wait::RealTime:
            return realTime + kSlack >= p.until;
        case promise_type::Wait::Until:
            return !p.condition || p.condition();
    }
    return true;
}

void Routine::Resume() {
    if (Done()) return;
    // A routine that starts another on its own component may move this wrapper (its owner's list grows),
    // so only the frame, which never moves, is touched after resuming.
    Handle frame = handle_;
    frame.promise().wait = promise_type::Wait::None;
    frame.resume();
    if (auto e = std::exchange(frame.promise().error, nullptr)) std::rethrow_exception(e);
}

}  // namespace rh
