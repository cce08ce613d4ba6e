// The collector: signatures, storing once by event id, the remote configuration file and the report.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/WireFormat.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/SdkTestSupport.h"
#include "tools/collector/CollectorServer.h"
#include "tools/collector/CollectorService.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/FunnelReport.h"
#include "tools/collector/RemoteConfigFile.h"

namespace rh::collector {
namespace {

using sdk::testing::TempDir;

// The services under test and the signing calls share this key, so a 401 in these tests comes from
// what a case changes on purpose.
const std::string kKey = "collector-test-key";

std::string Event(const std::string& id, const std::string& fields) {
    return R"({"id":")" + id + R"(","ts":1,"session":"s1",)" + fields + "}";
}
// The signature covers these exact bytes, so the returned text must be signed and sent unchanged.
// Unless a test passes another user, every batch belongs to player u1, and Event() puts every
// event in session s1, which is why the reports count one player and one session.
std::string Batch(const std::vector<std::string>& events, const std::string& user = "u1") {
    std::string body = R"({"user":")" + user + R"(","sent_at":2,"events":[)";
    for (std::size_t i = 0; i < events.size(); ++i) body += (i ? "," : "") + events[i];
    return body + "]}";
}
// The parameters are a complete JSON object as text. When they are empty the member is left out
// altogether rather than sent as an empty object.
std::string Custom(const std::string& id, const std::string& name, const std::string& params = "") {
    return Event(
        id, R"("type":"custom","name":")" + name + "\"" + (params.empty() ? "" : ",\"params\":" + params));
}
// The number goes out as a JSON text, "4" and not 4. A bare number as a parameter makes the event
// invalid, as the mixed batch below shows with e4.
std::string Level(const std::string& id, const std::string& family, const std::string& number,
                  const std::string& status) {
    return Custom(id, family, R"({"Number":")" + number + R"(","Status":")" + status + "\"}");
}
std::string Ad(const std::string& id, const std::string& type, const std::string& location,
               const std::string& provider) {
    return Event(id, R"("type":"ad","ad_type":")" + type + R"(","location":")" + location +
                         R"(","identifier":"0","provider":")" + provider + "\"");
}

// A store, its service and the real HTTP front on loopback.
class RunningCollector : public ::testing::Test {
protected:
    // The order of these members matters. They are built from top to bottom: OpenStore() needs the
    // folder, the service needs the store and the configuration, and the server needs the service.
    // They are destroyed in reverse, so the server goes before what it serves from, and the folder
    // goes last.
    TempDir dir;
    std::vector<std::string> log;
    std::unique_ptr<CollectorStore> store = OpenStore();
    RemoteConfigFile config{dir.Path() / "remote.json",
                            [this](std::string_view line) { log.emplace_back(line); }};
    CollectorService service{*store, config, kKey, [this](std::string_view line) { log.emplace_back(line); }};
    CollectorServer server{service};
    // Port 0 lets the system choose a free port, so test runs side by side don't collide. Start()
    // returns the chosen port, and tests check that it is above 0 before they connect.
    int port = server.Start("127.0.0.1", 0);

