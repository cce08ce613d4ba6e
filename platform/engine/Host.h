#pragma once
// Runs the engine as an application: the clock (simulated at 60 frames per second headless, the wall
// clock in the window), the transcript, the main-thread queue and the foreground state that the SDK
// stand-ins rely on. Headless, the same script and stored data always give the same transcript.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SdkHost.h"

namespace rh {

class Host final : public sdk::SdkHost {
public:
    struct Options {
        bool headless = true;
        std::filesystem::path dataDir;
        std::filesystem::path contentDir;
        int screenWidth = 1280, screenHeight = 720;
        // Headless, how long a frame waits for a worker's answer booked for it before the run gives up.
        double answerWaitSeconds = 30.0;
        std::string locale;  // the system's locale, which picks the language until the player chooses one
    };
    explicit Host(Options options);
    ~Host() override;

    Engine& engine() { return *engine_; }
    const Options& options() const { return options_; }

    // One tick of the clock: 1/60 s headless, or the given real seconds in the window. While the game is in
    // the background the engine's frame stands still and only the clock, the queue and deliveries move.
    void Tick(double realSeconds = 1.0 / 60.0);
    bool inForeground() const { return foreground_; }
    // The player leaves or returns to the application (the driver's `app pause|resume`, window focus).
    void SetUserForeground(bool foreground);

    // Every transcript line, formatted "<seconds> <kind> <text>".
    std::function<void(const std::string&)> out;
    // Lines so far (for the driver's expectations).
    const std::vector<std::string>& lines() const { return lines_; }
    static std::string FormatTime(double seconds);

    void SetReachable(bool reachable);
    // True once a booked answer did not arrive in time headless: the run was stopped with an error line.
    bool stalled() const { return stalled_; }

    // Services that must act when the whole application goes to the background or returns (the analytics
    // upload) hear it here, after the engine's components; the id removes the listener again.
    int AddForegroundListener(std::function<void(bool foreground)> listener);
    void RemoveForegroundListener(int id);

    // SdkHost
    double RealTime() const override { return clock_; }
    std::int64_t Frame() const override { return ticks_; }
    bool Headless() const override { return options_.headless; }
    std::filesystem::path DataDir() const override { return options_.dataDir; }
    void Transcript(char kind, std::string_view text) override;
    void LogInfo(std::string_view text) override { engine_->LogInfo(text); }
    void LogError(std::string_view text) override { engine_->LogError(text); }
    void Post(std::function<void()> fn) override;
    std::shared_ptr<sdk::Delivery> Expect(int framesLater) override;
    bool InternetReachable() const override { return reachable_; }
    void SetGameInForeground(bool foreground) override;

private:
    class Booked;
    void RunQueue();
    void ApplyForeground();
    Options options_;
    std::unique_ptr<Engine> engine_;
    double clock_ = 0.0;
    std::int64_t ticks_ = 0;
    bool inFrame_ = false;
    bool stalled_ = false;
    bool sdkForeground_ = true, userForeground_ = true, foreground_ = true;
    double backgroundSince_ = 0.0;
    std::map<int, std::function<void(bool)>> foregroundListeners_;
    int nextListenerId_ = 1;
    std::atomic<bool> reachable_{true};  // the analytics upload worker reads it too
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> posted_;
    std::multimap<std::int64_t, std::shared_ptr<Booked>> booked_;
    std::vector<std::string> lines_;
};

}  // namespace rh
