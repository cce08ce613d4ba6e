/*
 * Writes game events to a queue on disk and keeps the remote configuration values the game reads.
 * Each event method builds a JSON fragment, which Record completes with id, time and session and
 * appends to the queue. UsesCollector then splits the path: with a collector address an
 * UploadWorker works from the same database file, without one an in-process service empties the
 * queue once initialized. Start has to run first, since it opens the queue and sets the ids.
 * Callbacks hold Impl weakly, so an answer that comes after destruction does nothing.
 */
#include "platform/sdk/analytics/AnalyticsSdk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <random>

#include "platform/sdk/analytics/EventQueue.h"
#include "platform/sdk/analytics/UploadWorker.h"

namespace rh::sdk {

namespace {

// Joined to the host's data directory in Start. The queue and the worker get the same path, so
// both work on one database.
constexpr const char* kDatabaseName = "analytics.sqlite";

// Wall-clock time, which can jump when the device clock is changed. Event timestamps use it; retry
// timing uses host.RealTime() instead.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The word goes into both the stored JSON and the transcript, so changing one changes both. A
// value outside the enum counts as "started".
const char* StatusText(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Started:
            return "started";
        case ProgressionStatus::Completed:
            return "completed";
        case ProgressionStatus::Failed:
            return "failed";
    }
    return "started";
}

const char* AdTypeText(AdType type) { return type == AdType::Reward ? "reward" : "interstitial"; }

// %g drops trailing zeros and keeps six significant digits: 2.0 gives "2" and 2.5 gives "2.5".
std::string SecondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// The map is sorted by key, so the entries are handed over in the same order however the values
// were set.
std::string ValuesJson(const std::map<std::string, std::string>& values) {
    EventParameters entries(values.begin(), values.end());
    std::string out;
    AppendJsonParameters(out, entries);
    return out;
}

}  // namespace

// Has to be owned by a shared_ptr: without one weak_from_this() is empty, and the callbacks would
// find no object and do nothing.
struct AnalyticsSdk::Impl : std::enable_shared_from_this<Impl> {
    Impl(SdkHost& hostIn, AnalyticsSettings settingsIn) : host(hostIn), settings(std::move(settingsIn)) {}

    SdkHost& host;
    const AnalyticsSettings settings;
    std::unique_ptr<EventQueue> queue;
    // Running count of queued events, which lets Record check the cap without counting rows. The
    // worker gets the same counter, hence the atomic and the shared ownership.
    std::shared_ptr<std::atomic<std::int64_t>> queued = std::make_shared<std::atomic<std::int64_t>>(0);
    std::unique_ptr<UploadWorker> worker;  // after queue: stops before the queue closes
    std::mt19937_64 random{std::random_device{}()};
    std::string userId;
    std::string sessionId;

    bool initialized = false;
    // True from the request to the worker until its answer, so that repeated Initialize calls do
    // not send a second one.
    bool initPending = false;
    // Failures in a row; BecomeUp sets it back to 0, so a later count starts from the shortest
    // wait.
    int initFailures = 0;
    // In host.RealTime() seconds. Initialize returns at once before this moment.
    double nextInitAt = 0.0;

    std::map<std::string, std::string> remote;  // what the game reads
    // Zero also means that no report is posted yet, which Record relies on.
    std::int64_t droppedUnreported = 0;

    // The in-process service.
    std::map<std::string, std::string> serviceValues;
    // Starts out false, so the in-process service answers no update until "remote deliver" is
    // given.
    bool serviceDelivers = false;
    bool servicePending = false;

    bool UsesCollector() const { return !settings.collectorUrl.empty(); }