    std::unique_ptr<CollectorStore> OpenStore() {
        std::string error;
        auto opened = CollectorStore::Open(dir.Path() / "collector.sqlite", error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    // Without a signature the header is not sent at all, which differs from sending an empty one.
    // The result is false when no answer came, for instance after the 2 s read time-out, so
    // callers must check it before they look at the status.
    httplib::Result Send(const char* path, const std::string& body,
                         const std::optional<std::string>& signature) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(2, 0);
        httplib::Headers headers;
        if (signature) headers.emplace(sdk::wire::kSignatureHeader, *signature);
        return client.Post(path, headers, body, "application/json");
    }
};

TEST_F(RunningCollector, RefusesUnsignedAndBadlySignedRequests) {
    ASSERT_GT(port, 0);
    const std::string batch = Batch({Custom("e1", "Play_Pressed")});
    const std::string tampered = Batch({Custom("e1", "Rateus_Pressed")});
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        std::optional<std::string> signature;
        int status;
    };
    // Each row departs from a good request in one way. The tampered batch keeps the id e1 and
    // changes only the event name, under a signature made for the original text. substr(7) removes
    // "sha256=" and leaves the bare hex digits.
    const Case cases[] = {
        {"unsigned batch", sdk::wire::kEventsPath, batch, std::nullopt, 401},
        {"signed with another key", sdk::wire::kEventsPath, batch, sdk::SignBody("forged", batch), 401},
        {"body changed after signing", sdk::wire::kEventsPath, tampered, sdk::SignBody(kKey, batch), 401},
        {"signature without its prefix", sdk::wire::kEventsPath, batch, sdk::SignBody(kKey, batch).substr(7),
         401},
        {"unsigned init", sdk::wire::kInitPath, R"({"user":"u","session":"s"})", std::nullopt, 401},
        {"unsigned configuration request", sdk::wire::kConfigPath, R"({"user":"u"})", std::nullopt, 401},
    };
    for (const Case& c : cases) {
        const auto answer = Send(c.path, c.body, c.signature);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
    }
    EXPECT_EQ(store->EventCount(), 0);

    // The same batch with its proper signature is taken, which shows that the rows above were
    // refused for their signatures and not for their content.
    const auto good = Send(sdk::wire::kEventsPath, batch, sdk::SignBody(kKey, batch));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(store->EventCount(), 1);
}

// A page served from elsewhere (the browser build) may post signed batches and read the answers.
TEST_F(RunningCollector, AllowsSignedPostsFromAPageOfAnotherOrigin) {
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(2, 0);
    // A browser sends this OPTIONS request by itself before a cross-origin POST with a JSON body
    // or a custom header. It only names the signature header and carries no signature, so the
    // collector has to answer it without asking for one.
    const httplib::Headers preflight{{"Origin", "http://127.0.0.1:8080"},
                                     {"Access-Control-Request-Method", "POST"},
                                     {"Access-Control-Request-Headers", "content-type,x-railhop-signature"}};
    const auto asked = client.Options(sdk::wire::kEventsPath, preflight);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->status, 204);
    EXPECT_EQ(asked->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(asked->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_NE(asked->get_header_value("Access-Control-Allow-Headers").find(sdk::wire::kSignatureHeader),
              std::string::npos);

    // The answers themselves carry the allowance, refusals too, so the page can read why it was refused.
    const std::string batch = Batch({Custom("e1", "Play_Pressed")});
    const auto stored = Send(sdk::wire::kEventsPath, batch, sdk::SignBody(kKey, batch));
    const auto refused = Send(sdk::wire::kEventsPath, batch, std::nullopt);
    ASSERT_TRUE(stored && refused);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(stored->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(store->EventCount(), 1);
}

// The second batch repeats e2, as a client does when it sends again after losing an answer. Of its
// two events e3 is accepted and e2 counted as a duplicate, so 2 + 1 events are stored. A duplicate
// is no error: both requests succeed.
TEST_F(RunningCollector, StoresEachEventOnceByItsId) {
    const std::string first = Batch({Custom("e1", "a"), Custom("e2", "b")});
    const std::string again = Batch({Custom("e2", "b"), Custom("e3", "c")});
    const auto one = Send(sdk::wire::kEventsPath, first, sdk::SignBody(kKey, first));
    const auto two = Send(sdk::wire::kEventsPath, again, sdk::SignBody(kKey, again));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(nlohmann::json::parse(one->body),
              (nlohmann::json{{"accepted", 2}, {"duplicates", 0}, {"invalid", 0}}));
    EXPECT_EQ(nlohmann::json::parse(two->body),
              (nlohmann::json{{"accepted", 1}, {"duplicates", 1}, {"invalid", 0}}));
    EXPECT_EQ(store->EventCount(), 3);
}

TEST_F(RunningCollector, MalformedBatchIsRefusedAndInvalidEventsAreSkipped) {
    // Here the events are a text instead of an array, so there is nothing to go through and the
    // whole request fails with 400. A batch of the right shape is judged event by event instead.
    const std::string notBatch = R"({"events":"none"})";
    const auto refused = Send(sdk::wire::kEventsPath, notBatch, sdk::SignBody(kKey, notBatch));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);

    // Two of the six are accepted, e1 and e5. The four invalid ones are an unknown type, an empty
    // id, a progression without environment and stage, and a parameter that is a number instead of
    // a text. They don't spoil the good ones beside them, and the answer is still 200.
    const std::string mixed =
        Batch({Custom("e1", "ok"), Event("e2", R"("type":"teleport")"),
               Event("", R"("type":"custom","name":"no id")"),
               Event("e3", R"("type":"progression","status":"started")"),
               Custom("e4", "Level", R"({"Number":4})"), Ad("e5", "reward", "Pause", "Admob")});
    const auto answer = Send(sdk::wire::kEventsPath, mixed, sdk::SignBody(kKey, mixed));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer->body),
              (nlohmann::json{{"accepted", 2}, {"duplicates", 0}, {"invalid", 4}}));
}

