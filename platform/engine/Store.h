#pragma once
// The persistent key-value store: 32-bit integers and floats under text keys, kept across application starts
// in an SQLite file (WAL). A key holds one value; setting an int over a float key replaces it. Every set is
// seen by the next get at once and is committed before it returns, so killing the process loses no set that
// returned. The store never fails the game: file problems become error lines and the values live on in
// memory. Main thread only; one store owns its file.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace rh {

class Store {
public:
    using ErrorSink = std::function<void(const std::string&)>;

    // Opens (creating) the store file and its folder. Never fails: a corrupt or unreadable file is moved
    // aside (renamed with a ".corrupt-<n>" suffix beside it) with an error line, and the store starts from
    // the defaults; if even a fresh file cannot be made, it runs in memory with an error line.
    //
    // Damage found this way: a file that is not an SQLite database, one that fails SQLite's quick check,
    // an empty file beside a non-empty WAL, a WAL whose header is damaged, and a WAL that keeps fewer
    // committed frames than its wal-index (the "-shm" file a killed process leaves) lists. Not found: a WAL
    // cut short, zeroed or overwritten from some frame on when its wal-index is missing or was damaged
    // too; SQLite then replays the frames before the damage and the newest sets are lost without a word,
    // as they are after a power cut, since a set waits for the operating system, not for the disk.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, ErrorSink logError);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void SetInt(std::string_view key, int value);
    int GetInt(std::string_view key) const;  // 0 when absent or stored as a float
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key) const;  // 0.0 when absent or stored as an int

    // False when the store runs in memory only (its file could not be made).
    bool IsPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

    // Per-user data folder: $XDG_DATA_HOME/railhop or ~/.local/share/railhop (created on demand).
    static std::filesystem::path DefaultDataDir();
    // Where the store's file lives inside a data folder (the default one or the one given with --data).
    static std::filesystem::path FileIn(const std::filesystem::path& dataDir);

private:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0.0f;
        bool operator==(const Value& other) const;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    Store(std::filesystem::path file, ErrorSink logError);
    int TryOpen(std::string& message);  // SQLite result code; fills the cache from the file on success
    int PrepareUpsert();
    int LoadAll();
    void Close();
    void Set(std::string_view key, Value value);
    bool Write(std::string_view key, const Value& value, std::string& message);
    void Error(const std::string& line) const;

    std::filesystem::path file_;
    ErrorSink logError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    Cache cache_;
    // Keys whose last set did not reach the file; written again with the next successful set.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
};

}  // namespace rh
