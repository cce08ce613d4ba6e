// The collector's embedded store: one SQLite file in WAL mode; one writer at a time.
#include <sqlite3.h>

#include <chrono>
#include <mutex>

#include "platform/sdk/analytics/PrivateFile.h"
#include "tools/collector/CollectorStore.h"

namespace rh::collector {

namespace {

// Run as one script each time the file is opened for writing; IF NOT EXISTS keeps tables that are
// already there. The primary key on event_id is what makes a resent event a duplicate, and the
// columns from type onwards stand in the order Insert binds them.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS events(
  event_id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  client_ms INTEGER NOT NULL,
  received_ms INTEGER NOT NULL,
  type TEXT NOT NULL,
  name TEXT, params TEXT,
  status TEXT, environment TEXT, stage TEXT,
  ad_type TEXT, location TEXT, identifier TEXT, provider TEXT);
CREATE TABLE IF NOT EXISTS sessions(session_id TEXT PRIMARY KEY, user_id TEXT NOT NULL, started_ms INTEGER NOT NULL);
)sql";

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Texts are bound with their length: a JSON text may hold NUL characters, and two ids that differ only
// after one are different ids.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view need not outlive
    // it.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Reads a result column as an owned string, with NULL as an empty one. The text is fetched before
// its byte count, since the fetch may convert the value and so change its length. SQLite's pointer
// lasts only until the next step.
std::string Column(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
}

// One connection behind one mutex. The object owns the connection from construction; insert_ stays
// null in a store opened for reading only, and Insert uses that to refuse.
class SqliteStore final : public CollectorStore {
public:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    ~SqliteStore() override {
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one. Finalizing null, as in a reading store, does nothing.
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }

