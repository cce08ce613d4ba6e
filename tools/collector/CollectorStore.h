#pragma once
// The collector's database: every event received, stored once by its event id, so a batch that is sent
// again (the game retries when it got no answer) is not counted twice. Safe to use from several threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;

namespace rh::collector {

struct BatchResult {
    int accepted = 0;    // new events stored
    int duplicates = 0;  // events already stored
    int invalid = 0;     // events without an id or with an unknown type, skipped
};

class CollectorStore {
public:
    static std::unique_ptr<CollectorStore> Open(const std::filesystem::path& file, std::string& error);
    ~CollectorStore();
    CollectorStore(const CollectorStore&) = delete;
    CollectorStore& operator=(const CollectorStore&) = delete;

    // Stores the events of a batch body (see platform/sdk/analytics/WireFormat.h) in one transaction.
    // False with error when the body is not a batch at all.
    bool StoreBatch(std::string_view body, BatchResult& result, std::string& error);
    // Notes a game session that initialized the SDK.
    void StoreSession(std::string_view userId, std::string_view sessionId);

    std::int64_t EventCount();

private:
    CollectorStore() = default;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace rh::collector
