#pragma once
// The collector's database: every event received, stored once by its event id, so a batch that is sent
// again (the game retries when it got no answer) is not counted twice. Two kinds: an SQLite file (the
// embedded default) and a PostgreSQL database ("postgresql://..." or "postgres://..."), which several
// collector processes can share. Safe to use from several threads.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rh::collector {

struct BatchResult {
    int accepted = 0;    // new events stored
    int duplicates = 0;  // events already stored
    int invalid = 0;     // events without an id or with an unknown type, skipped
};

enum class StoreStatus {
    Stored,
    Malformed,  // the body is not a batch; nothing stored
    TooMany,    // more events than a batch may hold; nothing stored
    Failed,     // the database failed (locked, gone, full); nothing stored, worth sending again
};

// One valid event of a batch, as its table row.
struct EventRow {
    std::string id;
    std::string session;
    std::int64_t clientMs = 0;
    // type, name, params, status, environment, stage, ad_type, location, identifier, provider
    std::array<std::optional<std::string>, 10> columns;
};

// What the funnel report reads: events grouped by what they say.
struct EventGroup {
    std::string type, name, params, adType, location, provider;
    std::int64_t count = 0;
};
// A game session as its events show it: first and last client time and its full-screen ads.
struct SessionSpan {
    std::int64_t firstMs = 0, lastMs = 0, fullScreenAds = 0;
};
struct StoreSummary {
    std::int64_t events = 0, players = 0, sessions = 0;
    std::vector<EventGroup> groups;
    std::vector<SessionSpan> spans;
};

class CollectorStore {
public:
    // The largest batch a game may send (its SDK sends at most this many events at once).
    static constexpr std::size_t kMaxBatchEvents = 500;

    // target: a file path, or a PostgreSQL connection URI. Creates the tables when missing (an SQLite
    // file is created readable by its owner only).
    static std::unique_ptr<CollectorStore> Open(const std::string& target, std::string& error);
    // For reports: an SQLite file must exist and is opened read-only.
    static std::unique_ptr<CollectorStore> OpenForReading(const std::string& target, std::string& error);
    static bool IsPostgresTarget(std::string_view target);
    // The target as it may be shown: a PostgreSQL URI's password is masked.
    static std::string ShownTarget(const std::string& target);

    virtual ~CollectorStore() = default;
    CollectorStore(const CollectorStore&) = delete;
    CollectorStore& operator=(const CollectorStore&) = delete;

    // Stores the events of a batch body (see platform/sdk/analytics/WireFormat.h) in one transaction,
    // all or nothing. error says why when the status is not Stored.
    StoreStatus StoreBatch(std::string_view body, BatchResult& result, std::string& error);
    // Notes a game session that initialized the SDK; false with error when the database failed.
    virtual bool StoreSession(std::string_view userId, std::string_view sessionId, std::string& error) = 0;

    virtual std::int64_t EventCount() = 0;
    virtual bool Summarize(StoreSummary& summary, std::string& error) = 0;

protected:
    CollectorStore() = default;
    // Inserts the rows in one transaction, skipping ids already stored; counts accepted and duplicates.
    virtual bool Insert(std::string_view userId, const std::vector<EventRow>& rows, std::int64_t receivedMs,
                        BatchResult& result, std::string& error) = 0;
};

// busyTimeoutMs: how long a write waits for another writer of the same file before it fails.
std::unique_ptr<CollectorStore> OpenSqliteStore(const std::string& file, bool readOnly, std::string& error,
                                                int busyTimeoutMs = 5000);
std::unique_ptr<CollectorStore> OpenPostgresStore(const std::string& uri, std::string& error);

}  // namespace rh::collector