    // A queue that cannot be opened is logged but not fatal: the ids are still made and remote
    // values fall back to defaults, while events are not kept. The early returns below leave
    // worker null, and the other methods test for that.
    void Start() {
        const std::filesystem::path file = host.DataDir() / kDatabaseName;
        std::string error;
        queue = EventQueue::Open(file, error);
        if (!queue) {
            host.LogError("Analytics: cannot open the event queue " + file.string() + " (" + error +
                          "), events are not kept");
        }
        sessionId = NewId();
        if (queue) {
            // The user id is kept in the database and stays the same from run to run. The session
            // id above is new for each Impl.
            if (auto stored = queue->Meta("user_id")) {
                userId = *stored;
            } else {
                userId = NewId();
                queue->SetMeta("user_id", userId);
            }
            *queued = queue->Count();
            // Values saved by an earlier run can be read before the first update of this one.
            remote = queue->RemoteConfig();
        } else {
            userId = NewId();
        }
        if (!UsesCollector()) return;
        if (settings.secretKey.empty()) {
            host.LogError(
                "Analytics: no secret key is set, so nothing can go to the collector; events stay queued");
            return;
        }
        if (!queue) return;
        UploadWorker::Options options;
        options.collectorUrl = settings.collectorUrl;
        options.secretKey = settings.secretKey;
        options.databaseFile = file;
        options.userId = userId;
        options.batchInterval = settings.batchInterval;
        options.batchMax = settings.batchMax;
        options.retryInitial = settings.retryInitial;
        options.retryMax = settings.retryMax;
        options.timeout = settings.timeout;
        worker = std::make_unique<UploadWorker>(host, std::move(options), queued);
    }