// JSON texts may carry NUL characters; ids and names that differ only after one stay apart.
TEST(CollectorStore, KeepsTextsWithNulWhole) {
    TempDir dir;
    std::string error;
    auto store = CollectorStore::Open(dir.Path() / "c.sqlite", error);
    ASSERT_TRUE(store) << error;
    const std::string batch =
        Batch({Custom(R"(same\u0000A)", R"(Tap\u0000One)"), Custom(R"(same\u0000B)", R"(Tap\u0000Two)")});
    BatchResult result;
    ASSERT_EQ(store->StoreBatch(batch, result, error), StoreStatus::Stored) << error;
    EXPECT_EQ(result.accepted, 2);
    EXPECT_EQ(result.duplicates, 0);
    EXPECT_EQ(store->EventCount(), 2);

    FunnelReport report;
    ASSERT_TRUE(FunnelReport::Build(dir.Path() / "c.sqlite", report, error)) << error;
    ASSERT_EQ(report.others.size(), 2u);
    // The length is given because a string built from the bare literal would stop at the NUL:
    // "Tap", the NUL and "One" make 7 characters.
    EXPECT_EQ(report.others[0].name, std::string("Tap\0One", 7));
    EXPECT_EQ(report.others[1].name, std::string("Tap\0Two", 7));
}

// The 500-event cap holds for every sender: a bigger signed batch is refused whole with 413, so it never
// holds the store; 500 exactly is taken.
TEST_F(RunningCollector, RefusesBatchesOverTheCapWhole) {
    // Ids start with the batch size, such as "501-0", so no batch repeats the ids of another. The
    // final count of 500 therefore shows that nothing of the two larger batches was stored, not
    // even their first 500 events.
    for (const int size : {500, 501, 20000}) {
        std::vector<std::string> events;
        for (int i = 0; i < size; ++i)
            events.push_back(Custom(std::to_string(size) + "-" + std::to_string(i), "x"));
        const std::string batch = Batch(events);
        const auto answer = Send(sdk::wire::kEventsPath, batch, sdk::SignBody(kKey, batch));
        ASSERT_TRUE(answer) << size;
        EXPECT_EQ(answer->status, size <= 500 ? 200 : 413) << size;
    }
    EXPECT_EQ(store->EventCount(), 500);
}

