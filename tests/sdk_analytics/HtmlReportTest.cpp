// The operator's page, opened in headless Chromium as an operator's browser would: its script draws the
// figures of the store and the switches of the configuration file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/sdk_analytics/FakeHost.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/HtmlReport.h"

namespace rh::collector {
namespace {

using sdk::testing::TempDir;

// Builds one event object as text. The fields go in unescaped after a comma, so they must be one
// or more ready-made JSON members, and the other strings must need no escaping.
std::string Event(const std::string& id, const std::string& session, long ts, const std::string& fields) {
    return R"({"id":")" + id + R"(","ts":)" + std::to_string(ts) + R"(,"session":")" + session + R"(",)" +
           fields + "}";
}
std::string Level(const std::string& id, const std::string& session, long ts, const std::string& number,
                  const std::string& status) {
    return Event(id, session, ts,
                 R"("type":"custom","name":"Level","params":{"Number":")" + number + R"(","Status":")" +
                     status + R"("})");
}
std::string Interstitial(const std::string& id, const std::string& session, long ts) {
    return Event(
        id, session, ts,
        R"("type":"ad","ad_type":"interstitial","location":"Level Complete","identifier":"0","provider":"Admob")");
}

// Runs a shell command and returns its standard output, or an empty string if the pipe can't be
// opened. The exit status is dropped, so callers judge success by the text.
std::string Output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    return out;
}

TEST(MeasureAdPacing, RatesPerMinuteOverSessionsOfAMinuteOrMore) {
    // The rates are 3 ads in 2 minutes = 1.5, 1 in 1 = 1.0 and 40 in 10 = 4.0, so the median is
    // 1.5. The 59999 ms session misses the limit by one millisecond, and the one from 10 to 10 has
    // no length at all.
    const AdPacing pacing =
        MeasureAdPacing({{0, 120000, 3}, {0, 60000, 1}, {0, 59999, 5}, {10, 10, 1}, {0, 600000, 40}});
    EXPECT_EQ(pacing.sessions, 3);
    EXPECT_EQ(pacing.tooShort, 2);
    EXPECT_DOUBLE_EQ(pacing.median, 1.5);
    EXPECT_DOUBLE_EQ(pacing.mean, (1.5 + 1.0 + 4.0) / 3);
    // 1.0 is counted at index 2, 1.5 at index 3, and 4.0 in the last of the eight bins.
    EXPECT_EQ(pacing.histogram, (std::vector<std::int64_t>{0, 0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(MeasureAdPacing({}).sessions, 0);
}

TEST(HtmlReport, ChromiumShowsTheFunnelRatesPacingAndSwitches) {
    TempDir dir;
    const std::string db = (dir.Path() / "c.sqlite").string();
    {
        // The store handle leaves scope at the end of this block, before the separate collector
        // process reads the same database.
        std::string error;
        auto store = CollectorStore::Open(db, error);
        ASSERT_TRUE(store) << error;
        // The timestamps decide the pacing figures. The closing ad at 60000 puts s2 exactly on the
        // one-minute limit, so it counts, while s3 spans 1 ms and is the session left out. Level 4
        // starts twice and ends once each way, giving 50% and 50%; with level 5 there are three
        // starts and one completion, hence 33.3%.
        const std::string batch =
            R"({"user":"u1","sent_at":1,"events":[)" + Level("1", "s1", 0, "4", "Started") + "," +
            Level("2", "s1", 30000, "4", "Completed") + "," + Interstitial("3", "s1", 40000) + "," +
            Level("4", "s1", 50000, "4", "Started") + "," + Level("5", "s1", 90000, "4", "Failed") + "," +
            Interstitial("6", "s1", 100000) + "," + Interstitial("7", "s1", 120000) + "," +
            Level("8", "s2", 0, "5", "Started") + "," + Interstitial("9", "s2", 60000) + "," +
            Event("10", "s3", 5, R"("type":"custom","name":"Play_Pressed")") + "," +
            Event("11", "s3", 6, R"("type":"custom","name":"<script>alert(1)</script>")") + "]}";
        BatchResult result;
        ASSERT_EQ(store->StoreBatch(batch, result, error), StoreStatus::Stored) << error;
        // All eleven must be stored, the one named like a script tag included, or the totals below
        // would not hold.
        ASSERT_EQ(result.accepted, 11);
    }
    const auto config = dir.Path() / "remote.json";
    // The temporary stream is flushed and closed at the end of this statement, so the collector
    // finds the whole file.
    std::ofstream(config) << R"({"interstitialDisplay":"false","bannerRightDisplay":"true"})";
    const auto page = dir.Path() / "report.html";
    // Standard error is merged in so that a failing collector's message shows up in the assertion
    // below.
    const std::string wrote = Output(std::string(COLLECTOR_PATH) + " report --db " + db + " --html " +
                                     page.string() + " --config " + config.string() + " 2>&1");
    ASSERT_NE(wrote.find("wrote"), std::string::npos) << wrote;

    // --dump-dom prints the document after its script has run, so the checks see drawn figures
    // rather than the source. The profile lives in the temporary folder and goes away with it, and
    // Chromium's own messages are kept out of the text.
    const std::string dom = Output(
        "chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
        "--user-data-dir=" +
        (dir.Path() / "profile").string() + " --dump-dom file://" + page.string() + " 2>/dev/null");
    // Stops here if the script did not finish, since the figures below would then fail one by one
    // without showing the cause.
    ASSERT_NE(dom.find("data-ready=\"1\""), std::string::npos) << "the page's script ran to its end\n" << dom;
    // These are matched as exact pieces of the serialized page, so a changed tag, class or
    // rounding breaks them as much as a wrong number does.
    const char* shown[] = {
        "11 events from 1 players in 3 sessions",  // the summary
        "<b>3</b><span>levels started</span>",     // the funnel
        "<b>1</b><span>completed (33.3%)</span>",
        "<td>Level 4</td><td class=\"n\">2</td><td class=\"n\">1</td><td class=\"n\">1</td><td "
        "class=\"n\">0</td>"
        "<td class=\"n\">50.0%</td><td class=\"n\">50.0%</td>",  // the level rates
        "data-level=\"Level 5\">1</text>",                       // the level chart's bar
        "<b>1.25</b><span>median ads/min</span>",                // s1: 3 ads in 2 min, s2: 1 in 1 min
        "1 sessions shorter than a minute are left out",
        "<td>Level Complete</td><td>Admob</td><td class=\"n\">4</td>",
        "<td>interstitialDisplay</td><td class=\"off\">false</td>",
        "<td>bannerRightDisplay</td><td class=\"on\">true</td>",
        "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>",  // texts are shown as texts
    };
    for (const char* figure : shown) EXPECT_NE(dom.find(figure), std::string::npos) << figure;
    // The dump also contains the text of script elements, so the event name must not appear raw in
    // data embedded there either.
    EXPECT_EQ(dom.find("<script>alert(1)"), std::string::npos);
}

}  // namespace
}  // namespace rh::collector