    // A random (version 4) UUID.
    std::string NewId() {
        // Clears bits 12 to 15 and sets them to 4, the version digit: a low group of 0xABCD
        // becomes 0x4BCD.
        const std::uint64_t high = (random() & 0xFFFFFFFFFFFF0FFFull) | 0x4000ull;
        // Sets the top two bits to 10, the UUID variant, so the fourth group starts with 8, 9, a
        // or b.
        const std::uint64_t low = (random() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
        // 32 hex digits, 4 dashes and the terminating zero make 37.
        char text[37];
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                      static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                      static_cast<unsigned>(low >> 48),
                      static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
        return text;
    }

    // Commits one event; fields is its JSON after the common members, starting with a comma.
    void Record(std::string_view fields) {
        if (!queue) return;
        const std::string id = NewId();
        const std::int64_t now = NowMs();
        std::string body;
        // The fixed text, a 36-character id and a 13-digit time take 77 characters, so 96 leaves
        // room and the string need not grow.
        body.reserve(96 + sessionId.size() + fields.size());
        body += "{\"id\":\"";
        body += id;
        body += "\",\"ts\":";
        body += std::to_string(now);
        body += ",\"session\":\"";
        body += sessionId;
        body += '"';
        body += fields;
        body += '}';
        std::string error;
        // The count goes up only after the append has succeeded; a failed event is logged and
        // lost, with no second try.
        if (!queue->Append(id, now, body, error)) {
            host.LogError("Analytics: an event could not be queued (" + error + ")");
            return;
        }
        ++*queued;
        if (!UsesCollector()) HandToTheService();
        if (*queued <= settings.queueCap) return;
        // With a cap of 1000 and 1001 events queued, this asks for the 1 oldest to go. The count
        // then falls by the number DropOldest returns, not by the number asked for.
        const std::int64_t dropped = queue->DropOldest(*queued - settings.queueCap);
        *queued -= dropped;
        if (dropped == 0) return;
        // One line per frame, however many events the frame dropped.
        if (droppedUnreported == 0) {
            // Posted only while the total is still zero. Further drops before the report runs just
            // add to the total: three drops of 1 give one line saying 3.
            host.Post([weak = weak_from_this()] {
                if (auto self = weak.lock()) self->ReportDrops();
            });
        }
        droppedUnreported += dropped;
    }

    // The in-process service takes what is queued between frames while the SDK is up and reachable, as an
    // upload would; while the device is offline it looks again each frame.
    void HandToTheService() {
        // Events recorded before initialization stay queued; BecomeUp calls this again for them.
        if (servicePending || !initialized) return;
        servicePending = true;
        host.Expect(1)->Deliver([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->ServiceTakesTheQueue();
        });
    }

    void ServiceTakesTheQueue() {
        // Cleared first, because the offline branch below calls HandToTheService, which would
        // refuse while the flag is set.
        servicePending = false;
        if (!queue || *queued == 0) return;
        if (!host.InternetReachable()) return HandToTheService();
        *queued -= queue->Remove(0, std::numeric_limits<std::int64_t>::max());
    }

    void ReportDrops() {
        host.LogError("Analytics: the event queue is full (" + std::to_string(settings.queueCap) +
                      " events), dropped the " + std::to_string(droppedUnreported) + " oldest");
        // Back to zero, so that the next drop posts a new report.
        droppedUnreported = 0;
    }

    // Doubles the wait for each failure in a row, up to retryMax. With retryInitial 5 and retryMax
    // 60, failures 1 to 5 wait 5, 10, 20, 40 and 60 seconds. failures starts at 1, and the
    // exponent stops at 30.
    double RetryWait(int failures) const {
        return std::min(settings.retryMax, settings.retryInitial * std::pow(2.0, std::min(failures - 1, 30)));
    }

    // Can be called again and again: while the SDK is up, a request is pending or a retry is not
    // yet due, it returns before writing a transcript line.
    void Initialize() {
        if (initialized || initPending || host.RealTime() < nextInitAt) return;
        host.Transcript('A', "init");
        if (!UsesCollector()) {
            // Being offline does not count as a failure here, so no wait is set and the next call
            // tries again.
            if (host.InternetReachable()) BecomeUp();
            return;
        }
        // Start tests the key before the queue too, so the reason given is the one that stopped it
        // from making the worker.
        if (!worker) return InitFailed(settings.secretKey.empty() ? "no secret key" : "no event queue");
        if (!host.InternetReachable()) return InitFailed("no network");
        initPending = true;
        worker->RequestInit(host.Expect(1), sessionId,
                            [weak = weak_from_this()](const UploadWorker::Answer& answer) {
                                auto self = weak.lock();
                                if (!self) return;
                                self->initPending = false;
                                if (answer.ok) {
                                    self->BecomeUp();
                                } else {
                                    self->InitFailed(answer.error);
                                }
                            });
    }

    void BecomeUp() {
        initialized = true;
        initFailures = 0;
        host.Transcript('K', "analytics up");
        // Hands over what was queued before the service was up; without this it would wait for the
        // next recorded event.
        if (!UsesCollector() && *queued > 0) HandToTheService();
    }

    void InitFailed(const std::string& reason) {
        // Counted before the wait is computed, so the first failure passes 1 and waits
        // retryInitial.
        const double wait = RetryWait(++initFailures);
        nextInitAt = host.RealTime() + wait;
        host.LogError("Analytics: initialization failed (" + reason + "), next try in " + SecondsText(wait) +
                      " s");
    }

    void UpdateRemoteConfig(std::function<void()> onUpdated) {
        host.Transcript('A', "remote update");
        if (!host.InternetReachable()) {
            host.LogError("Analytics: remote configuration not updated (no network)");
            return;
        }
        if (!UsesCollector()) {
            // While the service holds, the request is dropped and not kept: onUpdated never runs
            // for it, even if "remote deliver" follows.
            if (!serviceDelivers) return;
            // The values are copied at the time of the call, so commands handled before the post
            // runs do not change this answer.
            host.Post([weak = weak_from_this(), values = serviceValues, onUpdated = std::move(onUpdated)] {
                if (auto self = weak.lock()) self->ConfigArrived(values, onUpdated, true);
            });
            return;
        }
        if (!worker) {
            host.LogError("Analytics: remote configuration not updated (no secret key)");
            return;
        }
        worker->RequestConfig(host.Expect(1), [weak = weak_from_this(), onUpdated = std::move(onUpdated)](
                                                  const UploadWorker::Answer& answer) {
            auto self = weak.lock();
            if (!self) return;
            if (answer.ok) {
                // Passes false for save, so the queue's stored configuration is not written from
                // here; the in-process path passes true.
                self->ConfigArrived(answer.values, onUpdated, false);
            } else {
                self->host.LogError("Analytics: remote configuration not updated (" + answer.error +
                                    "), the previous values stay");
            }
        });
    }

    // Replaces the whole set instead of merging, so a key absent from the new answer reads as its
    // default again. The new values are in place before onUpdated runs, so the callback can read
    // them.
    void ConfigArrived(const std::map<std::string, std::string>& values,
                       const std::function<void()>& onUpdated, bool save) {
        remote = values;
        if (save && queue) queue->SaveRemoteConfig(values);
        host.Transcript('K', "remote answered " + ValuesJson(values));
        if (!onUpdated) return;
        // An exception from the game's callback is logged and goes no further, provided it derives
        // from std::exception.
        try {
            onUpdated();
        } catch (const std::exception& e) {
            host.LogError(std::string("Analytics: the remote configuration callback failed: ") + e.what());
        }
    }

    // Changes only what the in-process service will answer. The game sees it after a later
    // UpdateRemoteConfig, not at once.
    bool HandleCommand(const std::vector<std::string>& args, std::string& error) {
        if (args.empty() || args[0] != "remote") {
            error = "not an analytics command";
            return false;
        }
        if (UsesCollector()) {
            error = "remote commands drive the in-process service; this run uses the collector " +
                    settings.collectorUrl;
            return false;
        }
        // A word of two quote characters stands for the empty value, which is different from
        // unsetting the key.
        const auto value = [](const std::string& text) { return text == "\"\"" ? std::string() : text; };
        if (args.size() == 2 && args[1] == "deliver") {
            serviceDelivers = true;
        } else if (args.size() == 2 && args[1] == "hold") {
            serviceDelivers = false;
        } else if (args.size() == 2 && args[1] == "clear") {
            serviceValues.clear();
        } else if (args.size() == 3 && args[1] == "unset") {
            // Has to be tested before the general three-word form, which would otherwise store the
            // key's name as the value of "unset".
            serviceValues.erase(args[2]);
        } else if (args.size() == 3) {
            // The command words are special only in the two-word form: "remote deliver 1" sets a
            // key named "deliver" to "1".
            serviceValues[args[1]] = value(args[2]);
        } else {
            error =
                "usage: remote KEY VALUE | remote unset KEY | remote clear | remote deliver | remote hold";
            return false;
        }
        return true;
    }
};

// Settings problems are logged and whatever Load returned is still used. The lambda runs before
// impl_ exists, so it can use only host.
AnalyticsSdk::AnalyticsSdk(SdkHost& host)
    : AnalyticsSdk(host, [&host] {
          std::vector<std::string> problems;
          AnalyticsSettings settings = AnalyticsSettings::Load(host.DataDir(), problems);
          for (const std::string& problem : problems) host.LogError("Analytics settings: " + problem);
          return settings;
      }()) {}

AnalyticsSdk::AnalyticsSdk(SdkHost& host, AnalyticsSettings settings)
    : impl_(std::make_shared<Impl>(host, std::move(settings))) {
    // Kept out of Impl's constructor, so it runs once the shared_ptr owns the object.
    impl_->Start();
}

AnalyticsSdk::~AnalyticsSdk() { UploadNow(); }

// Without a worker nothing is sent, and the result only tells whether the queue is empty. With
// one, Flush gets flushWait in whole milliseconds: 1.5 seconds becomes 1500. The destructor calls
// this as well, so a flush is part of shutdown.
bool AnalyticsSdk::UploadNow() {
    if (!impl_->worker) return impl_->queued->load() <= 0;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(impl_->settings.flushWait));
    return impl_->worker->Flush(wait);
}

