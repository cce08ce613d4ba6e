/*
 * Checks the store both through its own getters and through the bytes it leaves on disk: values
 * survive a reopen, broken files are moved aside, a WAL left by a kill is replayed, and a store
 * without a usable file works in memory. The tests share one pattern: prepare or damage the files
 * while no store is open, call Open(), then look at the values and at the list of error lines.
 * Closing a store before reopening it matters, since only then does the next one have to take its
 * values from the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Store.h"
#include "tests/store/TempDir.h"

namespace rh {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content of an existing file; the parent folder must already exist.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets its own folder and its own error list. All stores a test opens through Open()
// report into that one list, so counts add up across reopens until a test clears it. The callback
// holds a pointer to the fixture, so a store must not outlive the test.
class StoreTest : public ::testing::Test {
protected:
    // Nothing here creates the "data" folder: Open() has to, and a test that plants a file before
    // the first open makes the folder itself.
    fs::path File() const { return dir.Path() / "data" / "store.sqlite"; }

    std::unique_ptr<Store> Open() {
        return Store::Open(File(), [this](const std::string& line) { errors.push_back(line); });
    }

    // Fills the file with enough keys to span many pages, then closes it, so damage can hit data pages.
    void WriteManyKeys() {
        auto store = Open();
        // Values start at 1, so none of these keys holds 0, which is also what a missing key reads
        // as.
        for (int i = 0; i < 400; ++i)
            store->SetInt("progress-key-with-a-long-name-" + std::to_string(i), i + 1);
        ASSERT_TRUE(errors.empty());
    }

    TempDir dir;
    std::vector<std::string> errors;
};

TEST_F(StoreTest, FreshInstallServesTheStoreDefaults) {
    auto store = Open();
    for (const char* key :
         {"LevelNo", "LevelOpenCount", "DemoPlayed", "Coins", "Vibration", "Sound", "Music"})
        EXPECT_EQ(store->GetInt(key), 0) << key;
    EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(fs::exists(File())) << "the folder and the file are created on first open";
    EXPECT_TRUE(errors.empty());
}

struct IntCase {
    const char* key;
    int value;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const IntCase& c, std::ostream* os) { *os << c.key << " = " << c.value; }

class StoreIntRoundTrip : public StoreTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(StoreIntRoundTrip, SeenAtOnceAndAfterReopen) {
    const IntCase& c = GetParam();
    {
        // The inner scope closes this store, so the second one below reads the value from the file
        // and not from shared memory.
        auto store = Open();
        store->SetInt(c.key, c.value);
        EXPECT_EQ(store->GetInt(c.key), c.value);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt(c.key), c.value);
    EXPECT_TRUE(errors.empty());
}

// The last key would break an SQL statement built by pasting the key into its text; it comes back
// intact only when it is handled as data. The empty key is a key like the others, and the two
// limits show that the full int range is kept.
INSTANTIATE_TEST_SUITE_P(Values, StoreIntRoundTrip,
                         ::testing::Values(IntCase{"LevelNo", 3}, IntCase{"Coins", 300}, IntCase{"Sound", -1},
                                           IntCase{"Min", std::numeric_limits<int>::min()},
                                           IntCase{"Max", std::numeric_limits<int>::max()}, IntCase{"", 7},
                                           IntCase{"Ünïcødé key ✓", 42},
                                           IntCase{"key with 'quotes'; DROP TABLE prefs; --", 5}));

struct FloatCase {
    const char* name;
    float value;
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }

class StoreFloatRoundTrip : public StoreTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(StoreFloatRoundTrip, KeepsTheExactBits) {
    const float value = GetParam().value;
    // Bits are compared because == would let a lost sign pass: -0.0f equals 0.0f.
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    {
        auto store = Open();
        store->SetFloat("Volume", value);
        EXPECT_EQ(bits(store->GetFloat("Volume")), bits(value));
    }
    auto store = Open();
    EXPECT_EQ(bits(store->GetFloat("Volume")), bits(value));
    EXPECT_TRUE(errors.empty());
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, StoreFloatRoundTrip,
    ::testing::Values(FloatCase{"Half", 0.5f}, FloatCase{"Volume", 0.8f}, FloatCase{"Negative", -3.25f},
                      FloatCase{"Whole", 2.0f}, FloatCase{"NegativeZero", -0.0f},
                      FloatCase{"Max", std::numeric_limits<float>::max()},
                      FloatCase{"Denormal", std::numeric_limits<float>::denorm_min()},
                      FloatCase{"Infinity", std::numeric_limits<float>::infinity()},
                      FloatCase{"MinusInfinity", -std::numeric_limits<float>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

// NaN stands apart from the cases above: SQLite turns a NaN bound as a double into NULL, and NaN
// never equals itself, so isnan is the check. Only being NaN is required, not the exact bits.
TEST_F(StoreTest, NanFloatSurvivesReopen) {
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the next open.
    Open()->SetFloat("Volume", std::numeric_limits<float>::quiet_NaN());
    auto store = Open();
    EXPECT_TRUE(std::isnan(store->GetFloat("Volume")));
    EXPECT_EQ(store->GetInt("Volume"), 0);
}

TEST_F(StoreTest, AKeyHoldsOneValueOfOneType) {
    {
        auto store = Open();
        store->SetInt("Music", 2);
        store->SetFloat("Music", 0.25f);  // replaces the int
        // The getter of the other type gives its default and does not convert: 0 here, not a
        // rounded 0.25.
        EXPECT_EQ(store->GetInt("Music"), 0);
        EXPECT_EQ(store->GetFloat("Music"), 0.25f);

        store->SetFloat("Volume", 0.8f);
        store->SetInt("Volume", 1);  // replaces the float
        EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
        EXPECT_EQ(store->GetInt("Volume"), 1);
    }
    // The same four reads again, now from the file: the replaced value must be gone there too, not
    // just hidden in memory.
    auto store = Open();
    EXPECT_EQ(store->GetInt("Music"), 0);
    EXPECT_EQ(store->GetFloat("Music"), 0.25f);
    EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
    EXPECT_EQ(store->GetInt("Volume"), 1);
}

TEST_F(StoreTest, KeysAreExactTexts) {
    auto store = Open();
    store->SetInt("Sound", 2);
    store->SetInt("sound", 1);
    // The length 7 counts five letters, the zero byte and the x. A key cut at the zero byte would
    // be "Sound", and the check for 2 below would find 9.
    store->SetInt(std::string_view("Sound\0x", 7), 9);  // the whole view is the key, not a C string
    EXPECT_EQ(store->GetInt("Sound"), 2);
    EXPECT_EQ(store->GetInt("sound"), 1);
    EXPECT_EQ(store->GetInt(std::string_view("Sound\0x", 7)), 9);
    EXPECT_EQ(store->GetInt("Sound "), 0);
}

TEST_F(StoreTest, LastSetWinsAcrossReopens) {
    // The repeated 2 is a set that changes nothing, and the 0 is a set back to the default, which
    // has to replace the stored 2 like any other value.
    for (int value : {1, 2, 2, 0, 13}) {
        auto store = Open();
        store->SetInt("LevelOpenCount", value);
    }
    EXPECT_EQ(Open()->GetInt("LevelOpenCount"), 13);
}

// A set is in the file when it returns, not only in this process's memory: a second connection sees it.
TEST_F(StoreTest, ASetIsCommittedBeforeItReturns) {
    auto store = Open();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(File().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Prepares and finalizes a statement at each call. Finalizing ends the read, so the next call
    // sees the newest commit and not an older snapshot. A missing row gives nullopt, which differs
    // from a stored 0.
    auto readStored = [&](const char* key) -> std::optional<double> {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key = ?", -1, &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        std::optional<double> value;
        if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_double(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    };
    for (int value : {4, 5, 6}) {
        store->SetInt("LevelNo", value);
        EXPECT_EQ(readStored("LevelNo"), value);
    }
    store->SetFloat("Volume", 0.5f);
    // 0.5 is exact both as float and as double, so the stored value can be compared without a
    // tolerance.
    EXPECT_EQ(readStored("Volume"), 0.5);
    sqlite3_close(reader);
}

// How a store file gets broken; each leaves the broken bytes at the path.
struct Damage {
    const char* name;
    // Called with the path of a closed store's file, so no open connection can write over the
    // damage.
    void (*apply)(const fs::path& file);
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// The fixed start value gives the same bytes on every run. The top byte of the state is used
// because the low bits of such a generator repeat after short periods. Another test relies on the
// size of 16384.
void Garbage(const fs::path& file) {
    std::string bytes(16384, '\0');
    uint32_t state = 12345;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    WriteBytes(file, bytes);
}
void TruncatedToHalf(const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }
// SQLite's file header takes 100 bytes, so 60 cut it in the middle.
void TruncatedHeader(const fs::path& file) { fs::resize_file(file, 60); }
void NotADatabase(const fs::path& file) {
    WriteBytes(file, "Sound=2\nMusic=1\nThis is a text file, not a store.\n");
}
// Overwrites bytes 4096 to 16383 at most and leaves the first 4096, header included, as they were.
// A look at the header alone therefore cannot find this damage; WriteManyKeys makes the file long
// enough for it to hit data.
void DataPagesOverwritten(const fs::path& file) {
    std::string bytes = ReadBytes(file);
    for (size_t i = 4096; i < bytes.size() && i < 4096 * 4; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(file, bytes);
}
// A sound SQLite file with a table of the right name but the columns name and data, where the
// store's table has key and value. Only its schema shows that it is not a store.
void ForeignDatabase(const fs::path& file) {
    fs::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

class StoreDamagedFile : public StoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(StoreDamagedFile, IsMovedAsideAndTheDefaultsAreServed) {
    WriteManyKeys();
    GetParam().apply(File());
    // Taken after the damage and before the open, which moves the file away.
    const std::string damaged = ReadBytes(File());
    const fs::path aside = dir.Path() / "data" / "store.sqlite.corrupt-1";

    auto store = Open();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];
    // This key held 2 before the damage, so 0 shows that nothing of the old file is served.
    EXPECT_EQ(store->GetInt("progress-key-with-a-long-name-1"), 0);
    EXPECT_EQ(store->GetFloat("Volume"), 0.0f);
    ASSERT_TRUE(fs::exists(aside));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files' bytes.
    EXPECT_TRUE(ReadBytes(aside) == damaged) << "the aside file keeps the player's bytes untouched";

    // The fresh file works as any other.
    store->SetInt("LevelNo", 2);
    // Closes the fresh store before the reopen; the list is then cleared because it still holds
    // the line about the damaged file.
    store.reset();
    errors.clear();
    EXPECT_EQ(Open()->GetInt("LevelNo"), 2);
    EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoreDamagedFile,
                         ::testing::Values(Damage{"Garbage", Garbage},
                                           Damage{"TruncatedToHalf", TruncatedToHalf},
                                           Damage{"TruncatedHeader", TruncatedHeader},
                                           Damage{"NotADatabase", NotADatabase},
                                           Damage{"DataPagesOverwritten", DataPagesOverwritten},
                                           Damage{"ForeignDatabase", ForeignDatabase}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, EachCorruptFileGetsItsOwnAsideName) {
    fs::create_directories(File().parent_path());
    NotADatabase(File());
    // The store is closed again at once. It has moved the text file aside and left a fresh file,
    // which the next line overwrites with garbage.
    Open();
    Garbage(File());
    Open();
    ASSERT_EQ(errors.size(), 2u);
    // The first aside file must still hold the text: the second open has to take the next free
    // number, not replace it.
    EXPECT_EQ(ReadBytes(File().string() + ".corrupt-1").substr(0, 7), "Sound=2");
    EXPECT_EQ(ReadBytes(File().string() + ".corrupt-2").size(), 16384u);
}

// A WAL left beside a broken file belongs to it: replayed into the fresh file it would bring the damage back.
TEST_F(StoreTest, TheWalOfACorruptFileGoesAsideWithIt) {
    fs::create_directories(File().parent_path());
    Garbage(File());
    WriteBytes(File().string() + "-wal", "leftover journal");
    auto store = Open();
    ASSERT_EQ(errors.size(), 1u);
    // The suffix goes after the aside name, so the moved database and its WAL still match the way
    // SQLite pairs them: file name plus "-wal".
    EXPECT_EQ(ReadBytes(File().string() + ".corrupt-1-wal"), "leftover journal");
    EXPECT_TRUE(store->IsPersistent());
}

TEST_F(StoreTest, AFolderInPlaceOfTheFileIsMovedAside) {
    // Makes the store's own path a folder, and one that is not empty.
    fs::create_directories(File() / "inside");
    auto store = Open();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(fs::is_directory(File().string() + ".corrupt-1"));
    store->SetInt("DemoPlayed", 1);
    store.reset();
    EXPECT_EQ(Open()->GetInt("DemoPlayed"), 1);
}

TEST_F(StoreTest, AnUnreadableFileIsMovedAside) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Open()->SetInt("Coins", 300);
    // Renaming needs write permission on the folder, not on the file, so a file with mode 0 can
    // still be moved aside.
    ASSERT_EQ(chmod(File().c_str(), 0), 0);
    auto store = Open();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::exists(File().string() + ".corrupt-1"));
    EXPECT_EQ(store->GetInt("Coins"), 0);
    EXPECT_TRUE(store->IsPersistent());
}

// The files a killed game leaves: the database, its WAL holding the newest sets, and the WAL's index.
// Taken while a store is open; the store is then closed (which folds the WAL in) and the files put back.
class StoreWalTest : public StoreTest {
protected:
    // The first store is closed so that "progress-before" lands in the database file; the 40 later
    // sets stay in the WAL of the second. The copies must be read while that store is open,
    // because closing the last connection folds the WAL in and deletes it. They must be written
    // back only after the close, or it would change them again.
    void LeaveAsKilled() {
        fs::create_directories(File().parent_path());
        auto store = Open();
        store->SetInt("progress-before", 1);
        store.reset();
        store = Open();
        for (int i = 0; i < 40; ++i) store->SetInt("progress-" + std::to_string(i), i + 10);
        for (const char* suffix : {"", "-wal", "-shm"}) saved_[suffix] = ReadBytes(File().string() + suffix);
        store.reset();
        for (const auto& [suffix, bytes] : saved_) WriteBytes(File().string() + suffix, bytes);
        // Each set is its own commit and adds at least one frame. With pages of 4096 bytes, 40
        // frames of 24 + 4096 bytes make 164800, far above the 40960 asked for here.
        ASSERT_GT(saved_["-wal"].size(), 4096u * 10) << "the newest sets are in the WAL";
        ASSERT_TRUE(errors.empty());
    }
    // File bytes by suffix, with the empty suffix for the database itself. Each call of
    // LeaveAsKilled replaces all three, so one test can call it repeatedly.
    std::map<std::string, std::string> saved_;
};

TEST_F(StoreWalTest, AWalLeftByAKillIsReplayedWithEverySet) {
    LeaveAsKilled();
    auto store = Open();
    // errors[0] is evaluated only when the check fails, that is, when the list is not empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(store->GetInt("progress-before"), 1);
    // The last set before the copy: 39 + 10. The key above comes from the database file, this one
    // from the WAL.
    EXPECT_EQ(store->GetInt("progress-39"), 49);
}

// SQLite takes a WAL as ending at the first frame that fails its checks, so by itself it would
// open such files with the later sets missing and report nothing. The store must notice, and each
// case names the reason its error line has to give.
TEST_F(StoreWalTest, DamageThatWouldLoseSetsInSilenceMovesTheFilesAside) {
    const struct {
        const char* what;
        void (*damage)(const fs::path& file);
        const char* reason;
    } cases[] = {
        {"an empty database beside its WAL", [](const fs::path& f) { fs::resize_file(f, 0); },
         "the database is empty beside a WAL"},
        {"a WAL cut in half",
         [](const fs::path& f) {
             // The header and the earlier frames stay valid; the index beside the WAL still lists
             // the frames that were cut off.
             fs::resize_file(f.string() + "-wal", fs::file_size(f.string() + "-wal") / 2);
         },
         "committed frames its index lists"},
        {"a zeroed WAL",
         [](const fs::path& f) {
             // Same length as before, so the size gives nothing away.
             WriteBytes(f.string() + "-wal", std::string(fs::file_size(f.string() + "-wal"), '\0'));
         },
         "the WAL's header is damaged"},
        {"a WAL header of garbage",
         [](const fs::path& f) {
             std::string wal = ReadBytes(f.string() + "-wal");
             // The WAL header is 32 bytes long; the frames after it are left intact.
             for (int i = 0; i < 32; ++i) wal[i] = static_cast<char>(i * 37);
             WriteBytes(f.string() + "-wal", wal);
         },
         "the WAL's header is damaged"},
        {"a WAL frame overwritten",
         [](const fs::path& f) {
             std::string wal = ReadBytes(f.string() + "-wal");
             // A WAL is a 32-byte header followed by frames of a 24-byte header and one page. With
             // pages of 4096 bytes this overwrites the sixth frame, bytes 20632 to 24751. Five
             // good frames remain before it, and since frame checksums build on each other, those
             // after it no longer count either.
             for (size_t i = 32 + 5 * (24 + 4096); i < 32 + 6 * (24 + 4096); ++i)
                 wal[i] = static_cast<char>(0xA5);
             WriteBytes(f.string() + "-wal", wal);
         },
         "committed frames its index lists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Without this the previous case's aside files would still be there, and the name checked
        // below would not end in 1.
        fs::remove_all(File().parent_path(), ec);
        errors.clear();
        LeaveAsKilled();
        c.damage(File());
        const std::string wal = ReadBytes(File().string() + "-wal");
        auto store = Open();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("store.sqlite.corrupt-1"), std::string::npos) << errors[0];
        EXPECT_EQ(ReadBytes(File().string() + ".corrupt-1-wal"), wal) << "the WAL goes aside as found";
        // This key was in the database file and not in the WAL, so 0 shows that the pair was
        // replaced as a whole, not just the WAL dropped.
        EXPECT_EQ(store->GetInt("progress-before"), 0) << "a fresh store";
        store->SetInt("LevelNo", 3);
        store.reset();
        EXPECT_EQ(Open()->GetInt("LevelNo"), 3);
    }
}

// When no file can be made at all, the game still runs: values live in memory for this session.
void ExpectRunsInMemory(Store& store, const fs::path& file, const std::vector<std::string>& errors) {
    EXPECT_FALSE(store.IsPersistent());
    // A failed ASSERT leaves only this helper, not the calling test; it keeps errors[0] below from
    // reading an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_EQ(store.GetInt("LevelNo"), 0);
    store.SetInt("LevelNo", 5);
    store.SetFloat("Volume", 0.5f);
    EXPECT_EQ(store.GetInt("LevelNo"), 5);
    EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
    // The list is the fixture's own, passed by reference, so a line logged by the two sets would
    // be counted here.
    EXPECT_EQ(errors.size(), 1u) << "sets in memory log nothing more";
}

TEST_F(StoreTest, AFolderThatCannotBeMadeRunsInMemory) {
    // A plain file in the folder's place stops root as well, so this test needs no skip, unlike
    // the next one.
    WriteBytes(dir.Path() / "data", "a file where the data folder should be");
    auto store = Open();
    ExpectRunsInMemory(*store, File(), errors);
}

TEST_F(StoreTest, AnUnwritableFolderRunsInMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
    fs::create_directories(File().parent_path());
    // Mode 0555 allows listing and entering the folder but not creating files in it.
    ASSERT_EQ(chmod(File().parent_path().c_str(), 0555), 0);
    auto store = Open();
    ExpectRunsInMemory(*store, File(), errors);
}

// Another process holding the write lock makes a set fail: the game goes on with the value in memory, and the
// next set that goes through saves it too.
TEST_F(StoreTest, AFailedWriteKeepsTheValueAndIsSavedLater) {
    auto store = Open();
    store->SetInt("Coins", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without writing anything, and holds it until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("Coins", 301);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Coins\""), std::string::npos) << errors[0];
    EXPECT_EQ(store->GetInt("Coins"), 301);
    store->SetInt("Coins", 301);  // unchanged in memory, but not yet saved: tried again
    EXPECT_EQ(errors.size(), 2u);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Sets a different key on purpose: the checks after the reopen expect this write to have
    // carried the waiting Coins value into the file too.
    store->SetInt("LevelNo", 4);
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("Coins"), 301);
    EXPECT_EQ(reopened->GetInt("LevelNo"), 4);
    // Still the two lines from the blocked sets: neither the later set nor the reopen logged
    // anything.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(StoreTest, WorksWithoutAnErrorSink) {
    // Opening the file fails here, so there is an error to report and no function to report it to.
    WriteBytes(dir.Path() / "data", "not a folder");
    auto store = Store::Open(File(), nullptr);
    store->SetInt("LevelNo", 1);
    EXPECT_EQ(store->GetInt("LevelNo"), 1);
}

// Restores one environment variable when the test ends.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied, since the pointer from getenv may
    // not survive the change; the name is kept as a pointer, so it must outlive this object, as a
    // literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty old_ means the variable was not set at all, which differs from set to empty
        // text, so it is removed again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(StoreTest, DefaultDataDirFollowsXdgDataHome) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir.Path() / "xdg").c_str());
    // HOME points elsewhere, so a wrong fall back to it would give a different path.
    ScopedEnv home("HOME", (dir.Path() / "home").c_str());
    EXPECT_EQ(Store::DefaultDataDir(), dir.Path() / "xdg" / "railhop");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "xdg" / "railhop"));
}

TEST_F(StoreTest, DefaultDataDirFallsBackToHome) {
    ScopedEnv home("HOME", (dir.Path() / "home").c_str());
    // Unset, empty and relative values all count as no setting. The cast gives the braced list a
    // single element type, which a bare nullptr beside string literals would not.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        EXPECT_EQ(Store::DefaultDataDir(), dir.Path() / "home" / ".local" / "share" / "railhop")
            << (xdgValue ? xdgValue : "unset");
    }
    EXPECT_TRUE(fs::is_directory(dir.Path() / "home" / ".local" / "share" / "railhop"));
}

}  // namespace
}  // namespace rh
