#include "tools/collector/CollectorStore.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace rh::collector {

namespace {

using Json = nlohmann::ordered_json;  // keeps the order of parameter maps

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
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

bool CollectorStore::IsPostgresTarget(std::string_view target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string CollectorStore::ShownTarget(const std::string& target) {
    if (!IsPostgresTarget(target)) return target;
    // postgresql://user:password@host/...: the password never reaches a log or a terminal.
    const std::size_t scheme = target.find("://") + 3;
    const std::size_t at = target.find('@', scheme);
    const std::size_t slash = target.find('/', scheme);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return target;
    const std::size_t colon = target.find(':', scheme);
    if (colon == std::string::npos || colon > at) return target;
    return target.substr(0, colon + 1) + "***" + target.substr(at);
}

std::unique_ptr<CollectorStore> CollectorStore::Open(const std::string& target, std::string& error) {
    if (IsPostgresTarget(target)) return OpenPostgresStore(target, error);
    return OpenSqliteStore(target, false, error);
}

std::unique_ptr<CollectorStore> CollectorStore::OpenForReading(const std::string& target, std::string& error) {
    if (IsPostgresTarget(target)) return OpenPostgresStore(target, error);
    return OpenSqliteStore(target, true, error);
}

StoreStatus CollectorStore::StoreBatch(std::string_view body, BatchResult& result, std::string& error) {
    result = {};
    const Json batch = Json::parse(body, nullptr, false);
    if (batch.is_discarded() || !batch.is_object()) {
        error = "the body is not a JSON object";
        return StoreStatus::Malformed;
    }
    const Json* user = Text(batch, "user");
    const auto events = batch.find("events");
    if (!user || events == batch.end() || !events->is_array()) {
        error = "the batch needs a user text and an events array";
        return StoreStatus::Malformed;
    }
    // The cap holds for every sender, not only for the game's SDK: a batch is one transaction, and a huge
    // one would hold the store for everyone else.
    if (events->size() > kMaxBatchEvents) {
        error = "the batch holds " + std::to_string(events->size()) + " events, at most " +
                std::to_string(kMaxBatchEvents) + " are taken at once";
        return StoreStatus::TooMany;
    }

    std::vector<EventRow> rows;
    rows.reserve(events->size());
    for (const Json& event : *events) {
        const Json* id = event.is_object() ? Text(event, "id") : nullptr;
        EventRow row;
        if (!id || id->get_ref<const std::string&>().empty() || !EventColumns(event, row.columns)) {
            ++result.invalid;
            continue;
        }
        row.id = id->get<std::string>();
        if (const Json* session = Text(event, "session")) row.session = session->get<std::string>();
        const auto ts = event.find("ts");
        row.clientMs = ts != event.end() && ts->is_number_integer() ? ts->get<std::int64_t>() : 0;
        rows.push_back(std::move(row));
    }
    const int invalid = result.invalid;
    if (!rows.empty() && !Insert(user->get_ref<const std::string&>(), rows, NowMs(), result, error)) {
        result = {};
        return StoreStatus::Failed;
    }
    result.invalid = invalid;
    return StoreStatus::Stored;
}

}  // namespace rh::collector