// A store that cannot write is the collector's fault, not the batch's: 503 and nothing half stored, and the
// same batch is taken whole once the store is free again.
TEST(CollectorService, AnswersAStoreFailureWith503AndStoresNothing) {
    TempDir dir;
    const std::string file = (dir.Path() / "c.sqlite").string();
    std::string error;
    auto store = OpenSqliteStore(file, false, error, 50);
    ASSERT_TRUE(store) << error;
    RemoteConfigFile config{"", [](std::string_view) {}};
    std::vector<std::string> log;
    CollectorService service{*store, config, kKey, [&](std::string_view line) { log.emplace_back(line); }};

    // A second connection plays the part of whatever keeps the database busy. BEGIN IMMEDIATE
    // takes SQLite's write lock at once, without waiting for a first write, so the store can't
    // write until the ROLLBACK.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string batch = Batch({Custom("e1", "a"), Custom("e2", "b")});
    const std::string init = R"({"user":"u1","session":"s1"})";
    EXPECT_EQ(service.Events(batch, sdk::SignBody(kKey, batch)).status, 503);
    EXPECT_EQ(service.Init(init, sdk::SignBody(kKey, init)).status, 503);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Counted before the batch is sent again, since afterwards a half-stored first try could no
    // longer be told from a complete second one.
    EXPECT_EQ(store->EventCount(), 0);

    const Reply again = service.Events(batch, sdk::SignBody(kKey, batch));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(store->EventCount(), 2);
}

// Files that hold players' events or the signing key are their owner's only: the collector's database and
// its journal, the game's queue, and a key made by keygen (which never overwrites one).
TEST(PrivateFiles, DatabasesAndKeysAreReadableByTheirOwnerOnly) {
    TempDir dir;
    // Gives the permission bits alone; the mask drops the file type that st_mode also holds. If
    // stat fails the result is 0, which no check below accepts.
    const auto mode = [](const std::filesystem::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 0777;
    };
    // Under this mask a file created in the usual way would get 0644, so 0600 has to come from the
    // program itself. A stricter mask in the caller's environment could otherwise make the test
    // pass by accident. The mask belongs to the whole process and is inherited by the keygen runs,
    // and it is put back at the end.
    const mode_t saved = ::umask(022);
    {
        std::string error;
        auto store = CollectorStore::Open((dir.Path() / "c.sqlite").string(), error);
        ASSERT_TRUE(store) << error;
        const std::string batch = Batch({Custom("e1", "a")});
        BatchResult result;
        ASSERT_EQ(store->StoreBatch(batch, result, error), StoreStatus::Stored) << error;
        EXPECT_EQ(mode(dir.Path() / "c.sqlite"), 0600u);
        // Must be looked at while the store is open: SQLite normally deletes this journal when the
        // last connection closes.
        EXPECT_EQ(mode(dir.Path() / "c.sqlite-wal"), 0600u);

        sdk::testing::FakeHost host(dir.Path() / "game");
        sdk::AnalyticsSdk game(host, sdk::AnalyticsSettings{});
        game.CustomEvent("Play_Pressed");
        EXPECT_EQ(mode(dir.Path() / "game" / "analytics.sqlite"), 0600u);
    }
    const std::string key = (dir.Path() / "made.key").string();
    const std::string keygen = std::string(COLLECTOR_PATH) + " keygen --key-file " + key + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(keygen.c_str()), 0);
    EXPECT_EQ(mode(key), 0600u);
    std::ifstream made(key);
    std::string text;
    std::getline(made, text);
    EXPECT_EQ(text.size(), 64u);
    // The second run uses the same path and must exit with a failure, because replacing the key
    // would make signatures under the old one worthless.
    EXPECT_NE(std::system(keygen.c_str()), 0) << "an existing key file is left alone";
    ::umask(saved);
}

