// The analytics reporter: each operation's SDK calls, in order, and its log line.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analytics/PellowAnalytics.h"
#include "platform/engine/Engine.h"
#include "tests/analytics/PellowFixture.h"

namespace rh::test {
namespace {

// Calls the reporter's operations and compares the lines that the SDK and the log record, word for
// word. Make() brings up a reporter of a given game type, Mark() notes a position in the record
// and Lines(mark) returns what came after it. Most operations are covered by a table whose rows
// all run through one parameterized test. The tests after the table cover what rows can't show:
// several reporters at once, quitting, events sent before the SDK is up, and a type value that the
// enumeration doesn't have.
class Reporter : public PellowTest {
protected:
    // The order inside matters: the reporter picks its event family from myType during its first
    // frame, so the type has to be set between Spawn and Frames(1). Callers get a reporter that
    // has already logged its game type line, and they take their mark after this call unless that
    // line is what they check.
    PellowAnalytics* Make(GameType type, const std::string& name = "Analytics") {
        auto* r = Spawn<PellowAnalytics>(name);
        r->myType = type;  // as the scene sets it, before the first frame
        Frames(1);
        return r;
    }
};

// Each reporter gets a mark of its own, taken before Make, because the line under test is written
// during the frame that Make runs. The second mark keeps the first reporter's line out of the
// second comparison.
TEST_F(Reporter, TheGameTypeChoosesTheEventFamilyBeforeTheFirstFrame) {
    const size_t mark = Mark();
    Make(GameType::Game3D, "3D");
    EXPECT_EQ(Lines(mark), (std::vector<std::string>{"I Pellow game type : 3D Game with event Level"}));
    const size_t mark2 = Mark();
    Make(GameType::Game2D, "2D");
    EXPECT_EQ(Lines(mark2), (std::vector<std::string>{"I Pellow game type : 2D Game with event Scene"}));
}

// One operation and everything it must record. A new operation needs only a new row in the table
// below.
struct EventRow {
    // Doubles as the suffix of the generated test's name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    // Decides whether the expected lines say Level (3D) or Scene (2D); operations outside the
    // level family read the same for both.
    GameType type;
    // Takes the reporter as an argument because the row is built long before the test creates one.
    std::function<void(PellowAnalytics&)> call;
    std::vector<std::string> lines;  // SDK calls as received, then the log line
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it a row
// would be printed as raw bytes.
void PrintTo(const EventRow& row, std::ostream* os) { *os << row.name; }

// Reporter is a plain fixture, so the parameter has to be mixed in through WithParamInterface;
// this way the other tests keep using Reporter without one.
class EventRows : public Reporter, public ::testing::WithParamInterface<EventRow> {};

TEST_P(EventRows, SendsItsCallsInOrderAndLogsItsLine) {
    PellowAnalytics* r = Make(GetParam().type);
    // Taken after Make, so the game type line isn't part of the comparison.
    const size_t mark = Mark();
    GetParam().call(*r);
    // No frame runs between the call and this check, so the operation must send and log everything
    // before it returns.
    EXPECT_EQ(Lines(mark), GetParam().lines);
}

using P = PellowAnalytics;
const GameType k3D = GameType::Game3D, k2D = GameType::Game2D;

// With a mode, the progression joins both parts, so ("Hard", "2") gives Hard_2, while the custom
// event keeps Mode and Number apart. A 2D reporter swaps Level for Scene in the event names, but
// the log still says "level number". Restarts send no progression, and only the form without a
// mode adds Character, filled with the number. Ad operations send a single ad event that ends in 0
// and the network. In recorded lines an argument with a space is quoted: "Level Selection", but
// Pause.
INSTANTIATE_TEST_SUITE_P(
    Operations, EventRows,
    ::testing::Values(
        EventRow{"PlayBtnPress",
                 k3D,
                 [](P& r) { r.PlayBtnPress(); },
                 {"A custom Play_Pressed", "I Pellow event : Play_Pressed"}},
        EventRow{"Rateus",
                 k3D,
                 [](P& r) { r.Rateus(); },
                 {"A custom Rateus_Pressed", "I Pellow event : Rateus_Pressed"}},
        EventRow{"ExtraCustomEvent",
                 k3D,
                 [](P& r) { r.ExtraCustomEvent("Boss_Beaten"); },
                 {"A custom Boss_Beaten", "I Pellow event : Boss_Beaten"}},
        EventRow{"ExtraCustomEventEmpty",
                 k3D,
                 [](P& r) { r.ExtraCustomEvent(""); },
                 {R"(A custom "")", "I Pellow event : "}},
        EventRow{"OpenAppAdmobShown",
                 k3D,
                 [](P& r) { r.OpenAppAdmobShown(); },
                 {"A custom Admob_OpenApp_Displayed", "I Pellow event : Admob OpenApp Displayed "}},
        EventRow{"OpenAppApplovinShown",
                 k3D,
                 [](P& r) { r.OpenAppApplovinShown(); },
                 {"A custom Applovin_OpenApp_Displayed", "I Pellow event : Applovin OpenApp Displayed "}},

        EventRow{"LevelStarted",
                 k3D,
                 [](P& r) { r.LevelStarted("4"); },
                 {"A progression started Level 4", R"(A custom Level {"Number":"4","Status":"Started"})",
                  "I Pellow event : Level Started number 4"}},
        EventRow{"LevelStartedMode",
                 k2D,
                 [](P& r) { r.LevelStarted("Hard", "2"); },
                 {"A progression started Scene Hard_2",
                  R"(A custom Scene {"Mode":"Hard","Number":"2","Status":"Started"})",
                  "I Pellow event : Scene Started in Hard level number 2"}},
        EventRow{"LevelCompleted",
                 k3D,
                 [](P& r) { r.LevelCompleted("3"); },
                 {"A progression completed Level 3", R"(A custom Level {"Number":"3","Status":"Completed"})",
                  "I Pellow event : Level Completed number 3"}},
        EventRow{"LevelCompleted2D",
                 k2D,
                 [](P& r) { r.LevelCompleted("3"); },
                 {"A progression completed Scene 3", R"(A custom Scene {"Number":"3","Status":"Completed"})",
                  "I Pellow event : Scene Completed number 3"}},
        EventRow{"LevelCompletedMode",
                 k3D,
                 [](P& r) { r.LevelCompleted("Easy", "7"); },
                 {"A progression completed Level Easy_7",
                  R"(A custom Level {"Mode":"Easy","Number":"7","Status":"Completed"})",
                  "I Pellow event : Level Completed in Easy level number 7"}},
        EventRow{"LevelFailed",
                 k3D,
                 [](P& r) { r.LevelFailed("0"); },
                 {"A progression failed Level 0", R"(A custom Level {"Number":"0","Status":"Failed"})",
                  "I Pellow event : Level Failed number 0"}},
        EventRow{"LevelFailedMode",
                 k2D,
                 [](P& r) { r.LevelFailed("Hard", "12"); },
                 {"A progression failed Scene Hard_12",
                  R"(A custom Scene {"Mode":"Hard","Number":"12","Status":"Failed"})",
                  "I Pellow event : Scene Failed in Hard level number 12"}},
        EventRow{"LevelFailedEmpty",
                 k3D,
                 [](P& r) { r.LevelFailed(""); },
                 {R"(A progression failed Level "")", R"(A custom Level {"Number":"","Status":"Failed"})",
                  "I Pellow event : Level Failed number "}},
        EventRow{"LevelRestarted",
                 k3D,
                 [](P& r) { r.LevelRestarted("5"); },
                 {R"(A custom Level {"Character":"5","Number":"5","Status":"Restarted"})",
                  "I Pellow event : Level Restarted number 5"}},
        EventRow{"LevelRestartedMode",
                 k2D,
                 [](P& r) { r.LevelRestarted("Hard", "5"); },
                 {R"(A custom Scene {"Mode":"Hard","Number":"5","Status":"Restarted"})",
                  "I Pellow event : Scene Restarted in Hard level number 5"}},

        EventRow{"IntersititalAdmobShown",
                 k3D,
                 [](P& r) { r.IntersititalAdmobShown("Level Selection"); },
                 {R"(A ad interstitial "Level Selection" 0 Admob)",
                  "I Pellow event : Admob Interstitial at Level Selection Displayed "}},
        EventRow{
            "IntersititalOrvelShown",
            k3D,
            [](P& r) { r.IntersititalOrvelShown("Pause"); },
            {"A ad interstitial Pause 0 Orvel", "I Pellow event : Orvel Interstitial at Pause Displayed "}},
        EventRow{"IntersititalApplovinShown",
                 k3D,
                 [](P& r) { r.IntersititalApplovinShown("Pause"); },
                 {"A ad interstitial Pause 0 Applovin",
                  "I Pellow event : Applovin Interstitial at Pause Displayed "}},
        EventRow{"RewardedAdmobShown",
                 k3D,
                 [](P& r) { r.RewardedAdmobShown("Revive"); },
                 {"A ad reward Revive 0 Admob", "I Pellow event : Admob Reward at Revive Displayed "}},
        EventRow{"RewardedOrvelShown",
                 k2D,
                 [](P& r) { r.RewardedOrvelShown("Coins"); },
                 {"A ad reward Coins 0 Orvel", "I Pellow event : Orvel Reward at Coins Displayed "}},
        EventRow{"RewardedApplovinShown",
                 k3D,
                 [](P& r) { r.RewardedApplovinShown(""); },
                 {R"(A ad reward "" 0 Applovin)", "I Pellow event : Applovin Reward at  Displayed "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reporter, TheNewestReporterTakesOverAndBothSurviveSceneLoads) {
    PellowAnalytics* first = Make(GameType::Game3D, "First");
    // The instance pointer follows the latest reporter to start; an older one stays alive but is
    // no longer reached through it.
    EXPECT_EQ(PellowAnalytics::instance.get(), first);
    engine().LoadSceneNow("Empty");
    PellowAnalytics* second = Make(GameType::Game2D, "Second");
    EXPECT_EQ(PellowAnalytics::instance.get(), second);
    engine().LoadSceneNow("Empty");
    // Lets a frame pass before the lookups, so that an object whose removal was merely pending
    // would be gone by then.
    Frames(1);
    ASSERT_NE(engine().Find("First"), nullptr);
    ASSERT_NE(engine().Find("Second"), nullptr);
    EXPECT_EQ(PellowAnalytics::instance.get(), second);

    const size_t mark = Mark();
    // The call goes to the second reporter, which is 2D, hence Scene in the line below although a
    // 3D reporter is still alive.
    PellowAnalytics::instance->LevelStarted("1");
    EXPECT_EQ(Lines(mark).back(), "I Pellow event : Scene Started number 1") << "each keeps its own family";
}

TEST_F(Reporter, QuittingSendsGameQuitOncePerReporter) {
    Make(GameType::Game3D, "First");
    Make(GameType::Game2D, "Second");
    const size_t mark = Mark();
    engine().Quit();
    // The second call must add nothing: two reporters with two lines each make the four expected
    // lines, and a repeat would make eight.
    engine().Quit();
    EXPECT_EQ(Lines(mark), (std::vector<std::string>{"A custom Game_Quit", "I Pellow event : Game_Quit",
                                                     "A custom Game_Quit", "I Pellow event : Game_Quit"}));
}

TEST_F(Reporter, EventsAreQueuedBeforeTheSdkIsUpAndTakenOnceItIs) {
    host().SetReachable(false);
    PellowAnalytics* r = Make(GameType::Game3D);
    r->LevelStarted("1");
    r->RewardedAdmobShown("Revive");
    Frames(5);
    // LevelStarted queues two events, its progression and its custom event, and RewardedAdmobShown
    // queues one; log lines don't count.
    EXPECT_EQ(Sdk().QueuedEvents(), 3) << "progression, custom and ad event";
    host().SetReachable(true);
    // No PellowConnection is spawned in this test, so nothing else would start the SDK.
    Sdk().Initialize();
    Frames(1);
    EXPECT_EQ(Sdk().QueuedEvents(), 0);
}

TEST_F(Reporter, AGameTypeOutsideTheEnumerationIsReported) {
    const size_t mark = Mark();
    PellowAnalytics* r = Make(static_cast<GameType>(7));
    // Stops the test unless there is exactly one line, since the next check reads element 0.
    ASSERT_EQ(Lines(mark).size(), 1u);
    // Compares just the error mark at the start, which leaves the wording of the message free.
    EXPECT_EQ(Lines(mark)[0].substr(0, 2), "E ");
    r->LevelStarted("2");
    // The reporter stays usable after the error and words its events as a 3D one does.
    EXPECT_EQ(Lines(mark).back(), "I Pellow event : Level Started number 2");
}

}  // namespace
}  // namespace rh::test