void AnalyticsSdk::Initialize() { impl_->Initialize(); }

bool AnalyticsSdk::IsInitialized() const { return impl_->initialized; }

void AnalyticsSdk::CustomEvent(std::string_view name) {
    std::string line = "custom ";
    AppendTranscriptWord(line, name);
    std::string fields = ",\"type\":\"custom\",\"name\":";
    // Record puts the fragment straight after the session member, which is why it starts with a
    // comma and has no closing brace.
    AppendJsonString(fields, name);
    impl_->Record(fields);
    // After the commit: a transcript cut short by a kill never shows an event that is not queued.
    impl_->host.Transcript('A', line);
}

void AnalyticsSdk::CustomEvent(std::string_view name, const EventParameters& parameters) {
    // Built once and used in both the transcript line and the stored event, so the two show the
    // same parameters.
    std::string map;
    AppendJsonParameters(map, parameters);
    std::string line = "custom ";
    AppendTranscriptWord(line, name);
    line += ' ';
    line += map;
    std::string fields = ",\"type\":\"custom\",\"name\":";
    AppendJsonString(fields, name);
    fields += ",\"params\":";
    fields += map;
    impl_->Record(fields);
    // After the commit: a transcript cut short by a kill never shows an event that is not queued.
    impl_->host.Transcript('A', line);
}

