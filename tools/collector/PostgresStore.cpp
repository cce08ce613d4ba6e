// The collector's shared store: a PostgreSQL database that several collector processes use at once.
// Each worker thread takes a connection of its own from a small pool. A batch is copied into a staging
// table in PostgreSQL's binary COPY format and inserted in one statement that skips ids already stored,
// so storing once holds across collectors without any state of their own. Texts are kept as bytea: a
// PostgreSQL text cannot hold a NUL character, and the game's texts are stored whole.
#include <arpa/inet.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "tools/collector/CollectorStore.h"

namespace rh::collector {

namespace {

// Column order matters: Insert writes its fields in the order of events and copies staging over by
// position. The primary key on event_id is what its ON CONFLICT clause relies on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS events(
  event_id bytea PRIMARY KEY,
  user_id bytea NOT NULL,
  session_id bytea NOT NULL,
  client_ms bigint NOT NULL,
  received_ms bigint NOT NULL,
  type bytea NOT NULL,
  name bytea, params bytea,
  status bytea, environment bytea, stage bytea,
  ad_type bytea, location bytea, identifier bytea, provider bytea);
CREATE TABLE IF NOT EXISTS sessions(session_id bytea PRIMARY KEY, user_id bytea NOT NULL, started_ms bigint NOT NULL);
)sql";

// Collectors that start together must not create the tables at the same moment; the lock ends with the
// session that took it.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7270011)";

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// PQconnectdb gives null only when it cannot allocate, hence the fixed text for that case. libpq
// ends its messages with a newline, trimmed here so they fit into a log line.
std::string ErrorOf(PGconn* conn) {
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A result that clears itself.
class Result {
public:
    // Takes ownership. A null result is accepted, since PQclear ignores null, and copying is
    // deleted because two owners would clear the same result twice.
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return result_; }
    // A null result matches no status, so callers need no separate null test.
    bool Is(ExecStatusType status) const { return result_ && PQresultStatus(result_) == status; }
    std::string Error() const {
        std::string text = result_ ? PQresultErrorMessage(result_) : "no result";
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }
    // Binary results: a bytea is its bytes, a bigint eight bytes in network order.
    std::string Bytes(int row, int column) const {
        // The length comes from libpq rather than from a terminator, because the bytes may contain
        // NUL. An SQL NULL has length 0 and reads as an empty string.
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }
    std::int64_t Int64(int row, int column) const {
        // Anything but an eight-byte value reads as 0, SQL NULL included. The memcpy below avoids
        // assuming that libpq's buffer is aligned for a 64-bit read.
        if (PQgetisnull(result_, row, column) || PQgetlength(result_, row, column) != 8) return 0;
        std::uint64_t value = 0;
        std::memcpy(&value, PQgetvalue(result_, row, column), 8);
        return static_cast<std::int64_t>(be64toh(value));
    }

private:
    PGresult* result_;
};

// Both statuses count as success because a SELECT, such as the one taking the schema lock, returns
// rows while the other statements return none. The error is written only on failure.
bool Exec(PGconn* conn, const char* sql, std::string& error) {
    Result result(PQexec(conn, sql));
    if (result.Is(PGRES_COMMAND_OK) || result.Is(PGRES_TUPLES_OK)) return true;
    error = result.Error();
    return false;
}

