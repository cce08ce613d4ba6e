/*
 * Keeps events, the remote configuration and small lasting values in one SQLite file. Open sets up
 * the connection, the tables and a long-lived insert; Append then adds at the tail, Oldest reads
 * from the head, and DropOldest or Remove deletes, with seq giving the order throughout. Open and
 * Append fill an error text on failure, while the other calls answer with an empty, zero or false
 * result.
 */
#include "platform/sdk/analytics/EventQueue.h"

#include <sqlite3.h>

#include "platform/sdk/analytics/PrivateFile.h"

namespace rh::sdk {

namespace {

// Prepared statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null, so test the object before stepping it. Finalizing null
    // does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void Bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's view may end before
        // Step runs.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    int Step() { return sqlite3_step(stmt_); }
    std::string Text(int column) const {
        // The text must be fetched before its byte count, since fetching may convert the value and
        // change its length. Using the count keeps embedded zero bytes; a NULL column becomes an
        // empty text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// AUTOINCREMENT keeps a seq from being handed out again once its row is deleted. Without it, a new
// event in an emptied queue could get an old number, and a Remove for an earlier batch could
// delete it undelivered.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS events(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  event_id TEXT NOT NULL,
  client_ms INTEGER NOT NULL,
  body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS remote_config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

}  // namespace

std::unique_ptr<EventQueue> EventQueue::Open(const std::filesystem::path& file, std::string& error) {
    // Owns the connection from the start, so each early return below closes it through the
    // destructor.
    std::unique_ptr<EventQueue> queue(new EventQueue());
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Comes before the open, as SQLite would otherwise create the file itself with its default
    // permissions.
    CreatePrivateFile(file);
    if (sqlite3_open_v2(file.string().c_str(), &queue->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the connection, which the return destroys, so it is copied out
        // first. SQLite leaves the handle null when it had no memory for one.
        error = queue->db_ ? sqlite3_errmsg(queue->db_) : "out of memory";
        return nullptr;
    }
    // The uploader and the game write to the same file; a writer waits for the other instead of failing.
    sqlite3_busy_timeout(queue->db_, 5000);
    // Runs after the busy timeout is set, because creating tables and switching to WAL can also
    // meet another connection's lock.
    if (!queue->Exec(kSchema)) {
        error = queue->LastError();
        return nullptr;
    }
    constexpr const char* kAppend = "INSERT INTO events(event_id, client_ms, body) VALUES(?, ?, ?)";
    // Compiled once and kept for the connection's life, since Append runs it for each event.
    if (sqlite3_prepare_v3(queue->db_, kAppend, -1, SQLITE_PREPARE_PERSISTENT, &queue->append_, nullptr) !=
        SQLITE_OK) {
        error = queue->LastError();
        return nullptr;
    }
    return queue;
}

EventQueue::~EventQueue() {
    // The statement goes first: sqlite3_close refuses a connection with open statements and would
    // leave it open. Both calls accept null, which covers an Open that failed halfway.
    sqlite3_finalize(append_);
    sqlite3_close(db_);
}

bool EventQueue::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string EventQueue::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

bool EventQueue::Append(std::string_view eventId, std::int64_t clientTimeMs, std::string_view body,
                        std::string& error) {
    // SQLITE_STATIC saves a copy and is valid because the views outlast the step. Clearing the
    // bindings afterwards leaves no pointer to the caller's text in the kept statement.
    sqlite3_bind_text(append_, 1, eventId.data(), static_cast<int>(eventId.size()), SQLITE_STATIC);
    sqlite3_bind_int64(append_, 2, clientTimeMs);
    sqlite3_bind_text(append_, 3, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(append_);
    // Needed after a failed step too, as a statement that was not reset refuses new bindings.
    sqlite3_reset(append_);
    sqlite3_clear_bindings(append_);
    if (rc != SQLITE_DONE) {
        error = LastError();
        return false;
    }
    return true;
}

std::int64_t EventQueue::DropOldest(std::int64_t count) {
    // With rows 4, 5 and 9, a count of 2 deletes 4 and 5. A count above the queue's length empties
    // it, and so would a negative one, which SQLite takes as no limit.
    Statement drop(db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)");
    if (!drop) return 0;
    drop.Bind(1, count);
    return drop.Step() == SQLITE_DONE ? sqlite3_changes64(db_) : 0;
}

std::int64_t EventQueue::Count() {
    Statement count(db_, "SELECT count(*) FROM events");
    return count && count.Step() == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
}

// Reading leaves the rows in place, so an undelivered batch can be read again until Remove or
// DropOldest takes it. An error midway ends the loop just as the last row does and gives a shorter
// list.
std::vector<QueuedEvent> EventQueue::Oldest(int max) {
    std::vector<QueuedEvent> events;
    Statement select(db_, "SELECT seq, body FROM events ORDER BY seq LIMIT ?");
    if (!select) return events;
    select.Bind(1, static_cast<std::int64_t>(max));
    while (select.Step() == SQLITE_ROW) {
        events.push_back({sqlite3_column_int64(select.get(), 0), select.Text(1)});
    }
    return events;
}

std::int64_t EventQueue::Remove(std::int64_t firstSeq, std::int64_t lastSeq) {
    // Both ends are included and gaps do not matter: with rows 4, 5 and 9, Remove(4, 9) returns 3.
    Statement remove(db_, "DELETE FROM events WHERE seq BETWEEN ? AND ?");
    if (!remove) return 0;
    remove.Bind(1, firstSeq);
    remove.Bind(2, lastSeq);
    return remove.Step() == SQLITE_DONE ? sqlite3_changes64(db_) : 0;
}

std::map<std::string, std::string> EventQueue::RemoteConfig() {
    std::map<std::string, std::string> values;
    Statement select(db_, "SELECT key, value FROM remote_config");
    if (!select) return values;
    while (select.Step() == SQLITE_ROW) values.emplace(select.Text(0), select.Text(1));
    return values;
}

bool EventQueue::SaveRemoteConfig(const std::map<std::string, std::string>& values) {
    // Takes the write lock up front, so waiting for another writer happens here. Inside one
    // transaction, another connection sees the old values or the new ones, not a half-filled
    // table.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = Exec("DELETE FROM remote_config");
    Statement insert(db_, "INSERT INTO remote_config(key, value) VALUES(?, ?)");
    ok = ok && static_cast<bool>(insert);
    for (const auto& [key, value] : values) {
        if (!ok) break;
        insert.Bind(1, key);
        insert.Bind(2, value);
        ok = insert.Step() == SQLITE_DONE;
        sqlite3_reset(insert.get());
    }
    // A rollback that works makes Exec true, so ok is needed to report the failure. An empty map
    // commits an empty table.
    return Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

// A missing key and a database error both give nullopt; a stored empty text comes back as an empty
// text.
std::optional<std::string> EventQueue::Meta(std::string_view key) {
    Statement select(db_, "SELECT value FROM meta WHERE key = ?");
    if (!select) return std::nullopt;
    select.Bind(1, key);
    if (select.Step() != SQLITE_ROW) return std::nullopt;
    return select.Text(0);
}

bool EventQueue::SetMeta(std::string_view key, std::string_view value) {
    Statement upsert(
        db_,
        "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!upsert) return false;
    upsert.Bind(1, key);
    upsert.Bind(2, value);
    return upsert.Step() == SQLITE_DONE;
}

}  // namespace rh::sdk
