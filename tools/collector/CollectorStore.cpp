#include "tools/collector/CollectorStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>

namespace rh::collector {

namespace {

// Batches are parsed with RapidJSON: the collector spends most of its time reading them, and a DOM of
// small allocations was its largest cost. The parse is iterative (no recursion however deep a hostile
// body nests) and checks the UTF-8.
using Value = rapidjson::Value;
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The text under key, or null when there is none or it is not a text.
const Value* Text(const Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString() ? &found->value : nullptr;
}

std::string String(const Value& text) { return std::string(text.GetString(), text.GetStringLength()); }

// A parameter map as JSON text, its entries in their order.
std::string ParamsText(const Value& params) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    params.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The columns of one event from type onwards, in table order; false when the event is not valid.
bool EventColumns(const Value& event, std::array<std::optional<std::string>, 10>& columns) {
    const Value* type = Text(event, "type");
    if (!type) return false;
    const auto take = [&](std::size_t column, const char* key) {
        const Value* value = Text(event, key);
        if (value) columns[column] = String(*value);
        return value != nullptr;
    };
    columns[0] = String(*type);
    const std::string_view kind(type->GetString(), type->GetStringLength());
    if (kind == "custom") {
        if (!take(1, "name")) return false;
        if (const auto params = event.FindMember("params"); params != event.MemberEnd()) {
            if (!params->value.IsObject()) return false;
            for (const auto& item : params->value.GetObject()) {
                if (!item.value.IsString()) return false;
            }
            columns[2] = ParamsText(params->value);
        }
        return true;
    }
    if (kind == "progression") return take(3, "status") && take(4, "environment") && take(5, "stage");
    if (kind == "ad")
        return take(6, "ad_type") && take(7, "location") && take(8, "identifier") && take(9, "provider");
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

std::unique_ptr<CollectorStore> CollectorStore::OpenForReading(const std::string& target,
                                                               std::string& error) {
    if (IsPostgresTarget(target)) return OpenPostgresStore(target, error);
    return OpenSqliteStore(target, true, error);
}

StoreStatus CollectorStore::StoreBatch(std::string_view body, BatchResult& result, std::string& error) {
    result = {};
    rapidjson::Document batch;
    batch.Parse<kParseFlags>(body.data(), body.size());
    if (batch.HasParseError() || !batch.IsObject()) {
        error = "the body is not a JSON object";
        return StoreStatus::Malformed;
    }
    const Value* user = Text(batch, "user");
    const Value& root = batch;
    const auto events = root.FindMember("events");
    if (!user || events == root.MemberEnd() || !events->value.IsArray()) {
        error = "the batch needs a user text and an events array";
        return StoreStatus::Malformed;
    }
    // The cap holds for every sender, not only for the game's SDK: a batch is one transaction, and a huge
    // one would hold the store for everyone else.
    const auto list = events->value.GetArray();
    if (list.Size() > kMaxBatchEvents) {
        error = "the batch holds " + std::to_string(list.Size()) + " events, at most " +
                std::to_string(kMaxBatchEvents) + " are taken at once";
        return StoreStatus::TooMany;
    }

    std::vector<EventRow> rows;
    rows.reserve(list.Size());
    for (const Value& event : list) {
        const Value* id = event.IsObject() ? Text(event, "id") : nullptr;
        EventRow row;
        if (!id || id->GetStringLength() == 0 || !EventColumns(event, row.columns)) {
            ++result.invalid;
            continue;
        }
        row.id = String(*id);
        if (const Value* session = Text(event, "session")) row.session = String(*session);
        const auto ts = event.FindMember("ts");
        row.clientMs = ts != event.MemberEnd() && ts->value.IsInt64() ? ts->value.GetInt64() : 0;
        rows.push_back(std::move(row));
    }
    const int invalid = result.invalid;
    if (!rows.empty() && !Insert(String(*user), rows, NowMs(), result, error)) {
        result = {};
        return StoreStatus::Failed;
    }
    result.invalid = invalid;
    return StoreStatus::Stored;
}

}  // namespace rh::collector