    bool Prepare(std::string& error) {
        // The events table must exist by now, because preparing resolves its columns. The
        // statement is kept for the life of the store, hence the persistent flag. Parameters 1 to
        // 5 are the ids and times, 6 to 15 the columns from type to provider.
        if (sqlite3_prepare_v3(
                db_,
                "INSERT OR IGNORE INTO events(event_id, user_id, session_id, client_ms, received_ms, "
                "type, name, params, status, environment, stage, ad_type, location, identifier, "
                "provider) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

    // A session id that is already stored keeps its first user and start time; the call still
    // returns true, since an ignored insert also ends in SQLITE_DONE.
    bool StoreSession(std::string_view userId, std::string_view sessionId, std::string& error) override {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* insert = nullptr;
        if (sqlite3_prepare_v2(
                db_, "INSERT OR IGNORE INTO sessions(session_id, user_id, started_ms) VALUES(?, ?, ?)", -1,
                &insert, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        BindText(insert, 1, sessionId);
        BindText(insert, 2, userId);
        sqlite3_bind_int64(insert, 3, NowMs());
        const bool ok = sqlite3_step(insert) == SQLITE_DONE;
        // The message belongs to the connection's latest call, so it is copied before anything
        // else runs.
        if (!ok) error = sqlite3_errmsg(db_);
        sqlite3_finalize(insert);
        return ok;
    }

    // A query that fails also gives 0, so 0 alone does not prove an empty store.
    std::int64_t EventCount() override {
        std::lock_guard lock(mutex_);
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM events", -1, &count, nullptr);
        const std::int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
        sqlite3_finalize(count);
        return n;
    }

    // Runs three queries in turn and stops at the first failure, which can leave the summary
    // partly filled. Holding the mutex throughout keeps this store's own inserts from landing
    // between them.
    bool Summarize(StoreSummary& summary, std::string& error) override {
        std::lock_guard lock(mutex_);
        summary = {};
        const auto query = [&](const char* sql, const auto& onRow) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
            // The loop ends on SQLITE_DONE or on an error, and rc outlives the finalize to tell
            // which.
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
            sqlite3_finalize(stmt);
            return rc == SQLITE_DONE;
        };
        return query("SELECT count(*), count(DISTINCT user_id), count(DISTINCT session_id) FROM events",
                     [&](sqlite3_stmt* s) {
                         summary.events = sqlite3_column_int64(s, 0);
                         summary.players = sqlite3_column_int64(s, 1);
                         summary.sessions = sqlite3_column_int64(s, 2);
                     }) &&
               query(
                   "SELECT type, coalesce(name, ''), coalesce(params, ''), coalesce(ad_type, ''), "
                   "coalesce(location, ''), coalesce(provider, ''), count(*) FROM events GROUP BY 1, 2, 3, "
                   "4, 5, 6",
                   [&](sqlite3_stmt* s) {
                       // The coalesce calls put NULL and '' into the same group, and GROUP BY 1 to
                       // 6 names the selected columns by position.
                       summary.groups.push_back({Column(s, 0), Column(s, 1), Column(s, 2), Column(s, 3),
                                                 Column(s, 4), Column(s, 5), sqlite3_column_int64(s, 6)});
                   }) &&
               query(
                   "SELECT min(client_ms), max(client_ms), sum(type = 'ad' OR (type = 'custom' AND name IN "
                   "('Admob_OpenApp_Displayed', 'Applovin_OpenApp_Displayed'))) FROM events "
                   "GROUP BY user_id, session_id",
                   [&](sqlite3_stmt* s) {
                       // One span per user and session. A comparison is 0 or 1 in SQLite, so the
                       // sum counts matching rows: an 'ad', an 'Admob_OpenApp_Displayed' and one
                       // other custom event give 2. If every term is NULL, the sum is NULL and
                       // reads as 0.
                       summary.spans.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                                                sqlite3_column_int64(s, 2)});
                   });
    }

protected:
    // Adds the batch in one transaction. The counts in result go up row by row, before the commit,
    // so they describe stored rows only when this returns true.
    bool Insert(std::string_view userId, const std::vector<EventRow>& rows, std::int64_t receivedMs,
                BatchResult& result, std::string& error) override {
        std::lock_guard lock(mutex_);
        if (!insert_) {
            error = "the store is open for reading only";
            return false;
        }
        // Every step is checked: a batch is stored whole or not at all, and a failure is the store's, so
        // the game keeps the batch and sends it again.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // IMMEDIATE takes the write lock here, so waiting for another writer happens before
            // any row is bound. No transaction is open after a failure, so there is nothing to
            // roll back.
            error = sqlite3_errmsg(db_);
            return false;
        }
        bool ok = true;
        for (const EventRow& row : rows) {
            BindText(insert_, 1, row.id);
            BindText(insert_, 2, userId);
            BindText(insert_, 3, row.session);
            sqlite3_bind_int64(insert_, 4, row.clientMs);
            sqlite3_bind_int64(insert_, 5, receivedMs);
            for (std::size_t i = 0; i < row.columns.size(); ++i) {
                // columns[0] goes to parameter 6 (type) and columns[9] to 15 (provider), so their
                // order must follow the INSERT.
                const int index = static_cast<int>(6 + i);
                if (row.columns[i]) {
                    BindText(insert_, index, *row.columns[i]);
                } else {
                    sqlite3_bind_null(insert_, index);
                }
            }
            ok = sqlite3_step(insert_) == SQLITE_DONE;
            // A new row changes 1 row, an ignored one 0. Three events of which one was stored
            // before give 2 accepted and 1 duplicate.
            if (ok) (sqlite3_changes(db_) ? result.accepted : result.duplicates)++;
            // A statement must be reset before it can be bound again.
            sqlite3_reset(insert_);
            sqlite3_clear_bindings(insert_);
            if (!ok) break;
        }
        if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) ok = false;
        if (!ok) {
            // Read before the ROLLBACK, which would replace the message. A COMMIT that fails can
            // leave the transaction open, so it comes through here as well.
            error = sqlite3_errmsg(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return ok;
    }

private:
    // Needed although SQLite locks single calls: a transaction spans many of them, and
    // sqlite3_changes and sqlite3_errmsg report on the whole connection.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace

std::unique_ptr<CollectorStore> OpenSqliteStore(const std::string& file, bool readOnly, std::string& error,
                                                int busyTimeoutMs) {
    // Comes before sqlite3_open_v2, which would otherwise create a missing file itself.
    if (!readOnly) sdk::CreatePrivateFile(file);
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails; it carries the message
        // and must still be closed. It is null only if no memory was left for it.
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // From here the store owns db, so each early return below closes it.
    auto store = std::make_unique<SqliteStore>(db);
    // The schema would write to the file, so a reading store gets neither it nor the prepared
    // insert.
    if (readOnly) return store;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    if (!store->Prepare(error)) return nullptr;
    return store;
}

}  // namespace rh::collector
