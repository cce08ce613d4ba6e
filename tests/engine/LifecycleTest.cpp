/*
 * Plays a few frames at a time and checks when components get their hooks, how objects are found,
 * and what becomes of them when destroyed. Recorder components write each hook as a line into the
 * shared Journal, and Take returns those lines and empties it, so each comparison covers only what
 * happened since the previous Take. Counter components serve where only the number of updates
 * matters. Hooks such as Awake and OnEnable run inside the call that causes them; Start and the
 * updates need a frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/List.h"
#include "platform/engine/Ui.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TestComponents.h"

namespace rh::test {
namespace {

using Lines = std::vector<std::string>;

class LifecycleTest : public EngineTest {
protected:
    // The Journal outlives each test, so lines left by an earlier one are dropped.
    LifecycleTest() { Journal().clear(); }
    // The exchange leaves an empty list behind, which is what lets the tests compare whole lists
    // step by step.
    Lines Take() { return std::exchange(Journal(), {}); }
};

TEST_F(LifecycleTest, HooksRunInOrderFromCreationToDestruction) {
    GameObject* o = engine().CreateObject("A");
    o->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Lines{"A.Awake", "A.OnEnable"}));
    // 20 ms of game time: one fixed step per frame, Start just before the first frame update.
    Frames(1, 0.02);
    EXPECT_EQ(Take(), (Lines{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    Frames(1, 0.02);
    EXPECT_EQ(Take(), (Lines{"A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    o->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"A.OnDisable"}));
    Frames(1, 0.02);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"A.OnEnable"}));  // Awake and Start happen once only
    engine().Destroy(o);
    EXPECT_TRUE(Take().empty()) << "destroy waits for the end of the frame";
    Frames(1, 0.02);
    // The object still gets its complete last frame; OnDisable and OnDestroy come after
    // LateUpdate.
    EXPECT_EQ(Take(), (Lines{"A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectsGetNoHooksUntilActivated) {
    GameObject* parent = engine().CreateObject("P");
    parent->SetActive(false);
    GameObject* child = engine().CreateObject("C", parent);
    child->AddComponent<Recorder>();
    Frames(3);
    // Even Awake is held back while a parent is inactive, though the child itself is switched on.
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"C.Awake", "C.OnEnable"}));
    Frames(1);
    // Only the first line is compared: frames of a sixtieth do not line up with the 20 ms fixed
    // step, so the hooks that follow Start depend on the frame.
    EXPECT_EQ(Take().front(), "C.Start");
}

TEST_F(LifecycleTest, ParentsAreAwakenedBeforeChildrenInChildOrder) {
    // NewObject runs no hooks, unlike CreateObject, so a whole tree can be built first; Place then
    // wakes it.
    GameObject* root = engine().NewObject("R");
    root->AddComponent<Recorder>();
    for (const char* n : {"C1", "C2"}) {
        GameObject* c = engine().NewObject(n);
        c->SetParent(root, false);
        c->AddComponent<Recorder>();
    }
    engine().Place(*root);
    // Depth first: an object finishes both Awake and OnEnable before the next one begins.
    EXPECT_EQ(Take(), (Lines{"R.Awake", "R.OnEnable", "C1.Awake", "C1.OnEnable", "C2.Awake", "C2.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwakenedButNotEnabledOrStarted) {
    GameObject* o = engine().NewObject("A");
    auto* r = o->AddComponent<Recorder>();
    // Switched off before Place, so the component never passes through an enabled state on waking.
    r->SetEnabled(false);
    engine().Place(*o);
    Frames(2);
    EXPECT_EQ(Take(), (Lines{"A.Awake"}));
    r->SetEnabled(true);
    Frames(1);
    // One fixed step falls into this frame: the two before reached 0.033 s of game time, this one
    // reaches 0.05 s and so passes the step due at 0.04 s.
    EXPECT_EQ(Take(), (Lines{"A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsOnTheNextFrame) {
    GameObject* o = engine().CreateObject("A");
    auto* c = o->AddComponent<Counter>();
    Frames(1);
    EXPECT_EQ(c->updates, 1);
    GameObject* late = engine().CreateObject("B");
    auto* c2 = late->AddComponent<Counter>();
    EXPECT_EQ(c2->updates, 0);
    Frames(1);
    EXPECT_EQ(c2->updates, 1);
}

TEST_F(LifecycleTest, FindByNameAndTagSeeOnlyActiveObjects) {
    GameObject* a = engine().CreateObject("Target");
    a->tag = "Player";
    GameObject* b = engine().CreateObject("Other");
    b->tag = "Player";
    GameObject* hiddenParent = engine().CreateObject("Hidden");
    GameObject* c = engine().CreateObject("Deep", hiddenParent);
    c->tag = "Player";
    hiddenParent->SetActive(false);
    EXPECT_EQ(engine().Find("Target"), a);
    EXPECT_EQ(engine().Find("Deep"), nullptr);
    // Three objects carry the tag, but Deep is hidden by its inactive parent.
    EXPECT_EQ(engine().FindAllWithTag("Player").size(), 2u);
    a->SetActive(false);
    EXPECT_EQ(engine().Find("Target"), nullptr);
    EXPECT_EQ(engine().FindWithTag("Player"), b);
    hiddenParent->SetActive(true);
    EXPECT_EQ(engine().Find("Deep"), c);
    // Still two, but a different pair: Target has gone inactive and Deep is visible again.
    EXPECT_EQ(engine().FindAllWithTag("Player").size(), 2u);
    EXPECT_EQ(hiddenParent->FindChild("Deep"), c);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndReferencesReadEmptyAfterwards) {
    GameObject* parent = engine().CreateObject("P");
    GameObject* child = engine().CreateObject("C", parent);
    auto* counter = child->AddComponent<Counter>();
    // Taken before the destruction, so the test sees the same references turn from set to empty.
    Ref<GameObject> parentRef = parent, childRef = child;
    Ref<Counter> compRef = counter;
    engine().Destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the end of the frame";
    Frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(compRef);
    // Going through an empty reference throws an error that can be caught, where a raw pointer
    // would be undefined behaviour.
    EXPECT_THROW(compRef->Ping(), NullReference);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* o = engine().CreateObject("A");
    auto* c = o->AddComponent<Counter>();
    Ref<Counter> ref = c;
    // Given a component rather than an object, Destroy removes that alone.
    engine().Destroy(c);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(engine().Find("A"), o);
}

TEST_F(LifecycleTest, ErrorInsideAHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom in Update"); }
    };
    // Static, so the class is registered once, when the test first gets here.
    static const Registrar<Thrower> reg("Thrower");
    GameObject* a = engine().CreateObject("A");
    a->AddComponent<Thrower>();
    // Created after the thrower, so its updates show that the rest of the frame still runs after
    // the exception.
    GameObject* b = engine().CreateObject("B");
    auto* counter = b->AddComponent<Counter>();
    Frames(2);
    EXPECT_EQ(counter->updates, 2);
    // One error per frame: the component that threw is not switched off and throws again in the
    // second.
    EXPECT_EQ(CountLines("E boom in Update"), 2);
}

TEST_F(LifecycleTest, CheckedListAccessRaisesAnErrorInsteadOfReadingPastTheEnd) {
    List<int> l{1, 2, 3};
    EXPECT_EQ(l[2], 3);
    EXPECT_THROW(l[3], IndexOutOfRange);
    // Indices are signed, so -1 is caught as itself and does not turn into a huge position.
    EXPECT_THROW(l[-1], IndexOutOfRange);
    GameObject* o = engine().CreateObject("A");
    EXPECT_THROW(o->GetChild(0), IndexOutOfRange);
}

TEST_F(LifecycleTest, ApplicationPauseResumeAndQuitReachEveryLiveComponent) {
    GameObject* a = engine().CreateObject("A");
    a->AddComponent<Recorder>();
    GameObject* b = engine().CreateObject("B");
    b->AddComponent<Recorder>();
    GameObject* off = engine().CreateObject("Off");
    off->AddComponent<Recorder>();
    off->SetActive(false);
    // Drops the lines from waking up and from switching Off inactive, leaving only the
    // application's messages to compare.
    Take();
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(true);  // no repeat
    engine().SetApplicationPaused(false);
    engine().Quit();
    // Nothing from Off appears, as its object is inactive.
    EXPECT_EQ(Take(), (Lines{"A.Pause(true)", "B.Pause(true)", "A.Pause(false)", "B.Pause(false)", "A.Quit",
                             "B.Quit"}));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(LifecycleTest, AComponentCanBeUpdatedWithoutOthersBeingVisited) {
    // Only classes that override Update are on the per-frame list.
    GameObject* o = engine().CreateObject("A");
    o->AddComponent<Counter>();
    // hooks is a set of bits, one for each kind of hook, so a single test with & tells whether a
    // class takes part.
    EXPECT_TRUE(TypeOf<Counter>().hooks & kHookUpdate);
    EXPECT_FALSE(TypeOf<Canvas>().hooks & kHookUpdate);
}

}  // namespace
}  // namespace rh::test