// A flood of bad requests writes one line per 10 s, with a count of the rest.
TEST(CollectorService, RefusedRequestsAreLoggedAtMostOncePerWindowWithACount) {
    TempDir dir;
    std::string error;
    auto store = CollectorStore::Open((dir.Path() / "c.sqlite").string(), error);
    ASSERT_TRUE(store) << error;
    RemoteConfigFile config{"", [](std::string_view) {}};
    std::vector<std::string> log;
    // The service reads this variable as its clock, so the test moves through the log window
    // without waiting.
    auto now = RefusalLog::Clock::time_point{} + std::chrono::hours(1);
    {
        // Lives in its own block because its end is part of the test: going away, it writes out
        // the count it still holds.
        CollectorService service{*store, config,
                                 kKey,   [&](std::string_view line) { log.emplace_back(line); },
                                 false,  [&] { return now; }};
        // Even rounds send a wrong signature and odd ones none. Round 0 is logged at once and
        // opens the window; the other 999 are only counted. The last is round 999, an odd one, so
        // the summary names "unsigned" as the latest reason.
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(service.Events("{}", i % 2 ? "" : "sha256=00").status, 401);
        EXPECT_EQ(log, (std::vector<std::string>{"batch refused: bad signature"}));

        // Eleven seconds put the next refusal past the 10 s window. It first writes the summary of
        // the old window and then its own line, which makes three lines in all. The configuration
        // request after it falls into the new window and is only counted.
        now += std::chrono::seconds(11);
        EXPECT_EQ(service.Init("{}", "").status, 401);
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1], "999 more requests refused in 10 s, the last: batch refused: unsigned");
        EXPECT_EQ(log[2], "init refused: unsigned");
        EXPECT_EQ(service.Config("{}", "").status, 401);
    }
    ASSERT_EQ(log.size(), 4u) << "what is still counted is written when the service ends";
    EXPECT_EQ(log[3], "1 more request refused in 10 s, the last: configuration request refused: unsigned");
}

// The folder, the path and the log are declared before the configuration, which is built from the
// path and writes to the log.
class ConfigFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.Path() / "remote.json";
    std::vector<std::string> log;
    RemoteConfigFile config{file, [this](std::string_view line) { log.emplace_back(line); }};
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before the next Current() reads it.
    void Write(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
};

TEST_F(ConfigFile, ServesTextsAndFollowsEdits) {
    Write(R"({"interstitialDisplay":"false","openAppDisplay":true,"level":3})");
    // Booleans and numbers are served as texts: true becomes "true" and 3 becomes "3". The keys
    // keep the order of the file, with "level" last, where sorting would put it second.
    EXPECT_EQ(config.Current(), R"({"interstitialDisplay":"false","openAppDisplay":"true","level":"3"})");
    Write(R"({"interstitialDisplay":"true"})");
    EXPECT_EQ(config.Current(), R"({"interstitialDisplay":"true"})");
    EXPECT_TRUE(log.empty());
}

TEST_F(ConfigFile, BrokenEditKeepsTheLastGoodOneAndIsReportedOnce) {
    Write(R"({"interstitialDisplay":"false"})");
    ASSERT_EQ(config.Current(), R"({"interstitialDisplay":"false"})");
    // In turn: JSON that breaks off, an array in place of the object, a null value and a nested
    // array. The last two are valid JSON but hold a value that is not served as a text, and this
    // rejects the file as a whole.
    for (const char* broken : {R"({"interstitialDisplay":)", R"(["a"])", R"({"a":null})", R"({"a":[1]})"}) {
        log.clear();
        Write(broken);
        EXPECT_EQ(config.Current(), R"({"interstitialDisplay":"false"})") << broken;
        // The second read of the same broken text must not log again; the log is cleared for each
        // edit, so one line per edit is expected and not one per read.
        EXPECT_EQ(config.Current(), R"({"interstitialDisplay":"false"})") << broken;
        EXPECT_EQ(log.size(), 1u) << broken;
    }
}

// Nothing has written the file and there is no earlier good configuration to keep, so an empty
// object is the answer.
TEST_F(ConfigFile, MissingFileServesAnEmptyConfiguration) { EXPECT_EQ(config.Current(), "{}"); }

