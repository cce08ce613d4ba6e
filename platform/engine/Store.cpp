#include "platform/engine/Store.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/engine/Compat.h"

namespace rh {
namespace fs = std::filesystem;

namespace {

// A value column of no fixed type keeps each value as it was bound: INTEGER for ints, REAL for floats. SQLite
// cannot hold a NaN, so a NaN float is kept as NULL.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kLoadAll = "SELECT key, value FROM prefs";
constexpr const char* kHasTable =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'";
// Only a second process holding the write lock makes a set wait; a frame should not stall longer than this.
constexpr int kBusyTimeoutMs = 100;

// Results that say the file is fine but cannot be used right now: never a reason to move it aside.
bool IsTransient(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
           primary == SQLITE_INTERRUPT;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// Renames a broken store file (and its WAL and shared-memory files, which belong to it) to the first free
// "<file>.corrupt-<n>" name, so the player's data stays there for inspection and a fresh file can take its
// place.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& message) {
    for (int n = 1;; ++n) {
        aside = WithSuffix(file, fmt::format(".corrupt-{}", n));
        if (!Exists(aside) && !Exists(WithSuffix(aside, "-wal")) && !Exists(WithSuffix(aside, "-shm"))) break;
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        message = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        fs::rename(companion, WithSuffix(aside, suffix), ec);
        // A leftover WAL would be replayed into the fresh file, so it must go one way or the other.
        if (ec) fs::remove(companion, ec);
    }
    return true;
}

// Runs a statement to the end; the first column of the first row (if any) lands in firstResult.
int RunToEnd(sqlite3* db, const char* sql, std::string* firstResult) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bool first = true;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && first && firstResult) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstResult = text ? reinterpret_cast<const char*>(text) : "";
        }
        if (rc == SQLITE_ROW) first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// An existing, non-empty file must start as every SQLite database does. Anything else is left to SQLite.
int CheckHeader(const fs::path& file, std::string& message) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(file, ec))) return SQLITE_OK;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        message = fmt::format("cannot be read: {}", std::strerror(errno));
        return SQLITE_CANTOPEN;
    }
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    char header[sizeof kMagic] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0) return SQLITE_OK;  // an empty file is an empty database
    if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
        std::memcmp(header, kMagic, sizeof header) != 0) {
        message = "not an SQLite database";
        return SQLITE_NOTADB;
    }
    return SQLITE_OK;
}

// What SQLite passes over without a word when it opens a database in WAL mode: a WAL beside an empty
// database file is dropped, and a WAL whose frames stop making sense (cut short, zeroed, overwritten) is
// replayed only up to the last frame it trusts, losing the newest commits. The WAL and the wal-index
// (-shm) are read here before SQLite touches them, and damage they show is reported as corruption, so the
// files go aside as found. A WAL damaged along with its wal-index, or without one, cannot be told from a
// WAL cut by a crash: see Store.h.
class WalCheck {
public:
    static int Run(const fs::path& file, std::string& message) {
        std::error_code ec;
        const fs::path walPath = WithSuffix(file, "-wal");
        if (!fs::is_regular_file(fs::status(walPath, ec))) return SQLITE_OK;
        const std::string wal = ReadAll(walPath);
        if (wal.empty()) return SQLITE_OK;
        if (fs::is_regular_file(fs::status(file, ec)) && fs::file_size(file, ec) == 0) {
            message = fmt::format("the database is empty beside a WAL of {} bytes", wal.size());
            return SQLITE_CORRUPT;
        }
        WalCheck check(wal);
        if (!check.HeaderValid()) {
            message = "the WAL's header is damaged";
            return SQLITE_CORRUPT;
        }
        const std::optional<std::uint32_t> indexed = check.IndexedFrames(ReadAll(WithSuffix(file, "-shm")));
        if (!indexed) return SQLITE_OK;
        const std::uint32_t trusted = check.CommittedFrames();
        if (trusted < *indexed) {
            message =
                fmt::format("the WAL keeps {} of the {} committed frames its index lists", trusted, *indexed);
            return SQLITE_CORRUPT;
        }
        return SQLITE_OK;
    }

private:
    static constexpr std::uint32_t kWalVersion = 3007000;
    static constexpr std::size_t kHeaderSize = 32, kFrameHeaderSize = 24, kIndexHeaderSize = 48;

