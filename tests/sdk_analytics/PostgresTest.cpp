// The collector on PostgreSQL: the same storing and report as on SQLite, and several collector
// processes sharing one database, one of them killed mid-run, with every event stored exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"
#include "tests/sdk_analytics/TestPostgres.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/FunnelReport.h"

namespace rh::collector {
namespace {

using sdk::testing::FakeHost;
using sdk::testing::TempDir;
using sdk::testing::TestPostgres;

// Written to the key file the collector processes read and put into each game's settings, so both
// sides hold the same key.
const std::string kKey = "postgres-test-key";

// One server for the whole file: starting PostgreSQL takes a second or two.
TestPostgres& Server() {
    // Built on the first call and kept until the process exits, so the first test to ask pays for
    // the start and the later ones share it.
    static TestPostgres server;
    return server;
}

// A railhop-collector process; stopped with SIGTERM at the end unless killed before.
class CollectorProcess {
public:
    // Starts the child with its standard output on a pipe and blocks until it prints its first
    // line, which holds the address it serves on. The caller therefore doesn't need to know the
    // port, and a default of 0 will do.
    CollectorProcess(const std::string& db, const std::filesystem::path& keyFile, int port = 0) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            const std::string portText = std::to_string(port);
            execl(COLLECTOR_PATH, COLLECTOR_PATH, "serve", "--port", portText.c_str(), "--db", db.c_str(),
                  "--key-file", keyFile.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and static destructors
            // copied from the parent, which would otherwise run in the child too, the shared
            // server's among them.
            _exit(127);
        }
        // The parent must give up its writing end: while it is open, a child that dies without
        // printing would never cause end of file, and the fgets below would block forever.
        close(ends[1]);
        output_ = fdopen(ends[0], "r");
        char line[256] = {};
        // When the child ends without printing a line, the address stays empty, which is how the
        // caller notices a failed start.
        if (std::fgets(line, sizeof line, output_)) {
            const std::string text = line;
            const auto at = text.find("http://");
            if (at != std::string::npos) url_ = text.substr(at, text.find_last_not_of('\n') - at + 1);
        }
    }
    ~CollectorProcess() { Kill(SIGTERM); }
    const std::string& Url() const { return url_; }
    // Sends the signal, then waits until the process is gone and reaped, so on return it no longer
    // serves anyone. A second call does nothing, which lets a test kill early and leave the
    // destructor in place.
    void Kill(int signal) {
        // Also covers a failed pipe or fork. With a pid of -1, kill would signal every process the
        // user may signal.
        if (pid_ <= 0) return;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (output_) std::fclose(output_);
        output_ = nullptr;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string url_;
};

// Joins ready-made event objects into one upload body. The texts go in unescaped, so callers pass
// what is already valid inside JSON.
std::string Batch(const std::vector<std::string>& events, const std::string& user = "u1") {
    std::string body = R"({"user":")" + user + R"(","sent_at":2,"events":[)";
    for (std::size_t i = 0; i < events.size(); ++i) body += (i ? "," : "") + events[i];
    return body + "]}";
}
// The fields argument is a list of JSON members without braces, placed after the common ones: id
// "7", session "s1" and ts 130000 give {"id":"7","ts":130000,"session":"s1", then the fields and
// the closing brace.
std::string Event(const std::string& id, const std::string& session, long ts, const std::string& fields) {
    return R"({"id":")" + id + R"(","ts":)" + std::to_string(ts) + R"(,"session":")" + session + R"(",)" +
           fields + "}";
}

class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server().Running()) << Server().Error();
        // Each test starts from empty tables.
        std::string error;
        // Opened before the TRUNCATE because psql fails on a table that does not exist; on a fresh
        // server the tables have to come from this call.
        auto store = CollectorStore::Open(Server().Uri(), error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(
            std::system(
                ("psql -q -d " + Server().Uri() + " -c 'TRUNCATE events, sessions' >/dev/null").c_str()),
            0);
    }
};

