#pragma once
// The analytics and remote-configuration SDK, a stand-in that behaves like the phones' analytics SDKs.
//
// Calls come from the game's main thread. Each event is committed to an SQLite queue in DataDir() (with a
// unique event id and the client time) before its call returns, so a killed game loses no event whose
// call returned. With a collector address (see AnalyticsSettings) a worker thread uploads the queue in
// signed batches while the device is reachable and fetches the remote configuration; without one the
// service is simulated in-process, so headless scripts stay deterministic: the SDK is up from the first
// reachable frame that asks for it, it takes the queued events between frames while up and reachable,
// and the driver's `remote` commands stand in for the service's remote configuration.
//
// Transcript lines, one for each call as the SDK received it, an event's line written once the event is
// committed (texts bare when they are one plain word,
// otherwise JSON-quoted; parameter maps as JSON objects in their order):
//   A init                                          Initialize() that starts an attempt
//   A custom Play_Pressed                           CustomEvent(name)
//   A custom Level {"Number":"4","Status":"Started"}  CustomEvent(name, parameters)
//   A progression completed Level 3                 ProgressionEvent(status, environment, stage)
//   A ad interstitial "Level Selection" 0 Admob     AdEvent(type, location, identifier, provider)
//   A remote update                                 UpdateRemoteConfig(callback)
//   A remote get interstitialDisplay true -> false  GetRemoteValue(key, default) and what it answered
// and for what comes back to the game:
//   K analytics up                                  the SDK has reached the service
//   K remote answered {"interstitialDisplay":"false"}  a configuration update arrived; its callback runs
// IsInitialized() is a status query and writes nothing; so does an Initialize() that finds the SDK up,
// an attempt under way or the wait after a failed attempt still running.
//
// The host's InternetReachable() is read on the main thread and, with a collector, on the worker thread
// before each upload, so the host must answer it from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SdkHost.h"
#include "platform/sdk/analytics/AnalyticsSettings.h"
#include "platform/sdk/analytics/EventText.h"

namespace rh::sdk {

enum class ProgressionStatus { Started, Completed, Failed };
enum class AdType { Interstitial, Reward };

class AnalyticsSdk {
public:
    // Settings from DataDir()/analytics.json and the environment; problems are logged as error lines.
    explicit AnalyticsSdk(SdkHost& host);
    AnalyticsSdk(SdkHost& host, AnalyticsSettings settings);
    // The application quits: with a collector, what is queued goes out now, waiting at most the
    // flush_wait setting; what is still queued after that goes out after the next start.
    ~AnalyticsSdk();
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // Asks the SDK to start. Asynchronous: IsInitialized() turns true once the service has answered
    // (in-process: at once while reachable; with a collector: at the next frame after its answer).
    // A failed attempt is retried on a later call, after a wait that grows with each failure.
    void Initialize();
    bool IsInitialized() const;

    void CustomEvent(std::string_view name);
    void CustomEvent(std::string_view name, const EventParameters& parameters);
    void ProgressionEvent(ProgressionStatus status, std::string_view environment, std::string_view stage);
    void AdEvent(AdType type, std::string_view location, std::string_view identifier,
                 std::string_view provider);

    // Asks the service for the remote configuration. When it arrives the values are cached and onUpdated
    // runs once, on the main thread between frames. No answer (offline, the service silent, a malformed
    // answer) leaves the values as they were and never calls onUpdated.
    void UpdateRemoteConfig(std::function<void()> onUpdated);
    // The remote value under key from the last configuration received (kept across runs), or
    // defaultValue when it has no such key.
    std::string GetRemoteValue(std::string_view key, std::string_view defaultValue) const;
    // Whether the last configuration received holds key. A look at the cache, like the phones' SDKs'
    // HasKey: nothing is asked of the service, so it leaves no transcript line.
    bool HasRemoteValue(std::string_view key) const;

    // Driver commands for the in-process service (args[0] is "remote"):
    //   remote KEY VALUE   the service holds VALUE under KEY (VALUE "" is the empty text)
    //   remote unset KEY   the service holds nothing under KEY
    //   remote clear       the service holds no values
    //   remote deliver     every later update request (while reachable) answers at once with the values
    //   remote hold        later update requests get no answer again (the start-up state)
    // Returns false with error set for anything else, and with a collector address.
    bool HandleCommand(const std::vector<std::string>& args, std::string& error);

    // The application goes to the background (or is about to end): with a collector, an upload of what is
    // queued starts at once and the call waits for it at most the flush_wait setting, as phone SDKs do.
    // True when nothing is left in the queue. The in-process service takes the queue between frames anyway.
    bool UploadNow();

    // True when events go to a collector over HTTP, false for the in-process service.
    bool UsesCollector() const;
    // Events in the queue, not yet delivered.
    std::int64_t QueuedEvents() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace rh::sdk