TEST(FunnelReport, GroupsTheGamesEvents) {
    TempDir dir;
    std::string error;
    auto store = CollectorStore::Open(dir.Path() / "c.sqlite", error);
    ASSERT_TRUE(store) << error;
    BatchResult result;
    // All 18 events have different ids, so all are accepted. Level 4 gets its progression start
    // besides the custom events, one restart with an additional parameter, and ads that share a
    // place or differ in it, to show what is grouped together and what is kept apart.
    const std::string batch = Batch({
        Level("1", "Level", "4", "Started"),
        Event("2", R"("type":"progression","status":"started","environment":"Level","stage":"4")"),
        Level("3", "Level", "4", "Failed"),
        Level("4", "Level", "4", "Restarted"),
        Custom("4b", "Level", R"({"Character":"4","Number":"4","Status":"Restarted"})"),
        Level("5", "Level", "4", "Started"),
        Level("6", "Level", "4", "Completed"),
        Level("7", "Level", "10", "Started"),
        Level("8", "Level", "0", "Started"),
        Custom("9", "Scene", R"({"Mode":"Hard","Number":"2","Status":"Started"})"),
        Ad("10", "interstitial", "Level Complete", "Admob"),
        Ad("11", "interstitial", "Level Complete", "Admob"),
        Ad("12", "interstitial", "Pause", "Orvel"),
        Ad("13", "reward", "Level Failed", "Admob"),
        Custom("14", "Admob_OpenApp_Displayed"),
        Custom("15", "Play_Pressed"),
        Custom("16", "Play_Pressed"),
        Custom("17", "Game_Quit"),
    });
    ASSERT_EQ(store->StoreBatch(batch, result, error), StoreStatus::Stored) << error;
    ASSERT_EQ(result.accepted, 18);

    FunnelReport report;
    ASSERT_TRUE(FunnelReport::Build(dir.Path() / "c.sqlite", report, error)) << error;
    EXPECT_EQ(report.events, 18);
    EXPECT_EQ(report.players, 1);
    ASSERT_EQ(report.levels.size(), 4u);
    const auto& four = report.levels[1];
    EXPECT_EQ(four.number, "4");
    // Started is 2, from events 1 and 5: the progression start, event 2, is not added, or it would
    // be 3. Completed is event 6 and failed is event 3. Restarted is 2 because 4b joins event 4 in
    // the same row despite its additional parameter.
    EXPECT_EQ((std::vector<std::int64_t>{four.started, four.completed, four.failed, four.restarted}),
              (std::vector<std::int64_t>{2, 1, 1, 2}));
    EXPECT_EQ(report.levels[0].number, "0");
    // Compared as texts, "10" would come before "4".
    EXPECT_EQ(report.levels[2].number, "10") << "numbers in numeric order";
    EXPECT_EQ(report.levels[3].family, "Scene");
    EXPECT_EQ(report.levels[3].mode, "Hard");

    ASSERT_EQ(report.ads.size(), 4u);
    EXPECT_EQ(report.ads[0].kind, "interstitial");
    EXPECT_EQ(report.ads[0].location, "Level Complete");
    EXPECT_EQ(report.ads[0].shown, 2);
    // Event 14 was sent as a custom event, yet it is listed among the ads, with its provider, and
    // not among the other events.
    EXPECT_EQ(report.ads[2].kind, "open app");
    EXPECT_EQ(report.ads[2].provider, "Admob");
    EXPECT_EQ(report.ads[3].kind, "reward");

    // Level events, progressions and ads are left out here, so what remains is Play_Pressed, seen
    // twice, and Game_Quit.
    ASSERT_EQ(report.others.size(), 2u);
    EXPECT_EQ(report.others[0].name, "Play_Pressed");
    EXPECT_EQ(report.others[0].count, 2);

    const std::string text = report.Text();
    EXPECT_NE(text.find("Railhop funnel: 18 events from 1 players in 1 sessions"), std::string::npos) << text;
    // The dash stands for a level without a mode. The column is there because the Scene row has
    // one.
    EXPECT_NE(text.find("Level  -         4        2          1       1          2"), std::string::npos)
        << text;
    EXPECT_NE(text.find("interstitial  Level Complete  Admob         2"), std::string::npos) << text;
}

