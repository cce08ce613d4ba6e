/*
 * Drives SDK code under test on a clock that moves only when Pump() is called. Expect() books an
 * answer for a later frame and hands out a Booking. Deliver() fills it, possibly from another
 * thread, and RunDue() takes it out and calls it on the pumping thread. Posted work runs after the
 * answers of the same frame. mutex_ guards the transcript lines, posts and bookings, and it is
 * released before any callback runs, because callbacks may call back into the host.
 */
#include "tests/sdk_ads/FakeHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>

namespace rh::sdk::test {

struct FakeHost::Booking final : Delivery {
    Booking(FakeHost& host, std::int64_t frame) : host(host), frame(frame) {}
    void Deliver(std::function<void()> fn) override {
        {
            std::lock_guard lock(host.mutex_);
            // A second delivery fails the test but still replaces fn.
            EXPECT_FALSE(arrived) << "an answer was delivered twice";
            this->fn = std::move(fn);
            arrived = true;
        }
        host.arrived_.notify_all();
    }
    FakeHost& host;
    std::int64_t frame;
    bool arrived = false;
    std::function<void()> fn;
};

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("rh_sdk_ads_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a folder left by an earlier run may carry this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

FakeHost::FakeHost(bool headless) : headless_(headless), mainThread_(std::this_thread::get_id()) {}

FakeHost::~FakeHost() = default;

double FakeHost::RealTime() const { return static_cast<double>(frame_) / 60.0; }

std::int64_t FakeHost::Frame() const { return frame_; }

void FakeHost::Transcript(char kind, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(1, kind) + " " + std::string(text));
}

void FakeHost::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    posts_.push_back(std::move(fn));
}

std::shared_ptr<Delivery> FakeHost::Expect(int framesLater) {
    EXPECT_GE(framesLater, 1);
    // At frame 10, Expect(3) is due in frame 13. A value below 1 fails the test and is booked for
    // the next frame.
    auto booking = std::make_shared<Booking>(*this, frame_ + std::max(1, framesLater));
    std::lock_guard lock(mutex_);
    bookings_.push_back(booking);
    return booking;
}

void FakeHost::SetGameInForeground(bool foreground) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread_);
    EXPECT_NE(foreground, foreground_) << "the foreground was set to what it already was";
    foreground_ = foreground;
    std::lock_guard lock(mutex_);
    lines_.push_back(foreground ? "app resume" : "app pause");
}

void FakeHost::Pump(int frames) {
    for (int i = 0; i < frames; ++i) {
        ++frame_;
        if (foreground_) ++gameFrames_;
        RunDue();
        RunPosts();
    }
}

// Rounds to the nearest frame: 0.33 s is 19.8 frames, so 20 are run.
void FakeHost::PumpSeconds(double seconds) { Pump(static_cast<int>(seconds * 60.0 + 0.5)); }

bool FakeHost::PumpUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (!headless_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Pump();
    }
    // The last frame may have fulfilled the condition, so it is asked once more.
    return done();
}

void FakeHost::RunDue() {
    std::vector<std::shared_ptr<Booking>> due;
    {
        // wait_for needs a unique_lock: it lets go of the mutex while waiting, so that Deliver()
        // can take it.
        std::unique_lock lock(mutex_);
        const auto isDue = [&](const std::shared_ptr<Booking>& b) { return b->frame <= frame_; };
        if (headless_) {
            // As the headless runner does: the frame waits for the answers booked for it.
            const auto allCame = [&] {
                return std::none_of(bookings_.begin(), bookings_.end(),
                                    [&](const auto& b) { return isDue(b) && !b->arrived; });
            };
            if (!arrived_.wait_for(lock, std::chrono::seconds(10), allCame)) {
                ADD_FAILURE() << "an answer booked for frame " << frame_ << " never arrived";
                // Dropped so that later frames don't wait 10 s for it again.
                std::erase_if(bookings_, [&](const auto& b) { return isDue(b) && !b->arrived; });
            }
        }
        for (auto it = bookings_.begin(); it != bookings_.end();) {
            // Headless, an early answer stays until its frame; in window mode it runs in the next
            // pumped frame.
            if ((*it)->arrived && (isDue(*it) || !headless_)) {
                due.push_back(*it);
                it = bookings_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Runs in booking order, whatever the order of arrival.
    for (auto& b : due)
        if (b->fn) b->fn();
}

void FakeHost::RunPosts() {
    // Work posted by a running post goes into the fresh queue and still runs in this frame.
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            if (posts_.empty()) return;
            batch.swap(posts_);
        }
        for (auto& fn : batch) fn();
    }
}

std::vector<std::string> FakeHost::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> FakeHost::Texts(char kind) const {
    std::vector<std::string> texts;
    // "app pause" has no space as its second character, so it matches no kind.
    for (const auto& line : Lines())
        if (line.size() >= 2 && line[0] == kind && line[1] == ' ') texts.push_back(line.substr(2));
    return texts;
}

std::vector<std::string> FakeHost::TakeLines() {
    std::lock_guard lock(mutex_);
    // Only TakeLines() moves taken_; Lines() leaves it alone.
    std::vector<std::string> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(taken_), lines_.end());
    taken_ = lines_.size();
    return fresh;
}

bool FakeHost::HasLine(const std::string& line) const {
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool FakeHost::Before(const std::string& a, const std::string& b) const {
    const auto lines = Lines();
    const auto ia = std::find(lines.begin(), lines.end(), a), ib = std::find(lines.begin(), lines.end(), b);
    return ia != lines.end() && ib != lines.end() && ia < ib;
}

std::size_t FakeHost::PendingDeliveries() const {
    std::lock_guard lock(mutex_);
    return bookings_.size();
}

}  // namespace rh::sdk::test
