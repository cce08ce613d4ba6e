#pragma once
// What the SDK stand-ins need from the process that runs the game: the runner's clock, the transcript,
// the main thread, reachability and the application's foreground state. The engine's runner (Host)
// implements it, so it lives here, below the stand-ins that use it; tests implement it with a small fake.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rh::sdk {

// One answer that a worker thread will hand to the main thread. In the window it runs at the first frame
// after it arrives; headless, the runner holds the frame it was booked for until it has arrived, so that
// threads never make a transcript vary.
class Delivery {
public:
    virtual ~Delivery() = default;
    // Thread-safe; call once. The function runs on the main thread between frames.
    virtual void Deliver(std::function<void()> fn) = 0;
};

class SdkHost {
public:
    virtual ~SdkHost() = default;

    // Seconds of real time since the game started: the simulated clock headless, the wall clock in the
    // window.
    virtual double RealTime() const = 0;
    // Frames run so far.
    virtual std::int64_t Frame() const = 0;
    // True for the headless runner (test-mode defaults), false in the window.
    virtual bool Headless() const = 0;
    // Where the stand-ins keep their files (settings, queues, caches).
    virtual std::filesystem::path DataDir() const = 0;

    // Transcript line of the given kind ('K' SDK call, 'A' analytics call, 'H' haptic pulse, 'U' link).
    virtual void Transcript(char kind, std::string_view text) = 0;
    // The engine's log: information and error lines.
    virtual void LogInfo(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;

    // Runs fn on the main thread between frames, in posting order. Thread-safe.
    virtual void Post(std::function<void()> fn) = 0;
    // Books an answer from a worker thread for framesLater frames from now (at least 1); see Delivery.
    virtual std::shared_ptr<Delivery> Expect(int framesLater) = 0;

    // What the device reports: a network route exists (forced by the driver's `net on|off`).
    virtual bool InternetReachable() const = 0;
    // A full-screen ad takes the foreground away from the game and gives it back: the frame loop stands
    // still while the game is in the background, and components hear the application pause and resume.
    virtual void SetGameInForeground(bool foreground) = 0;
};

}  // namespace rh::sdk