// The same batches give the same answers and the same report on either store, texts with NUL included.
TEST_F(Postgres, StoresAndReportsLikeTheEmbeddedStore) {
    TempDir dir;
    std::string error;
    auto sqlite = CollectorStore::Open((dir.Path() / "c.sqlite").string(), error);
    auto postgres = CollectorStore::Open(Server().Uri(), error);
    ASSERT_TRUE(sqlite && postgres) << error;

    // Eight events, of which seven count as accepted and the unknown type "teleport" as invalid.
    // The two "same" ids differ only after the NUL, so a store that cut texts there would take the
    // second for a duplicate.
    const std::string first = Batch({
        Event("1", "s1", 1000,
              R"("type":"custom","name":"Level","params":{"Number":"4","Status":"Started"})"),
        Event("2", "s1", 2000,
              R"("type":"progression","status":"started","environment":"Level","stage":"4")"),
        Event(
            "3", "s1", 61000,
            R"("type":"ad","ad_type":"interstitial","location":"Pause","identifier":"0","provider":"Admob")"),
        Event("4", "s1", 121000,
              R"("type":"custom","name":"Level","params":{"Number":"4","Status":"Completed"})"),
        Event("same\\u0000A", "s2", 5, R"("type":"custom","name":"Tap\u0000One")"),
        Event("same\\u0000B", "s2", 6, R"("type":"custom","name":"Tap\u0000Two")"),
        Event("5", "s2", 7, R"("type":"custom","name":"Admob_OpenApp_Displayed")"),
        Event("6", "s2", 8, R"("type":"teleport")"),
    });
    // Event 4 is already stored, and sending it as another user does not make it new. Event 7
    // comes twice, so its first copy is accepted and the batch gives 1 accepted and 2 duplicates,
    // for 7 + 1 = 8 events in total.
    const std::string again = Batch(
        {
            Event("4", "s1", 121000,
                  R"("type":"custom","name":"Level","params":{"Number":"4","Status":"Completed"})"),
            Event("7", "s1", 130000, R"("type":"custom","name":"Game_Quit")"),
            Event("7", "s1", 130000, R"("type":"custom","name":"Game_Quit")"),  // twice in one batch
        },
        "u2");
    for (CollectorStore* store : {sqlite.get(), postgres.get()}) {
        BatchResult result;
        ASSERT_EQ(store->StoreBatch(first, result, error), StoreStatus::Stored) << error;
        EXPECT_EQ(result.accepted, 7);
        EXPECT_EQ(result.invalid, 1);
        ASSERT_EQ(store->StoreBatch(again, result, error), StoreStatus::Stored) << error;
        EXPECT_EQ(result.accepted, 1);
        EXPECT_EQ(result.duplicates, 2);
        EXPECT_EQ(store->EventCount(), 8);
        // The explicit length keeps the NUL and the x; built from the literal alone, the text
        // would stop after the s.
        ASSERT_TRUE(store->StoreSession("u1", std::string("s\0x", 3), error)) << error;
    }
    FunnelReport fromSqlite, fromPostgres;
    ASSERT_TRUE(FunnelReport::Build((dir.Path() / "c.sqlite").string(), fromSqlite, error)) << error;
    ASSERT_TRUE(FunnelReport::Build(Server().Uri(), fromPostgres, error)) << error;
    EXPECT_EQ(fromPostgres.Text(), fromSqlite.Text());
    EXPECT_EQ(fromPostgres.events, 8);
    // u1 comes from the first batch, and u2 counts through event 7, the only one the second batch
    // added.
    EXPECT_EQ(fromPostgres.players, 2);
    ASSERT_EQ(fromPostgres.others.size(), 3u);
    EXPECT_EQ(fromPostgres.others[1].name, std::string("Tap\0One", 7));
    // Turns the spans into sorted tuples, so the comparison checks their times and ad counts but
    // not the order in which each store returned them.
    auto spans = [](std::vector<SessionSpan> s) {
        std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> out;
        for (const auto& span : s) out.emplace_back(span.firstMs, span.lastMs, span.fullScreenAds);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(spans(fromPostgres.spans), spans(fromSqlite.spans));
}

// Three collectors share the database; games spread over them; one collector is killed mid-run and its
// games carry on through another one. Every event the games recorded is stored exactly once.
TEST_F(Postgres, ThreeCollectorsOneKilledStoreEveryEventExactlyOnce) {
    TempDir dir;
    const auto keyFile = dir.Path() / "key";
    // The temporary stream closes at the end of this statement, so the key is on disk before the
    // first collector starts.
    std::ofstream(keyFile) << kKey << "\n";
    std::filesystem::permissions(keyFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Held by pointer because copying a CollectorProcess would let the destructor of one copy stop
    // the process the other still uses.
    std::vector<std::unique_ptr<CollectorProcess>> collectors;
    for (int i = 0; i < 3; ++i) {
        collectors.push_back(std::make_unique<CollectorProcess>(Server().Uri(), keyFile));
        ASSERT_FALSE(collectors.back()->Url().empty()) << "collector " << i << " did not start";
    }

    constexpr int kGames = 6, kEvents = 400;
    // The members are destroyed in reverse order: the SDK goes before the host it refers to, and
    // the host before the directory it works in. The pointers also keep the host's address stable
    // when a Game is moved.
    struct Game {
        std::unique_ptr<TempDir> dir;
        std::unique_ptr<FakeHost> host;
        std::unique_ptr<sdk::AnalyticsSdk> sdk;
        int collector = 0;
    };
    const auto connect = [&](Game& game, int collector) {
        // The old SDK must end before the new one is built, since both use the same host and
        // directory. Assigning over it would construct the new one first.
        game.sdk.reset();
        game.collector = collector;
        game.sdk = std::make_unique<sdk::AnalyticsSdk>(
            *game.host, sdk::testing::CollectorSettings(collectors[collector]->Url(), kKey));
        game.sdk->Initialize();
        // The answer to Initialize takes effect at a frame, so the condition runs one on each
        // check instead of only pumping.
        ASSERT_TRUE(game.host->PumpUntil([&] {
            game.host->RunFrames(1);
            return game.sdk->IsInitialized();
        }));
    };
    std::vector<Game> games(kGames);
    for (int g = 0; g < kGames; ++g) {
        games[g].dir = std::make_unique<TempDir>();
        games[g].host = std::make_unique<FakeHost>(games[g].dir->Path());
        // Games 0 and 3 start on collector 0, games 1 and 4 on collector 1, games 2 and 5 on
        // collector 2.
        connect(games[g], g % 3);
    }
    for (int i = 0; i < kEvents; ++i) {
        for (int g = 0; g < kGames; ++g) {
            // The number joins game and event, such as "4-17", so no two events of the whole run
            // share their parameters.
            games[g].sdk->CustomEvent(
                "Level", {{"Number", std::to_string(g) + "-" + std::to_string(i)}, {"Status", "Started"}});
        }
        // Gives the uploads time to run while events are still being recorded, so the kill falls
        // into live traffic.
        if (i % 40 == 0) {
            for (auto& game : games) game.host->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (i == kEvents / 2) {
            // Happens in round 200, after every game has recorded that round's event. SIGKILL
            // leaves the collector no chance to finish a batch or answer for it.
            collectors[0]->Kill(SIGKILL);
            // Its games move to the next collector, with what their queues still hold.
            for (auto& game : games) {
                if (game.collector == 0) connect(game, 1);
            }
        }
    }
    for (auto& game : games) {
        ASSERT_TRUE(
            game.host->PumpUntil([&] { return game.sdk->QueuedEvents() == 0; }, std::chrono::seconds(30)));
    }

    std::string error;
    auto store = CollectorStore::OpenForReading(Server().Uri(), error);
    ASSERT_TRUE(store) << error;
    StoreSummary summary;
    ASSERT_TRUE(store->Summarize(summary, error)) << error;
    EXPECT_EQ(summary.events, kGames * kEvents);
    std::set<std::string> numbers;
    // A count of 1 for each group rules out double storing, and 2400 different parameter texts
    // rule out a loss.
    for (const EventGroup& group : summary.groups) {
        EXPECT_EQ(group.count, 1) << group.params;
        numbers.insert(group.params);
    }
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kGames * kEvents));
    // Games 0 and 3 were given a second SDK over the same data, and each still counts as one
    // player.
    EXPECT_EQ(summary.players, kGames);
}

}  // namespace
}  // namespace rh::collector
