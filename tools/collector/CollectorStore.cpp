#include "tools/collector/CollectorStore.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <optional>
#include <nlohmann/json.hpp>

namespace rh::collector {

namespace {

using Json = nlohmann::ordered_json;  // keeps the order of parameter maps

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
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

const Json* Text(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

// The columns of one event from type onwards, in table order; false when the event is not valid.
bool EventColumns(const Json& event, std::array<std::optional<std::string>, 10>& columns) {
    const Json* type = Text(event, "type");
    if (!type) return false;
    const auto take = [&](std::size_t column, const char* key) {
        const Json* value = Text(event, key);
        if (value) columns[column] = value->get<std::string>();
        return value != nullptr;
    };
    columns[0] = type->get<std::string>();
    if (*type == "custom") {
        if (!take(1, "name")) return false;
        if (const auto params = event.find("params"); params != event.end()) {
            if (!params->is_object()) return false;
            for (const auto& item : params->items()) {
                if (!item.value().is_string()) return false;
            }
            columns[2] = params->dump();
        }
        return true;
    }
    if (*type == "progression") return take(3, "status") && take(4, "environment") && take(5, "stage");
    if (*type == "ad") return take(6, "ad_type") && take(7, "location") && take(8, "identifier") && take(9, "provider");
    return false;
}

}  // namespace

std::unique_ptr<CollectorStore> CollectorStore::Open(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<CollectorStore> store(new CollectorStore());
    if (sqlite3_open(file.string().c_str(), &store->db_) != SQLITE_OK) {
        error = store->db_ ? sqlite3_errmsg(store->db_) : "out of memory";
        return nullptr;
    }
    sqlite3_busy_timeout(store->db_, 5000);
    if (sqlite3_exec(store->db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(store->db_);
        return nullptr;
    }
    return store;
}

CollectorStore::~CollectorStore() { sqlite3_close(db_); }

bool CollectorStore::StoreBatch(std::string_view body, BatchResult& result, std::string& error) {
    const Json batch = Json::parse(body, nullptr, false);
    if (batch.is_discarded() || !batch.is_object()) {
        error = "the body is not a JSON object";
        return false;
    }
    const Json* user = Text(batch, "user");
    const auto events = batch.find("events");
    if (!user || events == batch.end() || !events->is_array()) {
        error = "the batch needs a user text and an events array";
        return false;
    }

    std::lock_guard lock(mutex_);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_,
                       "INSERT OR IGNORE INTO events(event_id, user_id, session_id, client_ms, received_ms, type, "
                       "name, params, status, environment, stage, ad_type, location, identifier, provider) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::int64_t received = NowMs();
    const std::string userId = user->get<std::string>();
    bool ok = insert != nullptr;
    for (const Json& event : *events) {
        if (!ok) break;
        const Json* id = event.is_object() ? Text(event, "id") : nullptr;
        std::array<std::optional<std::string>, 10> columns;
        if (!id || id->get_ref<const std::string&>().empty() || !EventColumns(event, columns)) {
            ++result.invalid;
            continue;
        }
        const Json* session = Text(event, "session");
        const auto ts = event.find("ts");
        const std::string idText = id->get<std::string>();
        const std::string sessionText = session ? session->get<std::string>() : std::string();
        BindText(insert, 1, idText);
        BindText(insert, 2, userId);
        BindText(insert, 3, sessionText);
        sqlite3_bind_int64(insert, 4, ts != event.end() && ts->is_number_integer() ? ts->get<std::int64_t>() : 0);
        sqlite3_bind_int64(insert, 5, received);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int index = static_cast<int>(6 + i);
            if (columns[i]) {
                BindText(insert, index, *columns[i]);
            } else {
                sqlite3_bind_null(insert, index);
            }
        }
        ok = sqlite3_step(insert) == SQLITE_DONE;
        if (ok) (sqlite3_changes(db_) ? result.accepted : result.duplicates)++;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_finalize(insert);
    sqlite3_exec(db_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!ok) result = {};
    return ok;
}

void CollectorStore::StoreSession(std::string_view userId, std::string_view sessionId) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO sessions(session_id, user_id, started_ms) VALUES(?, ?, ?)", -1,
                       &insert, nullptr);
    sqlite3_bind_text(insert, 1, sessionId.data(), static_cast<int>(sessionId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, userId.data(), static_cast<int>(userId.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, NowMs());
    sqlite3_step(insert);
    sqlite3_finalize(insert);
}

std::int64_t CollectorStore::EventCount() {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM events", -1, &count, nullptr);
    const std::int64_t n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    sqlite3_finalize(count);
    return n;
}

}  // namespace rh::collector
