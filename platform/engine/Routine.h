#pragma once
// Routines: C++20 coroutines owned by the component that started them. The engine resumes them at one
// point of the frame, after every component's frame update; each wait names its clock.
#include <exception>
#include <functional>
#include <utility>

#include "platform/engine/Compat.h"

namespace rh {

struct WaitForSeconds {  // game time: stands still at time scale 0
    double seconds;
};
struct WaitForSecondsRealtime {  // real time: ignores the time scale
    double seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, GameTime, RealTime, Until };
        Wait wait = Wait::None;
        double until = 0.0;
        long long frame = 0;
        std::function<bool()> condition;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        coro::suspend_always await_transform(WaitForSeconds w);
        coro::suspend_always await_transform(WaitForSecondsRealtime w);
        coro::suspend_always await_transform(NextFrame);
        coro::suspend_always await_transform(WaitUntil w);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    // True when the routine's current wait is over at these clocks.
    bool Ready(double gameTime, double realTime, long long frame) const;
    // Runs to the next wait; rethrows an error the routine raised.
    void Resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

}  // namespace rh
