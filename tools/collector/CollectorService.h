#pragma once
// What the collector answers to each request, apart from HTTP itself: the signature check, storing
// batches and serving the remote configuration (see platform/sdk/analytics/WireFormat.h).
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/collector/CollectorStore.h"
#include "tools/collector/RemoteConfigFile.h"

namespace rh::collector {

struct Reply {
    Reply() = default;
    Reply(int statusIn, std::string bodyIn, std::string signatureIn = {})
        : status(statusIn), body(std::move(bodyIn)), signature(std::move(signatureIn)) {}
    int status = 200;
    std::string body;
    std::string signature;  // the answer's signature header, when it has one
};

// Lines about refused requests, at most one per window: the first refusal is written at once, later
// ones in the same window are counted and reported in one line with the next refusal after it (or at
// Flush), so a flood of bad requests cannot flood the log.
class RefusalLog {
public:
    using Clock = std::chrono::steady_clock;
    RefusalLog(std::function<void(std::string_view)> log, std::chrono::seconds window,
               std::function<Clock::time_point()> now = Clock::now);
    void Refused(std::string_view line);
    void Flush();

private:
    void FlushLocked();

    const std::function<void(std::string_view)> log_;
    const std::chrono::seconds window_;
    const std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    Clock::time_point windowEnd_{};
    std::int64_t unreported_ = 0;
    std::string lastLine_;
};

class CollectorService {
public:
    // log receives the refused requests (at most one line per 10 s, with a count), store failures, and one
    // line per batch when verbose. now is the clock of the refusal log.
    CollectorService(CollectorStore& store, RemoteConfigFile& config, std::string secretKey,
                     std::function<void(std::string_view)> log, bool verbose = false,
                     std::function<RefusalLog::Clock::time_point()> now = RefusalLog::Clock::now);
    ~CollectorService();

    // signature is the request's signature header, empty when it had none.
    Reply Init(std::string_view body, std::string_view signature);
    Reply Events(std::string_view body, std::string_view signature);
    Reply Config(std::string_view body, std::string_view signature);

private:
    bool Refuse(std::string_view what, std::string_view body, std::string_view signature, Reply& reply);

    CollectorStore& store_;
    RemoteConfigFile& config_;
    const std::string secretKey_;
    const std::function<void(std::string_view)> log_;
    const bool verbose_;
    RefusalLog refusals_;
    RefusalLog storeFaults_;
};

}  // namespace rh::collector
