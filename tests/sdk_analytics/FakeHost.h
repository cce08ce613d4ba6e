#pragma once
// An SdkHost for tests: it records transcript and log lines, runs posted work when the test pumps, and
// can run frames the way the headless runner does (holding a frame until the answers booked for it
// have arrived, then running them at exactly that frame).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/SdkHost.h"

namespace rh::sdk::testing {

class FakeHost : public SdkHost {
public:
    explicit FakeHost(std::filesystem::path dataDir, bool headless = true);
    ~FakeHost() override;

    double RealTime() const override;  // frames at 60 per second
    std::int64_t Frame() const override { return frame_; }
    bool Headless() const override { return headless_; }
    std::filesystem::path DataDir() const override { return dataDir_; }
    void Transcript(char kind, std::string_view text) override;
    void LogInfo(std::string_view text) override;
    void LogError(std::string_view text) override;
    void Post(std::function<void()> fn) override;
    std::shared_ptr<Delivery> Expect(int framesLater) override;
    bool InternetReachable() const override { return reachable_; }
    void SetGameInForeground(bool) override {}

    void SetReachable(bool reachable) { reachable_ = reachable; }

    // Runs the posted work and every answer that has arrived, in arrival order (as the window does).
    void Pump();
    // Runs frames: each waits up to 10 s for the answers booked for it and runs them, then the posted
    // work. An answer that never arrives adds an "E FakeHost: ..." line.
    void RunFrames(int count = 1);
    // Pumps until done() holds, at most timeout of wall time; returns done().
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    // Lines so far as "<kind> <text>", kinds A and K (transcript), I and E (log), in order.
    std::vector<std::string> Lines() const;
    std::vector<std::string> LinesOf(char kind) const;
    // Lines of the kind that contain part.
    int CountLines(char kind, std::string_view part) const;

private:
    struct Booking {
        std::int64_t dueFrame = 0;
        bool arrived = false;
        std::function<void()> fn;
    };
    class BookedDelivery;

    void Record(char kind, std::string_view text);
    void Arrive(const std::shared_ptr<Booking>& booking, std::function<void()> fn);

    const std::filesystem::path dataDir_;
    const bool headless_;
    std::int64_t frame_ = 0;
    std::atomic<bool> reachable_{true};

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::deque<std::function<void()>> posted_;
    std::vector<std::shared_ptr<Booking>> bookings_;  // in the order they were booked
    std::deque<std::shared_ptr<Booking>> arrivals_;   // in the order they arrived
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace rh::sdk::testing