void AnalyticsSdk::ProgressionEvent(ProgressionStatus status, std::string_view environment,
                                    std::string_view stage) {
    std::string line = "progression ";
    line += StatusText(status);
    line += ' ';
    AppendTranscriptWord(line, environment);
    line += ' ';
    AppendTranscriptWord(line, stage);
    std::string fields = ",\"type\":\"progression\",\"status\":\"";
    fields += StatusText(status);
    fields += "\",\"environment\":";
    AppendJsonString(fields, environment);
    fields += ",\"stage\":";
    AppendJsonString(fields, stage);
    impl_->Record(fields);
    // After the commit: a transcript cut short by a kill never shows an event that is not queued.
    impl_->host.Transcript('A', line);
}

void AnalyticsSdk::AdEvent(AdType type, std::string_view location, std::string_view identifier,
                           std::string_view provider) {
    std::string line = "ad ";
    line += AdTypeText(type);
    // The transcript words have no labels, so their order is what tells them apart: location,
    // identifier, provider.
    for (const std::string_view word : {location, identifier, provider}) {
        line += ' ';
        AppendTranscriptWord(line, word);
    }
    std::string fields = ",\"type\":\"ad\",\"ad_type\":\"";
    fields += AdTypeText(type);
    fields += "\",\"location\":";
    AppendJsonString(fields, location);
    fields += ",\"identifier\":";
    AppendJsonString(fields, identifier);
    fields += ",\"provider\":";
    AppendJsonString(fields, provider);
    impl_->Record(fields);
    // After the commit: a transcript cut short by a kill never shows an event that is not queued.
    impl_->host.Transcript('A', line);
}

void AnalyticsSdk::UpdateRemoteConfig(std::function<void()> onUpdated) {
    impl_->UpdateRemoteConfig(std::move(onUpdated));
}

// A key that is stored with an empty value returns that empty value, not the default. Each read
// also writes a transcript line with the default and the result.
std::string AnalyticsSdk::GetRemoteValue(std::string_view key, std::string_view defaultValue) const {
    const auto found = impl_->remote.find(std::string(key));
    std::string value = found == impl_->remote.end() ? std::string(defaultValue) : found->second;
    std::string line = "remote get ";
    AppendTranscriptWord(line, key);
    line += ' ';
    AppendTranscriptWord(line, defaultValue);
    line += " -> ";
    AppendTranscriptWord(line, value);
    impl_->host.Transcript('A', line);
    return value;
}

// Tells a stored value from a default, which GetRemoteValue cannot do, and leaves no transcript
// line.
bool AnalyticsSdk::HasRemoteValue(std::string_view key) const {
    return impl_->remote.count(std::string(key)) > 0;
}

bool AnalyticsSdk::HandleCommand(const std::vector<std::string>& args, std::string& error) {
    return impl_->HandleCommand(args, error);
}

bool AnalyticsSdk::UsesCollector() const { return impl_->UsesCollector(); }

std::int64_t AnalyticsSdk::QueuedEvents() const { return impl_->queued->load(); }

}  // namespace rh::sdk
