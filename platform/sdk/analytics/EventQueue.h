#pragma once
// The SDK's database: the queue of events not yet delivered, the cached remote configuration and a few
// lasting values (the install's user id). SQLite in WAL mode with synchronous=NORMAL: each append is
// its own commit and survives the process being killed. Each thread opens its own EventQueue on the
// same file; one object is used by one thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rh::sdk {

struct QueuedEvent {
    std::int64_t seq = 0;  // order of arrival; grows, never reused
    std::string body;      // the event as JSON
};

class EventQueue {
public:
    // Opens (creating if needed) the database file. On failure returns null and sets error.
    static std::unique_ptr<EventQueue> Open(const std::filesystem::path& file, std::string& error);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Appends one event; it is committed when this returns true.
    bool Append(std::string_view eventId, std::int64_t clientTimeMs, std::string_view body,
                std::string& error);
    // Removes the count oldest events; returns how many were removed.
    std::int64_t DropOldest(std::int64_t count);
    std::int64_t Count();
    // Up to max events, oldest first.
    std::vector<QueuedEvent> Oldest(int max);
    // Removes the events with firstSeq <= seq <= lastSeq; returns how many were removed.
    std::int64_t Remove(std::int64_t firstSeq, std::int64_t lastSeq);

    std::map<std::string, std::string> RemoteConfig();
    // Replaces the cached remote configuration as a whole.
    bool SaveRemoteConfig(const std::map<std::string, std::string>& values);

    std::optional<std::string> Meta(std::string_view key);
    bool SetMeta(std::string_view key, std::string_view value);

private:
    EventQueue() = default;
    bool Exec(const char* sql);
    std::string LastError() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* append_ = nullptr;
};

}  // namespace rh::sdk
