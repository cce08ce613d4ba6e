#include "tools/collector/CollectorService.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/analytics/BatchSignature.h"

namespace rh::collector {

namespace {

Reply Error(int status, std::string_view message) {
    return {status, nlohmann::json{{"error", message}}.dump()};
}

}  // namespace

RefusalLog::RefusalLog(std::function<void(std::string_view)> log, std::chrono::seconds window,
                       std::function<Clock::time_point()> now)
    : log_(std::move(log)), window_(window), now_(std::move(now)) {}

void RefusalLog::Refused(std::string_view line) {
    std::lock_guard lock(mutex_);
    const auto now = now_();
    if (now < windowEnd_) {
        ++unreported_;
        lastLine_ = line;
        return;
    }
    FlushLocked();
    log_(line);
    windowEnd_ = now + window_;
}

void RefusalLog::Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

void RefusalLog::FlushLocked() {
    if (unreported_ == 0) return;
    log_(std::to_string(unreported_) + " more request" + (unreported_ == 1 ? "" : "s") + " refused in " +
         std::to_string(window_.count()) + " s, the last: " + lastLine_);
    unreported_ = 0;
}

CollectorService::CollectorService(CollectorStore& store, RemoteConfigFile& config, std::string secretKey,
                                   std::function<void(std::string_view)> log, bool verbose,
                                   std::function<RefusalLog::Clock::time_point()> now)
    : store_(store),
      config_(config),
      secretKey_(std::move(secretKey)),
      log_(std::move(log)),
      verbose_(verbose),
      refusals_(log_, std::chrono::seconds(10), now),
      storeFaults_(log_, std::chrono::seconds(10), now) {}

CollectorService::~CollectorService() {
    refusals_.Flush();
    storeFaults_.Flush();
}

bool CollectorService::Refuse(std::string_view what, std::string_view body, std::string_view signature,
                              Reply& reply) {
    if (signature.empty()) {
        refusals_.Refused(std::string(what) + " refused: unsigned");
        reply = Error(401, "unsigned");
        return true;
    }
    if (!sdk::VerifyBodySignature(secretKey_, body, signature)) {
        refusals_.Refused(std::string(what) + " refused: bad signature");
        reply = Error(401, "bad signature");
        return true;
    }
    return false;
}

Reply CollectorService::Init(std::string_view body, std::string_view signature) {
    Reply reply;
    if (Refuse("init", body, signature, reply)) return reply;
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("user") || !json["user"].is_string() ||
        !json.contains("session") || !json["session"].is_string()) {
        refusals_.Refused("init refused: malformed body");
        return Error(400, "init needs user and session texts");
    }
    std::string error;
    if (!store_.StoreSession(json["user"].get<std::string>(), json["session"].get<std::string>(), error)) {
        storeFaults_.Refused("init not stored: " + error);
        return Error(503, "the collector's store failed: " + error);
    }
    return {200, R"({"ok":true})"};
}

Reply CollectorService::Events(std::string_view body, std::string_view signature) {
    Reply reply;
    if (Refuse("batch", body, signature, reply)) return reply;
    BatchResult result;
    std::string error;
    switch (store_.StoreBatch(body, result, error)) {
        case StoreStatus::Stored:
            break;
        case StoreStatus::Malformed:
            refusals_.Refused("batch refused: " + error);
            return Error(400, error);
        case StoreStatus::TooMany:
            refusals_.Refused("batch refused: " + error);
            return Error(413, error);
        case StoreStatus::Failed:
            // The collector's own fault: 5xx, so the game keeps the batch and sends it again.
            storeFaults_.Refused("batch not stored: " + error);
            return Error(503, "the collector's store failed: " + error);
    }
    if (verbose_ || result.invalid) {
        log_("batch: " + std::to_string(result.accepted) + " new, " + std::to_string(result.duplicates) +
             " already stored, " + std::to_string(result.invalid) + " invalid");
    }
    return {200,
            nlohmann::json{
                {"accepted", result.accepted}, {"duplicates", result.duplicates}, {"invalid", result.invalid}}
                .dump()};
}

Reply CollectorService::Config(std::string_view body, std::string_view signature) {
    Reply reply;
    if (Refuse("configuration request", body, signature, reply)) return reply;
    // Signed, so that nobody on the way can flip the game's ad switches.
    std::string answer = config_.Current();
    std::string answerSignature = sdk::SignAnswer(secretKey_, body, answer);
    return {200, std::move(answer), std::move(answerSignature)};
}

}  // namespace rh::collector
