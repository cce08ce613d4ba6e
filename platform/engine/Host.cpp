/*
 * Drives the engine one tick at a time. Tick advances the clock, runs due answers and posted
 * functions through RunQueue, runs the engine's frame if in the foreground, and then applies
 * foreground changes requested during that frame. Workers hand functions over through Post or a
 * booked Delivery, both guarded by mutex_ and signalled through arrived_; the functions themselves
 * run on the thread that calls Tick.
 */
#include "platform/engine/Host.h"

#include <cmath>

#include "platform/engine/AppServices.h"

namespace rh {

// One slot for one answer, shared by the booking table and the worker. fn_ and ready_ are guarded
// by the host's mutex_.
class Host::Booked final : public sdk::Delivery {
public:
    explicit Booked(Host& host) : host_(host) {}
    void Deliver(std::function<void()> fn) override {
        {
            std::lock_guard lock(host_.mutex_);
            fn_ = std::move(fn);
            ready_ = true;
        }
        host_.arrived_.notify_all();
    }
    Host& host_;
    std::function<void()> fn_;
    bool ready_ = false;
};

Host::Host(Options options) : options_(std::move(options)) {
    Engine::Settings s;
    s.sceneDirs = {options_.contentDir / "scenes"};
    s.dataDir = options_.dataDir;
    s.headless = options_.headless;
    s.screenWidth = options_.screenWidth;
    s.screenHeight = options_.screenHeight;
    s.stringsDir = options_.contentDir / "strings";
    s.locale = options_.locale;
    engine_ = std::make_unique<Engine>(std::move(s));
    engine_->SetSink([this](char kind, std::string_view text) { Transcript(kind, text); });
}

Host::~Host() {
    // Deliveries still booked are dropped: their workers may still hold them, so they outlive the host
    // only as empty shells.
    booked_.clear();
    // Reset by hand because lines_ is declared after engine_ and would be destroyed first, while
    // the engine's sink still writes to it.
    engine_.reset();
}

std::string Host::FormatTime(double seconds) {
    char buf[32];
    // Rounds to the nearest millisecond before printing: 1/60 gives 16.67, plus 0.5 floors to 17,
    // printed as "0.017".
    std::snprintf(buf, sizeof buf, "%.3f", std::floor(seconds * 1000.0 + 0.5) / 1000.0);
    return buf;
}

void Host::Transcript(char kind, std::string_view text) {
    std::string line = FormatTime(clock_);
    line += ' ';
    line += kind;
    line += ' ';
    line += text;
    lines_.push_back(line);
    if (out) out(line);
}

void Host::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    arrived_.notify_all();
}

std::shared_ptr<sdk::Delivery> Host::Expect(int framesLater) {
    auto b = std::make_shared<Booked>(*this);
    // The earliest possible tick is the next one: at tick 10, Expect(0) books for 11. booked_
    // isn't guarded by mutex_, so unlike Post this must be called on the thread that runs Tick.
    booked_.emplace(ticks_ + std::max(1, framesLater), b);
    return b;
}

void Host::RunQueue() {
    // Answers booked for this tick are waited for headless, so that threads never change a transcript.
    while (!booked_.empty() && booked_.begin()->first <= ticks_) {
        auto b = booked_.begin()->second;
        // Removed before its function runs, so that function can book new answers freely.
        booked_.erase(booked_.begin());
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            if (options_.headless) {
                const auto limit = std::chrono::duration<double>(options_.answerWaitSeconds);
                // Waiting releases the mutex, which Deliver needs to fill the slot. The ready_
                // test covers an answer that came early as well as spurious wake-ups.
                if (!arrived_.wait_for(lock, limit, [&] { return b->ready_; })) {
                    // A worker that never answers would hang the run: it stops with an error instead.
                    lock.unlock();
                    stalled_ = true;
                    booked_.clear();
                    engine_->LogError("Host: a worker's answer booked for frame " + std::to_string(ticks_) +
                                      " did not arrive within " + FormatTime(options_.answerWaitSeconds) +
                                      " s; the run stops");
                    engine_->Quit();
                    return;
                }
            } else if (!b->ready_) {
                // In the window an answer runs whenever it arrives: keep it for a later tick.
                booked_.emplace(ticks_ + 1, b);
                // Ends deliveries for this tick. Others already due keep their older tick and so
                // come first next time.
                break;
            }
            fn = std::move(b->fn_);
        }
        // Runs with the mutex released, because the function may call Post, which locks it again.
        if (fn) engine_->Guard(fn);
    }
    // Takes one function at a time until the queue is empty, so those posted by a running function
    // still run in this tick.
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            fn = std::move(posted_.front());
            posted_.pop_front();
        }
        engine_->Guard(fn);
    }
}

void Host::Tick(double realSeconds) {
    ++ticks_;
    // Headless time is computed from the tick count, not summed, so no rounding error builds up:
    // tick 90 is exactly 1.5 s. realSeconds is ignored there.
    clock_ = options_.headless ? static_cast<double>(ticks_) / 60.0 : clock_ + realSeconds;
    RunQueue();
    // Checked after the queue has run, so an answer that brings the game back to the foreground
    // lets the frame run in the same tick.
    if (!foreground_) return;
    inFrame_ = true;
    engine_->Frame(options_.headless ? 1.0 / 60.0 : realSeconds);
    inFrame_ = false;
    ApplyForeground();
}

void Host::SetGameInForeground(bool foreground) {
    sdkForeground_ = foreground;
    if (!inFrame_) ApplyForeground();  // during a frame it takes effect when the frame ends
}

void Host::SetUserForeground(bool foreground) {
    userForeground_ = foreground;
    if (!inFrame_) ApplyForeground();
}

void Host::ApplyForeground() {
    // Both sides must agree: if the SDK has put the game in the background, the player leaving and
    // returning doesn't resume it.
    const bool want = sdkForeground_ && userForeground_;
    if (want == foreground_) return;
    // Set before the calls below, so a nested call wanting the same state returns at the check
    // above.
    foreground_ = want;
    if (!want) {
        backgroundSince_ = clock_;
        engine_->SetApplicationPaused(true);
    } else {
        // The engine's real clock catches up with the time spent away.
        engine_->SkipRealTime(clock_ - backgroundSince_);
        engine_->SetApplicationPaused(false);
    }
    const auto listeners = foregroundListeners_;  // a listener may remove itself
    // Listeners run in the order they were added. One removed by another during this loop is still
    // called this once, since the loop walks the copy.
    for (const auto& [id, listener] : listeners) listener(want);
}

int Host::AddForegroundListener(std::function<void(bool foreground)> listener) {
    // Ids count up from 1 and aren't reused after removal, so an old id can't remove a newer
    // listener.
    const int id = nextListenerId_++;
    foregroundListeners_.emplace(id, std::move(listener));
    return id;
}

void Host::RemoveForegroundListener(int id) { foregroundListeners_.erase(id); }

void Host::SetReachable(bool reachable) {
    reachable_ = reachable;
    engine_->app().reachability =
        reachable ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace rh