// Rows in PostgreSQL's binary COPY format.
class CopyBuffer {
public:
    // The signature contains a NUL, so its length of 11 is given explicitly. Eight zero bytes
    // follow: four of flags and four for the length of an empty header extension.
    CopyBuffer() { data_.append("PGCOPY\n\377\r\n\0", 11).append(8, '\0'); }
    void Row(std::int16_t fields) { Put16(fields); }
    void Bytes(std::string_view bytes) {
        // Each field is its byte length and then its bytes. An empty text is therefore length 0,
        // distinct from the -1 of Null, which has no bytes after it.
        Put32(static_cast<std::int32_t>(bytes.size()));
        data_.append(bytes);
    }
    void Null() { Put32(-1); }
    void Int64(std::int64_t value) {
        Put32(8);
        const std::uint64_t big = htobe64(static_cast<std::uint64_t>(value));
        data_.append(reinterpret_cast<const char*>(&big), 8);
    }
    const std::string& Finish() {
        // A field count of -1 marks the end of the data, so this is called once, after the last
        // row. The reference stays valid only as long as the buffer.
        Put16(-1);
        return data_;
    }

private:
    void Put16(std::int16_t value) {
        // Goes through the unsigned type so that negative markers keep their bits: 15 becomes the
        // bytes 00 0F and -1 becomes FF FF.
        const std::uint16_t big = htons(static_cast<std::uint16_t>(value));
        data_.append(reinterpret_cast<const char*>(&big), 2);
    }
    void Put32(std::int32_t value) {
        const std::uint32_t big = htonl(static_cast<std::uint32_t>(value));
        data_.append(reinterpret_cast<const char*>(&big), 4);
    }
    std::string data_;
};

// Worker threads share one store. They have only the idle list in common, guarded by the mutex; a
// connection taken from it belongs to a single Lease until that ends.
class PostgresStore final : public CollectorStore {
public:
    explicit PostgresStore(std::string uri) : uri_(std::move(uri)) {}
    ~PostgresStore() override {
        // Closes idle connections only. A Lease refers back to the store, so every call must have
        // returned before the store is destroyed.
        for (PGconn* conn : idle_) PQfinish(conn);
    }

    // On a connection of its own: the pool's connections need the tables for their staging table.
    bool CreateSchema(std::string& error) {
        PGconn* conn = PQconnectdb(uri_.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            error = "cannot connect to PostgreSQL: " + ErrorOf(conn);
            PQfinish(conn);
            return false;
        }
        // The SET silences the notices that IF NOT EXISTS raises for existing tables. The lock
        // call waits until another collector's session lets go, so the tables are created by one
        // at a time.
        const bool locked =
            Exec(conn, "SET client_min_messages = warning", error) && Exec(conn, kSchemaLock, error);
        const bool ok = locked && Exec(conn, kSchema, error);
        PQfinish(conn);  // ends the session and with it the lock
        return ok;
    }

    // Also succeeds for a session already stored, and then leaves its first user and start time as
    // they were.
    bool StoreSession(std::string_view userId, std::string_view sessionId, std::string& error) override {
        Lease lease(*this, error);
        if (!lease) return false;
        const std::string started = std::to_string(NowMs());
        // A null pointer would be SQL NULL; an empty text is an empty bytea.
        const char* values[] = {sessionId.empty() ? "" : sessionId.data(),
                                userId.empty() ? "" : userId.data(), started.c_str()};
        // Format 1 sends the two ids as raw bytes, so NUL needs no escaping and the lengths count.
        // The start time goes as text, where libpq ignores the length and reads to the terminator.
        const int lengths[] = {static_cast<int>(sessionId.size()), static_cast<int>(userId.size()), 0};
        const int formats[] = {1, 1, 0};
        Result result(
            PQexecParams(lease.conn,
                         "INSERT INTO sessions(session_id, user_id, started_ms) VALUES($1, $2, $3::bigint) "
                         "ON CONFLICT (session_id) DO NOTHING",
                         3, nullptr, values, lengths, formats, 0));
        if (result.Is(PGRES_COMMAND_OK)) return true;
        error = result.Error();
        lease.Broken();
        return false;
    }

    // Returns 0 both for an empty table and when the count could not be obtained; the error text
    // stays local.
    std::int64_t EventCount() override {
        std::string error;
        Lease lease(*this, error);
        if (!lease) return 0;
        Result result(PQexecParams(lease.conn, "SELECT count(*) FROM events", 0, nullptr, nullptr, nullptr,
                                   nullptr, 1));
        return result.Is(PGRES_TUPLES_OK) && PQntuples(result.get()) == 1 ? result.Int64(0, 0) : 0;
    }

