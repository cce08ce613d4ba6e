#pragma once
// A host for the SDK stand-ins' tests: a simulated clock at 60 frames a second, a transcript kept as lines,
// and a Pump() that runs one frame's worth of posted work and due answers, as the runner does between frames.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/SdkHost.h"
#include "platform/sdk/consent/SdkCommands.h"

namespace rh::sdk::test {

// A fresh, empty folder that is removed again with this object: a data folder of a fresh install.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class FakeHost final : public SdkHost {
public:
    // headless: answers booked with Expect are awaited at their frame; otherwise they run once they arrive.
    explicit FakeHost(bool headless = true);
    ~FakeHost() override;

    double RealTime() const override;
    std::int64_t Frame() const override;
    bool Headless() const override { return headless_; }
    std::filesystem::path DataDir() const override { return dataDir_.path(); }
    void Transcript(char kind, std::string_view text) override;
    void LogInfo(std::string_view text) override { Transcript('I', text); }
    void LogError(std::string_view text) override { Transcript('E', text); }
    void Post(std::function<void()> fn) override;
    std::shared_ptr<Delivery> Expect(int framesLater) override;
    bool InternetReachable() const override { return internet_; }
    // Records "app pause" / "app resume" lines, as the runner would tell the components.
    void SetGameInForeground(bool foreground) override;

    // Runs frames: the clock moves 1/60 s, answers booked for the frame run, then posted work, in order.
    // The clock and the frame count go on while the game is in the background; GameFrames() does not.
    void Pump(int frames = 1);
    void PumpSeconds(double seconds);
    // Pumps until done() holds; false if it did not within maxFrames. Sleeps a little between frames in
    // window mode, where answers come from timer threads.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 600);

    // Every line so far: "K text", "I text", "E text", "H text", "app pause", "app resume".
    std::vector<std::string> Lines() const;
    // The texts of one kind's transcript lines.
    std::vector<std::string> Texts(char kind) const;
    // Lines since the last call.
    std::vector<std::string> TakeLines();
    bool HasLine(const std::string& line) const;
    // Where line `a` comes before line `b` (first occurrences); false if either is missing.
    bool Before(const std::string& a, const std::string& b) const;

    bool InForeground() const { return foreground_; }
    std::int64_t GameFrames() const { return gameFrames_; }
    void SetInternet(bool on) { internet_ = on; }
    std::thread::id MainThread() const { return mainThread_; }
    // Deliveries booked but not yet run.
    std::size_t PendingDeliveries() const;

private:
    struct Booking;
    void RunDue();
    void RunPosts();

    bool headless_;
    ScratchDir dataDir_;
    std::thread::id mainThread_;
    std::int64_t frame_ = 0;
    std::int64_t gameFrames_ = 0;
    bool internet_ = true;
    bool foreground_ = true;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::size_t taken_ = 0;
    std::deque<std::function<void()>> posts_;
    std::vector<std::shared_ptr<Booking>> bookings_;
};

// Gives a stand-in one driver command (the words after `ads` or `consent`); the test fails if it is refused.
template <typename StandIn>
void Drive(StandIn& standIn, const std::string& line) {
    std::string error;
    EXPECT_TRUE(standIn.HandleCommand(SplitWords(line), error)) << line << ": " << error;
}

}  // namespace rh::sdk::test