// The executable, end to end: serve, take a game's events, stop on SIGTERM, report.
TEST(CollectorProgram, ServesAGameAndReportsItsFunnel) {
    TempDir dir;
    const auto keyFile = dir.Path() / "key";
    // The file ends in a newline while the game below signs with the bare key, so the exchange
    // works only if the program leaves the line end out of the key.
    std::ofstream(keyFile) << kKey << "\n";
    std::ofstream(dir.Path() / "remote.json") << R"({"interstitialDisplay":"false"})";
    const auto db = dir.Path() / "collector.sqlite";

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        // Standard output is now a copy of the write end, so the child no longer needs either
        // original descriptor.
        close(pipeEnds[1]);
        execl(COLLECTOR_PATH, COLLECTOR_PATH, "serve", "--port", "0", "--db", db.c_str(), "--key-file",
              keyFile.c_str(), "--config", (dir.Path() / "remote.json").c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the buffers it copied from the test process.
        _exit(127);
    }
    // While the parent held a write end open, the pipe would never report its end, and fgets below
    // would hang if the collector died early.
    close(pipeEnds[1]);
    FILE* output = fdopen(pipeEnds[0], "r");
    char line[256] = {};
    // Waits for the collector's first line, which also tells that it accepts connections. With
    // port 0 this line is the only place where the test learns the port.
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    const std::string listening = line;
    ASSERT_NE(listening.find("listening on http://127.0.0.1:"), std::string::npos) << listening;
    const std::string url = listening.substr(
        listening.find("http://"), listening.find_last_not_of("\n") - listening.find("http://") + 1);
    {
        sdk::testing::TempDir gameDir;
        sdk::testing::FakeHost host(gameDir.Path());
        sdk::AnalyticsSdk game(host, sdk::testing::CollectorSettings(url, kKey));
        game.Initialize();
        // Initialization is complete only after a frame has run, so this comes before the check.
        host.RunFrames(1);
        ASSERT_TRUE(game.IsInitialized());
        game.ProgressionEvent(sdk::ProgressionStatus::Started, "Level", "3");
        game.CustomEvent("Level", {{"Number", "3"}, {"Status", "Started"}});
        game.AdEvent(sdk::AdType::Interstitial, "Level Selection", "0", "Orvel");
        game.CustomEvent("Game_Quit");
        game.UpdateRemoteConfig([] {});
        host.RunFrames(1);
        // The fallback is "true", so "false" can only have come from remote.json by way of the
        // running collector.
        EXPECT_EQ(game.GetRemoteValue("interstitialDisplay", "true"), "false");
        // The queue must be empty before the collector is stopped, or it could end with fewer than
        // the four events expected below. The block then closes the game while the collector is
        // still up.
        ASSERT_TRUE(host.PumpUntil([&] { return game.QueuedEvents() == 0; }));
    }
    kill(pid, SIGTERM);
    // Read from the same pipe as the first line, so this also shows that nothing else was printed
    // to standard output in between.
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    EXPECT_STREQ(line, "railhop-collector: stopped, 4 events stored\n");
    std::fclose(output);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checks that the signal led to an orderly exit with status 0; a process killed by SIGTERM
    // would not count as WIFEXITED. waitpid also clears away the finished child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A new process reads the database after the server has ended, so the figures come from what
    // was really kept on disk.
    const std::string command = std::string(COLLECTOR_PATH) + " report --db " + db.string();
    FILE* report = popen(command.c_str(), "r");
    ASSERT_NE(report, nullptr);
    std::string text;
    while (std::fgets(line, sizeof line, report)) text += line;
    EXPECT_EQ(pclose(report), 0);
    // The level was started once although the game sent both a progression and a custom event for
    // it. No level here has a mode, so that column is absent, unlike in the report with the Scene
    // row.
    EXPECT_EQ(text,
              "Railhop funnel: 4 events from 1 players in 1 sessions\n"
              "\n"
              "Levels\n"
              "  event  level  started  completed  failed  restarted\n"
              "  Level      3        1          0       0          0\n"
              "\n"
              "Ads shown\n"
              "  kind          location         provider  shown\n"
              "  interstitial  Level Selection  Orvel         1\n"
              "\n"
              "Other events\n"
              "  event      count\n"
              "  Game_Quit      1\n");
}

}  // namespace
}  // namespace rh::collector
