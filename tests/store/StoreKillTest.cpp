// Kills a writing process at random moments, many times over, and checks after each kill that the file is
// sound and holds every set the writer reported as returned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Store.h"
#include "tests/store/TempDir.h"

extern char** environ;

namespace rh {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One run of the writer helper, its stdout on a pipe. Killed and reaped at the latest when it goes away.
class Writer {
public:
    Writer(const fs::path& storeFile, const fs::path& errorLog) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2 failed";
            return;
        }
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string program = RH_STORE_KILL_WRITER;
        std::string file = storeFile.string();
        char* argv[] = {program.data(), file.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);  // the pipe reaches its end once the writer is gone
    }
    ~Writer() {
        Kill();
        if (readEnd_ >= 0) close(readEnd_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        killedBySignal_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        pid_ = -1;
    }
    bool KilledBySignal() const { return killedBySignal_; }

    // Reads reports until the deadline, the end of the pipe, or (with untilFirst) the first report.
    void Read(Clock::time_point deadline, bool untilFirst = false) {
        while (readEnd_ >= 0 && !(untilFirst && reports_ > 0)) {
            auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left < 0) return;
            pollfd p{readEnd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buffer[4096];
            ssize_t n = read(readEnd_, buffer, sizeof buffer);
            if (n <= 0) {
                close(readEnd_);
                readEnd_ = -1;
                return;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\n') {
                    partial_ += buffer[i];
                    continue;
                }
                lastReported_ = std::stoi(partial_);
                partial_.clear();
                ++reports_;
            }
        }
    }
    // Everything still in the pipe after the kill was reported before it.
    void ReadToEnd() { Read(Clock::now() + std::chrono::seconds(5)); }

    int LastReported() const { return lastReported_; }
    int Reports() const { return reports_; }
    bool PipeClosed() const { return readEnd_ < 0; }

private:
    pid_t pid_ = -1;
    int readEnd_ = -1;
    std::string partial_;
    int lastReported_ = 0;
    int reports_ = 0;
    bool killedBySignal_ = false;
};

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
            result = sqlite3_errmsg(db);
        else if (sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// The writer's step n sets "k<n % 10>" to n (int when n is odd, float when even), then "counter" to n.
void ExpectStepsUpTo(const Store& store, int counter) {
    for (int j = 0; j < 10; ++j) {
        int last =
            counter - ((counter % 10 - j + 10) % 10);  // the newest step <= counter that wrote this key
        if (last < 1) continue;
        std::string key = "k" + std::to_string(j);
        int asInt = store.GetInt(key);
        float asFloat = store.GetFloat(key);
        int value = asInt != 0 ? asInt : static_cast<int>(asFloat);
        // The step after the counter may have set its key before the kill came.
        EXPECT_TRUE(value == last || (value == last + 10 && value == counter + 1))
            << key << " holds " << value << ", expected step " << last;
        EXPECT_EQ(asInt != 0, value % 2 == 1) << key << " has the type of step " << value;
    }
}

TEST(StoreKill, EveryReturnedSetSurvivesAKillAtAnyMoment) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "store.sqlite";
    const fs::path errorLog = dir.Path() / "writer-errors.log";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    constexpr int kRounds = 40;
    int counter = 0;  // what the store held after the previous kill
    int roundsWithReports = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto start = Clock::now();
        Writer writer(file, errorLog);
        if (round % 4 == 0) {
            // Anywhere from start-up (opening, recovering the last kill's WAL) into the first sets.
            writer.Read(start + milliseconds(std::uniform_int_distribution(0, 8)(random)));
        } else {
            writer.Read(start + std::chrono::seconds(5), /*untilFirst=*/true);
            ASSERT_GT(writer.Reports(), 0) << "the writer never got going";
            writer.Read(Clock::now() +
                        std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random)));
        }
        ASSERT_FALSE(writer.PipeClosed()) << "the writer stopped before it was killed";
        writer.Kill();
        ASSERT_TRUE(writer.KilledBySignal());
        writer.ReadToEnd();
        if (writer.Reports() > 0) ++roundsWithReports;

        if (fs::exists(file))
            ASSERT_EQ(IntegrityCheck(file), "ok");
        else
            ASSERT_EQ(writer.Reports(), 0) << "sets returned before the file existed";  // killed very early
        std::vector<std::string> errors;
        auto store = Store::Open(file, [&](const std::string& line) { errors.push_back(line); });
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(store->IsPersistent());
        const int floor = std::max(counter, writer.LastReported());
        const int stored = store->GetInt("counter");
        // Every reported step is there; at most the one step in flight at the kill may be there too.
        ASSERT_GE(stored, floor) << "a set that returned was lost";
        ASSERT_LE(stored, floor + 1);
        ExpectStepsUpTo(*store, stored);
        counter = stored;
    }
    EXPECT_GE(roundsWithReports, kRounds / 2) << "too few kills came while the writer was writing";
    std::ifstream log(errorLog);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}), "") << "the writer logged errors";
}

}  // namespace
}  // namespace rh