    // Three queries fill the summary in turn, and the first failure stops the chain. On false, the
    // summary may hold the parts already read.
    bool Summarize(StoreSummary& summary, std::string& error) override {
        Lease lease(*this, error);
        if (!lease) return false;
        summary = {};
        // The last argument asks for binary results, which Result's Bytes and Int64 depend on;
        // text digits would not decode there.
        const auto query = [&](const char* sql, const auto& onRow) {
            Result result(PQexecParams(lease.conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 1));
            if (!result.Is(PGRES_TUPLES_OK)) {
                error = result.Error();
                return false;
            }
            for (int row = 0; row < PQntuples(result.get()); ++row) onRow(result, row);
            return true;
        };
        return query("SELECT count(*), count(DISTINCT user_id), count(DISTINCT session_id) FROM events",
                     [&](const Result& r, int row) {
                         summary.events = r.Int64(row, 0);
                         summary.players = r.Int64(row, 1);
                         summary.sessions = r.Int64(row, 2);
                     }) &&
               query(
                   "SELECT type, coalesce(name, ''::bytea), coalesce(params, ''::bytea), "
                   "coalesce(ad_type, ''::bytea), coalesce(location, ''::bytea), coalesce(provider, "
                   "''::bytea), "
                   "count(*) FROM events GROUP BY 1, 2, 3, 4, 5, 6",
                   [&](const Result& r, int row) {
                       // The order follows the SELECT list. Grouping uses the coalesced values, so
                       // a NULL name and an empty one fall into the same group.
                       summary.groups.push_back({r.Bytes(row, 0), r.Bytes(row, 1), r.Bytes(row, 2),
                                                 r.Bytes(row, 3), r.Bytes(row, 4), r.Bytes(row, 5),
                                                 r.Int64(row, 6)});
                   }) &&
               query(
                   "SELECT min(client_ms), max(client_ms), count(*) FILTER (WHERE type = 'ad'::bytea OR "
                   "(type = 'custom'::bytea AND name IN ('Admob_OpenApp_Displayed'::bytea, "
                   "'Applovin_OpenApp_Displayed'::bytea))) FROM events GROUP BY user_id, session_id",
                   [&](const Result& r, int row) {
                       // One span per user and session: first time, last time and number of
                       // matching events. Times 1000, 4000 and 2500 with one 'ad' event among them
                       // give 1000, 4000, 1.
                       summary.spans.push_back({r.Int64(row, 0), r.Int64(row, 1), r.Int64(row, 2)});
                   });
    }

protected:
    // Stores the batch in one transaction, so either all its new events are kept or none. The
    // result is filled in only after the commit succeeded.
    bool Insert(std::string_view userId, const std::vector<EventRow>& rows, std::int64_t receivedMs,
                BatchResult& result, std::string& error) override {
        Lease lease(*this, error);
        if (!lease) return false;
        CopyBuffer copy;
        for (const EventRow& row : rows) {
            // Five fields written by name plus the row's optional columns must make exactly 15,
            // the width of staging; with another number the server rejects the COPY.
            copy.Row(15);
            copy.Bytes(row.id);
            copy.Bytes(userId);
            copy.Bytes(row.session);
            copy.Int64(row.clientMs);
            copy.Int64(receivedMs);
            for (const auto& column : row.columns) {
                if (column) {
                    copy.Bytes(*column);
                } else {
                    copy.Null();
                }
            }
        }
        const std::string& bytes = copy.Finish();
        PGconn* conn = lease.conn;
        // Takes the message by value and gives ROLLBACK a separate string, so the first cause is
        // what the caller sees.
        const auto fail = [&](std::string why) {
            error = std::move(why);
            std::string ignored;
            Exec(conn, "ROLLBACK", ignored);
            lease.Broken();
            return false;
        };
        // The explicit transaction keeps the staging rows alive until the INSERT. Without it, COPY
        // would commit by itself and that commit would empty the table.
        if (!Exec(conn, "BEGIN", error)) return fail(error);
        {
            Result started(PQexec(conn, "COPY staging FROM STDIN (FORMAT binary)"));
            if (!started.Is(PGRES_COPY_IN)) return fail(started.Error());
        }
        if (PQputCopyData(conn, bytes.data(), static_cast<int>(bytes.size())) != 1 ||
            PQputCopyEnd(conn, nullptr) != 1) {
            return fail(ErrorOf(conn));
        }
        bool copied = true;
        std::string copyError;
        // Errors in the copied data show up here, not when it is sent. The loop runs until null
        // because libpq accepts no new command before all results are taken.
        while (PGresult* raw = PQgetResult(conn)) {
            Result done(raw);
            if (!done.Is(PGRES_COMMAND_OK)) {
                copied = false;
                copyError = done.Error();
            }
        }
        if (!copied) return fail(copyError);
        // Ids repeated within the batch are skipped too, not only those already in events.
        Result inserted(
            PQexec(conn, "INSERT INTO events SELECT * FROM staging ON CONFLICT (event_id) DO NOTHING"));
        if (!inserted.Is(PGRES_COMMAND_OK)) return fail(inserted.Error());
        // The server reports the rows really inserted: of 10 rows with 3 ids already stored, 7 are
        // accepted and 3 are duplicates.
        const int accepted = std::atoi(PQcmdTuples(inserted.get()));
        if (!Exec(conn, "COMMIT", error)) return fail(error);
        result.accepted = accepted;
        result.duplicates = static_cast<int>(rows.size()) - accepted;
        return true;
    }

private:
    // A connection for one call, back to the pool afterwards (or closed when it broke).
    struct Lease {
        // The connection is null when Acquire fails, with the error already set, so each caller
        // tests the lease before using it.
        Lease(PostgresStore& storeIn, std::string& error) : store(storeIn), conn(storeIn.Acquire(error)) {}
        ~Lease() {
            if (conn) store.Release(conn, broken);
        }
        explicit operator bool() const { return conn != nullptr; }
        // Called after a failure. A statement the server merely refused leaves the connection up,
        // and it can still go back to the pool.
        void Broken() { broken = PQstatus(conn) != CONNECTION_OK; }
        PostgresStore& store;
        PGconn* conn;
        bool broken = false;
    };

