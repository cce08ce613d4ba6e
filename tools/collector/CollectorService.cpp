#include "tools/collector/CollectorService.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/analytics/BatchSignature.h"

namespace rh::collector {

namespace {

Reply Error(int status, std::string_view message) {
    return {status, nlohmann::json{{"error", message}}.dump()};
}

}  // namespace

CollectorService::CollectorService(CollectorStore& store, RemoteConfigFile& config, std::string secretKey,
                                   std::function<void(std::string_view)> log, bool verbose)
    : store_(store), config_(config), secretKey_(std::move(secretKey)), log_(std::move(log)), verbose_(verbose) {}

bool CollectorService::Refuse(std::string_view what, std::string_view body, std::string_view signature,
                              Reply& reply) {
    if (signature.empty()) {
        log_(std::string(what) + " refused: unsigned");
        reply = Error(401, "unsigned");
        return true;
    }
    if (!sdk::VerifyBodySignature(secretKey_, body, signature)) {
        log_(std::string(what) + " refused: bad signature");
        reply = Error(401, "bad signature");
        return true;
    }
    return false;
}

Reply CollectorService::Init(std::string_view body, std::string_view signature) {
    Reply reply;
    if (Refuse("init", body, signature, reply)) return reply;
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("user") || !json["user"].is_string() || !json.contains("session") ||
        !json["session"].is_string()) {
        log_("init refused: malformed body");
        return Error(400, "init needs user and session texts");
    }
    std::string error;
    if (!store_.StoreSession(json["user"].get<std::string>(), json["session"].get<std::string>(), error)) {
        log_("init not stored: " + error);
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
        case StoreStatus::Stored: break;
        case StoreStatus::Malformed: log_("batch refused: " + error); return Error(400, error);
        case StoreStatus::TooMany: log_("batch refused: " + error); return Error(413, error);
        case StoreStatus::Failed:
            // The collector's own fault: 5xx, so the game keeps the batch and sends it again.
            log_("batch not stored: " + error);
            return Error(503, "the collector's store failed: " + error);
    }
    if (verbose_ || result.invalid) {
        log_("batch: " + std::to_string(result.accepted) + " new, " + std::to_string(result.duplicates) +
             " already stored, " + std::to_string(result.invalid) + " invalid");
    }
    return {200, nlohmann::json{{"accepted", result.accepted},
                                {"duplicates", result.duplicates},
                                {"invalid", result.invalid}}
                     .dump()};
}

Reply CollectorService::Config(std::string_view body, std::string_view signature) {
    Reply reply;
    if (Refuse("configuration request", body, signature, reply)) return reply;
    return {200, config_.Current()};
}

}  // namespace rh::collector
