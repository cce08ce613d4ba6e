/*
 * Loads small JSON scenes through the engine and checks the objects that result, the lines logged
 * and the journal the test components write. A test either loads at once with LoadSceneNow, or
 * queues a load with LoadScene or LoadSceneAsync and steps frames until it takes effect. Broken,
 * too deeply nested and missing scenes must leave the running one in place. A failed load gives
 * its reason in the log, so the tests search `lines`, where an error starts with "E " and a scene
 * load with "S ".
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneLoader.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestComponents.h"

namespace rh::test {
namespace {

class SceneTest : public EngineTest {
protected:
    // Only writes the files; each test loads what it needs. In One, Holder stands before A and B
    // so that its references point forward, and B is referred to by its id instead of its name.
    void SetUp() override {
        Journal().clear();
        WriteScene("One", R"({"objects": [
            {"name": "Keeper", "components": [{"type": "Recorder"}]},
            {"name": "Holder", "id": "holder", "components": [{"type": "Counter", "fields": {
                "speed": 2.5,
                "targets": [{"ref": "A"}, {"ref": "hidden-b"}, null],
                "other": {"ref": "A"},
                "peer": {"ref": "A"}}}]},
            {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [{"type": "Counter"}],
             "children": [{"name": "B", "id": "hidden-b", "active": false, "tag": "Finish"}]}
        ]})");
        WriteScene("Two", R"({"objects": [{"name": "Fresh", "components": [{"type": "Recorder"}]}]})");
    }
};

TEST_F(SceneTest, FieldsAndReferencesAreResolvedAfterTheWholeFileIsRead) {
    ASSERT_TRUE(engine().LoadSceneNow("One"));
    EXPECT_EQ(engine().activeSceneName(), "One");
    EXPECT_TRUE(HasLine("S One"));
    auto* holder = engine().Find("Holder")->GetComponent<Counter>();
    GameObject* a = engine().Find("A");
    EXPECT_FLOAT_EQ(holder->speed, 2.5f);
    ASSERT_EQ(holder->targets.size(), 3u);
    EXPECT_EQ(holder->targets[0].get(), a) << "a reference to an object further down the file";
    EXPECT_EQ(holder->targets[1]->name, "B");
    EXPECT_FALSE(holder->targets[1]->activeInHierarchy());
    EXPECT_EQ(holder->targets[1]->tag, "Finish");
    // The null in the file keeps its slot as an empty reference, so the list has 3 entries and not
    // 2.
    EXPECT_FALSE(holder->targets[2]);
    // The file writes {"ref": "A"} here just as for targets[0], yet this field gets A's Counter
    // and not the object: the field's type decides.
    EXPECT_EQ(holder->peer.get(), a->GetComponent<Counter>());
    EXPECT_FLOAT_EQ(a->transform.position().y, 2.0f);
    // Rotations in the file are in degrees: 90 about y turns forward onto the x axis. The
    // tolerance allows for rounding in the sine and cosine.
    EXPECT_NEAR(a->transform.forward().x, 1.0f, 1e-5f);
}

// Both loads are requested between frames. The blocking one is done after the next frame; the
// async one is still pending after that frame and done after the second.
TEST_F(SceneTest, BlockingLoadTakesEffectAtTheEndOfTheFrameAndAsyncOneFrameLater) {
    engine().LoadSceneNow("One");
    Frames(1);
    engine().LoadScene("Two");
    EXPECT_EQ(engine().activeSceneName(), "One");
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_EQ(engine().Find("Holder"), nullptr);
    engine().LoadSceneAsync("One");
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_TRUE(engine().sceneChangePending());
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "One");
}

TEST_F(SceneTest, AnAsyncLoadRequestedEveryFrameStillTakesEffectOneFrameAfterTheFirst) {
    engine().LoadSceneNow("One");
    Frames(1);
    engine().LoadSceneAsync("Two");
    Frames(1);
    // A repeated request must not start the wait again, or a caller asking every frame would never
    // see the scene change. Nor may it stay queued as a second load, which the last check covers.
    engine().LoadSceneAsync("Two");
    EXPECT_EQ(engine().activeSceneName(), "One");
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_FALSE(engine().sceneChangePending());
}

TEST_F(SceneTest, LoadingReplacesEverythingButTheSurvivors) {
    engine().LoadSceneNow("One");
    GameObject* keeper = engine().Find("Keeper");
    engine().DontDestroyOnLoad(keeper);
    // Created after its parent was marked and never marked itself: it survives because it belongs
    // to Keeper.
    GameObject* child = engine().CreateObject("KeeperChild", keeper);
    // A Ref can be tested after its object is destroyed and then reads as false; a raw pointer
    // would just dangle.
    Ref<GameObject> holder = engine().Find("Holder");
    Frames(1);
    // Drops what the first load and frame recorded, so the checks below see only entries caused by
    // the second load.
    Journal().clear();
    engine().LoadScene("Two");
    Frames(1);
    EXPECT_FALSE(holder);
    EXPECT_EQ(engine().Find("Keeper"), keeper);
    EXPECT_EQ(engine().Find("KeeperChild"), child);
    const auto& j = Journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "Fresh.Awake"), j.end());
    EXPECT_EQ(std::find(j.begin(), j.end(), "Keeper.OnDestroy"), j.end())
        << "the survivor hears nothing of the load";
    EXPECT_EQ(std::find(j.begin(), j.end(), "Keeper.OnDisable"), j.end());
}

TEST_F(SceneTest, ReloadingTheActiveSceneByNameIsAnOrdinaryLoad) {
    engine().LoadSceneNow("One");
    Ref<GameObject> first = engine().Find("A");
    engine().LoadScene("One");
    Frames(1);
    // The old A must be gone although the new scene has an object of the same name, so the next
    // Find returns a new one.
    EXPECT_FALSE(first);
    ASSERT_NE(engine().Find("A"), nullptr);
    EXPECT_EQ(CountLines("S One"), 2);
}

TEST_F(SceneTest, DestructionStillQueuedWhenALoadRunsBetweenFramesEndsWithTheLoad) {
    // A copy that removes itself as it wakes, and a component removed by hand, are both still waiting
    // for the end of the frame when a load between frames replaces their scene.
    WriteScene("Dup", R"({"objects": [{"name": "Copy", "components": [{"type": "SelfRemover"}]},
                                       {"name": "Holder", "components": [{"type": "Counter"}]}]})");
    ASSERT_TRUE(engine().LoadSceneNow("Dup"));
    engine().Destroy(engine().Find("Holder")->GetComponent<Counter>());
    Journal().clear();
    ASSERT_TRUE(engine().LoadSceneNow("Two"));
    // Gives anything left in the destruction queue several frame ends to run. A second destruction
    // of Copy would raise the count below to 2.
    Frames(3);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "Copy.OnDestroy"), 1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_EQ(CountLines("S "), 2) << "one load each, nothing loaded again";
    EXPECT_NE(engine().Find("Fresh"), nullptr);
    EXPECT_EQ(engine().Find("Copy"), nullptr);
}

struct BrokenCase {
    // Becomes part of the gtest test name, so it must be unique among the cases and hold no spaces
    // or punctuation.
    const char* name;
    const char* json;
    const char* place;  // what the error must name
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the SceneTest fixture, whose SetUp has already written the scene "Two"
// that the test keeps running.
class BrokenSceneTest : public SceneTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, ABrokenSceneFileIsReportedWithItsPlaceAndTheRunningSceneStays) {
    engine().LoadSceneNow("Two");
    WriteScene("Broken", GetParam().json);
    EXPECT_FALSE(engine().LoadSceneNow("Broken"));
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_NE(engine().Find("Fresh"), nullptr);
    ASSERT_FALSE(lines.empty());
    std::string error;
    // Keeps the last error line. rfind from position 0 can match only at the start of a line, and
    // with no error logged the string stays empty and both searches below fail.
    for (auto& l : lines)
        if (l.rfind("E ", 0) == 0) error = l;
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().place), std::string::npos) << error;
    EXPECT_EQ(engine().Find("X"), nullptr) << "nothing of the broken scene is left";
}

// Each case breaks one rule, and its place is matched as a substring, so the tail of a JSON path
// is enough. In WrongComponentRef, Y exists but has no Counter; in BadBinding, X has a Button but
// no Counter. AmbiguousName fails because a reference names Y, not because two objects share a
// name: the nesting test below loads 127 objects all called "D".
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"Malformed", R"({"objects": [ {"name": "X", )", "malformed JSON"},
        BrokenCase{"NoObjects", R"({"things": []})", "\"objects\""},
        BrokenCase{"UnknownType", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
                   "objects[0].components[0].type"},
        BrokenCase{
            "UnknownField",
            R"({"objects": [{"name": "X", "components": [{"type": "Counter", "fields": {"sped": 1}}]}]})",
            "fields.sped"},
        BrokenCase{
            "WrongType",
            R"({"objects": [{"name": "X", "components": [{"type": "Counter", "fields": {"speed": "fast"}}]}]})",
            "fields.speed"},
        BrokenCase{
            "DanglingRef",
            R"({"objects": [{"name": "X", "components": [{"type": "Counter", "fields": {"other": {"ref": "Ghost"}}}]}]})",
            "no object 'Ghost'"},
        BrokenCase{
            "WrongComponentRef",
            R"({"objects": [{"name": "X", "components": [{"type": "Counter", "fields": {"peer": {"ref": "Y"}}}]}, {"name": "Y"}]})",
            "fields.peer"},
        BrokenCase{
            "BadBinding",
            R"({"objects": [{"name": "X", "components": [{"type": "Button", "fields": {"onClick": [{"target": {"ref": "X"}, "component": "Counter", "op": "Ping"}]}}]}]})",
            "onClick[0]"},
        BrokenCase{"DuplicateId", R"({"objects": [{"name": "X", "id": "a"}, {"name": "Y", "id": "a"}]})",
                   "used twice"},
        BrokenCase{
            "AmbiguousName",
            R"({"objects": [{"name": "X", "components": [{"type": "Counter", "fields": {"other": {"ref": "Y"}}}]}, {"name": "Y"}, {"name": "Y"}]})",
            "not unique"},
        BrokenCase{"BadVector", R"({"objects": [{"name": "X", "position": [1, 2]}]})",
                   "objects[0].position"}),
    [](const auto& info) { return std::string(info.param.name); });

// The root object is level 1, so the 256th bracket is level 257; it follows 12 characters, at
// column 268. In the chain each object adds two levels and 27 characters after the first 13, so
// level 257 is the brace of object 128, at 13 + 127 * 27 + 1 = 3443. Neither text is ever closed,
// but the depth error comes first because the limit is passed long before the end.
TEST_F(SceneTest, NestingDeeperThanAnySceneNeedsIsAnErrorNotAStackOverflow) {
    std::string brackets = R"({"objects": )" + std::string(200000, '[');
    std::string chain = R"({"objects": [)";
    for (int i = 0; i < 20000; ++i) chain += R"({"name": "N", "children": [)";
    // 256 levels of nesting are allowed: the objects list, then 127 objects each with a children list.
    std::string deepest = R"({"objects": [)";
    for (int i = 0; i < 127; ++i) deepest += R"({"name": "D", "children": [)";
    for (int i = 0; i < 127; ++i) deepest += "]}";
    deepest += "]}";
    const struct {
        const char* what;
        // Refers to the strings above instead of copying them, so the cases must not outlive those
        // locals.
        const std::string& json;
        const char* error;
    } cases[] = {
        {"brackets", brackets, "Deep.json: nested deeper than 256 levels at line 1, column 268"},
        {"children", chain, "Deep.json: nested deeper than 256 levels at line 1, column 3443"},
    };
    engine().LoadSceneNow("Two");
    for (const auto& c : cases) {
        // Makes lines.back() below belong to this load and not to the previous case.
        lines.clear();
        WriteScene("Deep", c.json);
        EXPECT_FALSE(engine().LoadSceneNow("Deep")) << c.what;
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_NE(lines.back().find(c.error), std::string::npos) << c.what << ": " << lines.back();
        EXPECT_EQ(engine().activeSceneName(), "Two");
    }
    // Exactly at the limit: the root object and its list, then 127 * 2 levels, make 256.
    WriteScene("Deep", deepest);
    EXPECT_TRUE(engine().LoadSceneNow("Deep")) << (lines.empty() ? "" : lines.back());
}

TEST_F(SceneTest, AMissingSceneIsAnErrorAndNothingChanges) {
    engine().LoadSceneNow("Two");
    // The request only queues the load, so the failure shows up in the log once the frame has run.
    engine().LoadScene("Nowhere");
    Frames(1);
    EXPECT_EQ(engine().activeSceneName(), "Two");
    EXPECT_TRUE(HasLine("E Scene 'Nowhere' couldn't be loaded: no scene file Nowhere.json"));
}

TEST_F(SceneTest, ExpandersTurnCompactEntriesIntoObjects) {
    SceneLoader::RegisterExpander("row", [](const std::string& entry, std::string& error) -> std::string {
        // The file has a space after the colon and this search has none, so the expander is handed
        // the entry written out compactly, not the file's own text.
        if (entry.find("\"count\":3") == std::string::npos) {
            error = "row needs count 3";
            return {};
        }
        // The array's elements take the place of the one entry, so Parent ends up with three
        // children.
        return R"([{"name": "R0"}, {"name": "R1"}, {"name": "R2"}])";
    });
    WriteScene("Rows", R"({"objects": [{"name": "Parent", "children": [{"expand": "row", "count": 3}]}]})");
    ASSERT_TRUE(engine().LoadSceneNow("Rows"));
    EXPECT_EQ(engine().Find("Parent")->childCount(), 3);
    // Here the entry stands in the top-level list, and count 2 makes the expander fail; its
    // message must reach the log.
    WriteScene("BadRows", R"({"objects": [{"expand": "row", "count": 2}]})");
    EXPECT_FALSE(engine().LoadSceneNow("BadRows"));
    EXPECT_NE(lines.back().find("row needs count 3"), std::string::npos);
}

}  // namespace
}  // namespace rh::test