    explicit WalCheck(const std::string& wal) : wal_(wal) {}

    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::uint32_t Big(std::size_t at) const {
        const auto* b = reinterpret_cast<const unsigned char*>(wal_.data() + at);
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
    }
    // SQLite's checksum over pairs of 32-bit words, read in the byte order the WAL's magic number names.
    void Checksum(std::size_t at, std::size_t size, std::uint32_t sum[2]) const {
        for (std::size_t i = at; i + 8 <= at + size; i += 8) {
            std::uint32_t w[2];
            for (int k = 0; k < 2; ++k) {
                const std::uint32_t big = Big(i + 4 * static_cast<std::size_t>(k));
                w[k] = bigEndian_ ? big : __builtin_bswap32(big);
            }
            sum[0] += w[0] + sum[1];
            sum[1] += w[1] + sum[0];
        }
    }
    bool HeaderValid() {
        if (wal_.size() < kHeaderSize) return false;
        const std::uint32_t magic = Big(0);
        if ((magic & ~1u) != 0x377f0682u || Big(4) != kWalVersion) return false;
        bigEndian_ = magic & 1u;
        pageSize_ = Big(8);
        if (pageSize_ < 512 || pageSize_ > 65536 || (pageSize_ & (pageSize_ - 1)) != 0) return false;
        std::uint32_t sum[2] = {0, 0};
        Checksum(0, 24, sum);
        if (sum[0] != Big(24) || sum[1] != Big(28)) return false;
        headerSum_[0] = sum[0];
        headerSum_[1] = sum[1];
        return true;
    }
    // The frames up to the last commit that SQLite will replay: a frame counts while its salt is the
    // header's and its checksum, which runs on from the frame before, holds.
    std::uint32_t CommittedFrames() const {
        std::uint32_t sum[2] = {headerSum_[0], headerSum_[1]};
        std::uint32_t frames = 0, committed = 0;
        for (std::size_t at = kHeaderSize; at + kFrameHeaderSize + pageSize_ <= wal_.size();
             at += kFrameHeaderSize + pageSize_) {
            if (Big(at) == 0 || wal_.compare(at + 8, 8, wal_, 16, 8) != 0) break;
            Checksum(at, 8, sum);
            Checksum(at + kFrameHeaderSize, pageSize_, sum);
            if (sum[0] != Big(at + 16) || sum[1] != Big(at + 20)) break;
            ++frames;
            if (Big(at + 4) != 0) committed = frames;
        }
        return committed;
    }
    // The committed frames the wal-index lists for this WAL, when it holds a consistent header for it
    // (both copies alike, the same salt); nullopt when it says nothing about it.
    std::optional<std::uint32_t> IndexedFrames(const std::string& shm) const {
        if (shm.size() < 2 * kIndexHeaderSize ||
            shm.compare(0, kIndexHeaderSize, shm, kIndexHeaderSize, kIndexHeaderSize) != 0)
            return std::nullopt;
        std::uint32_t version, mxFrame;
        std::memcpy(&version, shm.data(), 4);
        std::memcpy(&mxFrame, shm.data() + 16, 4);
        const bool initialised = shm[12] != 0;
        if (version != kWalVersion || !initialised || shm.compare(32, 8, wal_, 16, 8) != 0)
            return std::nullopt;
        return mxFrame;
    }

    const std::string& wal_;
    bool bigEndian_ = true;
    std::uint32_t pageSize_ = 0;
    std::uint32_t headerSum_[2] = {0, 0};
};

fs::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

}  // namespace

bool Store::Value::operator==(const Value& other) const {
    if (isFloat != other.isFloat) return false;
    // Bitwise, so that a NaN counts as unchanged and -0.0 as a change.
    return isFloat ? BitCast<uint32_t>(f) == BitCast<uint32_t>(other.f) : i == other.i;
}

Store::Store(fs::path file, ErrorSink logError) : file_(std::move(file)), logError_(std::move(logError)) {}

Store::~Store() { Close(); }

std::unique_ptr<Store> Store::Open(const fs::path& file, ErrorSink logError) {
    std::unique_ptr<Store> store(new Store(file, std::move(logError)));
    const std::string name = file.string();
    const char* inMemory = "running in memory, nothing will be saved";

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    std::string message;
    int rc = store->TryOpen(message);
    if (rc == SQLITE_OK) return store;
    if (IsTransient(rc)) {
        store->Error(fmt::format("Store file \"{}\" cannot be opened now ({}); {}", name, message, inMemory));
        return store;
    }
    if (Exists(file)) {
        fs::path aside;
        std::string moveMessage;
        if (!MoveAside(file, aside, moveMessage)) {
            store->Error(fmt::format(
                "Store file \"{}\" is corrupt or unreadable ({}) and cannot be moved aside ({}); {}", name,
                message, moveMessage, inMemory));
            return store;
        }
        store->Error(
            fmt::format("Store file \"{}\" is corrupt or unreadable ({}); moved it to \"{}\" and started "
                        "from the defaults",
                        name, message, aside.string()));
        rc = store->TryOpen(message);
        if (rc == SQLITE_OK) return store;
    }
    store->Error(fmt::format("Store file \"{}\" cannot be created ({}); {}", name, message, inMemory));
    return store;
}