    PGconn* Acquire(std::string& error) {
        {
            // The lock covers only the list. Connecting happens outside it, so a slow connection
            // attempt does not hold up threads that could take an idle one.
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                PGconn* conn = idle_.back();
                idle_.pop_back();
                return conn;
            }
        }
        PGconn* conn = PQconnectdb(uri_.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            error = "cannot connect to PostgreSQL: " + ErrorOf(conn);
            PQfinish(conn);
            return nullptr;
        }
        // The staging table lives as long as the connection and empties at every commit.
        if (!Exec(conn, "CREATE TEMP TABLE staging (LIKE events) ON COMMIT DELETE ROWS", error)) {
            PQfinish(conn);
            return nullptr;
        }
        return conn;
    }

    void Release(PGconn* conn, bool broken) {
        // A connection still inside a transaction or a COPY would upset its next user, so only one
        // that is up and idle is kept.
        if (broken || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) {
            PQfinish(conn);
            return;
        }
        std::lock_guard lock(mutex_);
        idle_.push_back(conn);
    }

    const std::string uri_;
    std::mutex mutex_;
    std::vector<PGconn*> idle_;
};

}  // namespace

std::unique_ptr<CollectorStore> OpenPostgresStore(const std::string& uri, std::string& error) {
    auto store = std::make_unique<PostgresStore>(uri);
    if (!store->CreateSchema(error)) return nullptr;
    return store;
}

}  // namespace rh::collector