int Store::TryOpen(std::string& message) {
    // Garbage is recognised before SQLite touches the file, so the bytes (and a WAL beside them) go aside as
    // found.
    if (int rc = CheckHeader(file_, message); rc != SQLITE_OK) return rc;
    if (int rc = WalCheck::Run(file_, message); rc != SQLITE_OK) return rc;

    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        Close();
        cache_.clear();
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // Reading first: a damaged file or a foreign table is found before anything is written to it.
    std::string check;
    if ((rc = RunToEnd(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        Close();
        message = fmt::format("integrity check: {}", check);
        return SQLITE_CORRUPT;
    }
    std::string tables;
    if ((rc = RunToEnd(db_, kHasTable, &tables)) != SQLITE_OK) return fail(rc);
    const bool hasTable = tables != "0";
    if (hasTable) {
        if ((rc = PrepareUpsert()) != SQLITE_OK) return fail(rc);
        if ((rc = LoadAll()) != SQLITE_OK) return fail(rc);
    }

    // synchronous=NORMAL in WAL: a commit is in the operating system's hands before the set returns, which
    // survives the process being killed at any moment.
    std::string journalMode;
#ifdef __EMSCRIPTEN__
    // The browser's file system has no shared memory for WAL: the rollback journal is its way, and the
    // page keeps the folder in IndexedDB after each set.
    journalMode = "wal";
#else
    if ((rc = RunToEnd(db_, "PRAGMA journal_mode = WAL", &journalMode)) != SQLITE_OK) return fail(rc);
#endif
    // Without WAL (a file system with no shared memory) a commit still reaches the operating system before
    // the set returns, so the store goes on; it is only slower.
    if (journalMode != "wal")
        Error(fmt::format("Store file \"{}\" cannot use WAL (journal mode {}); sets will be slower",
                          file_.string(), journalMode));
    if ((rc = RunToEnd(db_, "PRAGMA synchronous = NORMAL", nullptr)) != SQLITE_OK) return fail(rc);
    if (!hasTable) {
        if ((rc = RunToEnd(db_, kSchema, nullptr)) != SQLITE_OK) return fail(rc);
        if ((rc = PrepareUpsert()) != SQLITE_OK) return fail(rc);
    }
    return SQLITE_OK;
}

int Store::PrepareUpsert() {
    return sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
}

int Store::LoadAll() {
    sqlite3_stmt* load = nullptr;
    int rc = sqlite3_prepare_v2(db_, kLoadAll, -1, &load, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(load, 0));
        std::string keyText(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(load, 0)));
        Value value;
        switch (sqlite3_column_type(load, 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 stored = sqlite3_column_int64(load, 1);
                // Nothing of ours writes a wider integer; such a row is not one of our values.
                if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())
                    continue;
                value.i = static_cast<int>(stored);
                break;
            }
            case SQLITE_FLOAT:
                value.isFloat = true;
                value.f = static_cast<float>(sqlite3_column_double(load, 1));
                break;
            case SQLITE_NULL:
                value.isFloat = true;
                value.f = std::numeric_limits<float>::quiet_NaN();
                break;
            default:
                continue;  // text or blob: not a value this store writes
        }
        cache_.insert_or_assign(std::move(keyText), value);
    }
    sqlite3_finalize(load);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Store::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Store::SetInt(std::string_view key, int value) { Set(key, Value{.isFloat = false, .i = value}); }

void Store::SetFloat(std::string_view key, float value) { Set(key, Value{.isFloat = true, .f = value}); }

int Store::GetInt(std::string_view key) const {
    auto it = cache_.find(key);
    return it != cache_.end() && !it->second.isFloat ? it->second.i : 0;
}

float Store::GetFloat(std::string_view key) const {
    auto it = cache_.find(key);
    return it != cache_.end() && it->second.isFloat ? it->second.f : 0.0f;
}

void Store::Set(std::string_view key, Value value) {
    auto it = cache_.find(key);
    if (it != cache_.end() && it->second == value && !unsaved_.contains(key)) return;
    if (it == cache_.end())
        cache_.emplace(std::string(key), value);
    else
        it->second = value;
    if (!db_) return;

    std::string message;
    if (!Write(key, value, message)) {
        unsaved_.emplace(key);
        Error(fmt::format("Store file \"{}\": could not save \"{}\" ({}); the value is kept in memory",
                          file_.string(), key, message));
        return;
    }
    if (auto pending = unsaved_.find(key); pending != unsaved_.end()) unsaved_.erase(pending);
    // The file takes writes again: save what earlier failures left in memory only.
    for (auto pending = unsaved_.begin(); pending != unsaved_.end();) {
        if (Write(*pending, cache_.find(*pending)->second, message))
            pending = unsaved_.erase(pending);
        else
            ++pending;
    }
}

bool Store::Write(std::string_view key, const Value& value, std::string& message) {
    // An empty view may carry no pointer, which SQLite would bind as NULL rather than as an empty key.
    sqlite3_bind_text(upsert_, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!value.isFloat)
        sqlite3_bind_int(upsert_, 2, value.i);
    else if (std::isnan(value.f))
        sqlite3_bind_null(upsert_, 2);
    else
        sqlite3_bind_double(upsert_, 2, static_cast<double>(value.f));
    int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) message = sqlite3_errmsg(db_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc == SQLITE_DONE;
}

void Store::Error(const std::string& line) const {
    if (logError_) logError_(line);
}

fs::path Store::DefaultDataDir() {
    fs::path base;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = HomeDir() / ".local" / "share";
    fs::path dir = base / "railhop";
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows up when the store file is opened there
    return dir;
}

fs::path Store::FileIn(const fs::path& dataDir) { return dataDir / "store.sqlite"; }

}  // namespace rh
