// The engine's list of objects whose placement, parent or activation changed: every kind of write
// lands on it once, a write that changes nothing does not, and a destroyed object drops out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

// Reading the list also empties it. Tests therefore call Taken() once after their setup, so that
// the next call shows only the writes under test.
class TransformChangesTest : public EngineTest {
protected:
    // The names on the list, and the kinds noted for each, as "name:kinds".
    std::vector<std::string> Taken() {
        // The entries point at live objects and their names are read here, so nothing may be
        // destroyed between taking the list and building the strings.
        std::vector<TransformChanges::Entry> out;
        engine().transformChanges().Take(out);
        std::vector<std::string> names;
        for (const auto& e : out) names.push_back(e.object->name + ":" + std::to_string(e.kinds));
        return names;
    }
};

// One case: a write applied to two fresh objects, and the entries it must leave, in order. The
// name becomes part of the test's name, so it has to be unique and hold only letters, digits or
// underscores.
struct Write {
    const char* name;
    std::function<void(GameObject& a, GameObject& b)> apply;
    std::vector<std::string> listed;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const Write& c, std::ostream* os) { *os << c.name; }

class EveryWrite : public TransformChangesTest, public ::testing::WithParamInterface<Write> {};

TEST_P(EveryWrite, IsListed) {
    GameObject* a = engine().CreateObject("A");
    GameObject* b = engine().CreateObject("B");
    // A starts away from the origin so that cases can tell a real move from a repeated value;
    // SameValueAgain relies on exactly these numbers.
    a->transform.SetLocalPosition({1, 2, 3});
    Taken();  // what setting up listed
    GetParam().apply(*a, *b);
    EXPECT_EQ(Taken(), GetParam().listed);
    EXPECT_EQ(Taken(), std::vector<std::string>{}) << "the list starts afresh once taken";
}

// The kinds are bits: an object that changes in several ways has one entry with the bits joined,
// as in R | P.
const int P = TransformChanges::kPlacement, R = TransformChanges::kParent, S = TransformChanges::kActivation;
std::string K(const char* n, int kinds) { return std::string(n) + ":" + std::to_string(kinds); }

INSTANTIATE_TEST_SUITE_P(
    Writes, EveryWrite,
    ::testing::Values(Write{"LocalPosition",
                            [](auto& a, auto&) {
                                a.transform.SetLocalPosition({0, 0, 9});
                            },
                            {K("A", P)}},
                      Write{"LocalRotation",
                            [](auto& a, auto&) {
                                a.transform.SetLocalEulerAngles({0, 90, 0});
                            },
                            {K("A", P)}},
                      Write{"LocalScale",
                            [](auto& a, auto&) {
                                a.transform.SetLocalScale({2, 2, 2});
                            },
                            {K("A", P)}},
                      Write{"WorldPosition",
                            [](auto& a, auto&) {
                                a.transform.SetPosition({5, 5, 5});
                            },
                            {K("A", P)}},
                      Write{"Translate",
                            [](auto& a, auto&) {
                                a.transform.Translate({0, 1, 0});
                            },
                            {K("A", P)}},
                      Write{"Rotate",
                            [](auto& a, auto&) {
                                a.transform.Rotate({0, 0, 45});
                            },
                            {K("A", P)}},
                      Write{"SameValueAgain",
                            [](auto& a, auto&) {
                                // The position A already has from the setup, so the list stays
                                // empty.
                                a.transform.SetLocalPosition({1, 2, 3});
                            },
                            {}},
                      // Kept in place under a parent at the origin: only the parent changes.
                      Write{"ParentKeepingPlacement", [](auto& a, auto& b) { a.SetParent(&b); }, {K("A", R)}},
                      Write{"ParentTakingLocals",
                            [](auto& a, auto& b) {
                                // B now stands at (0, 4, 0). Keeping A's world position (1, 2, 3)
                                // under it takes a new local position, (1, -2, 3), so A is noted
                                // for its placement as well as its parent.
                                b.transform.SetLocalPosition({0, 4, 0});
                                a.SetParent(&b, true);
                            },
                            {K("B", P), K("A", R | P)}},
                      Write{"Deactivated", [](auto& a, auto&) { a.SetActive(false); }, {K("A", S)}},
                      Write{"OrderOfFirstChange",
                            [](auto& a, auto& b) {
                                // B is written first and again last, yet has one entry, at the
                                // place of its first change; the later write does not move it
                                // behind A.
                                b.transform.SetLocalScale({3, 3, 3});
                                a.transform.SetLocalPosition({7, 7, 7});
                                b.transform.SetLocalPosition({1, 0, 0});
                            },
                            {K("B", P), K("A", P)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformChangesTest, ChildrenSwitchedWithTheirParentAreListed) {
    GameObject* root = engine().CreateObject("Root");
    engine().CreateObject("Child", root);
    Taken();
    // Only the root is switched, but the child's activation in the hierarchy changes with it. The
    // child is listed after its parent, with the same kind.
    root->SetActive(false);
    EXPECT_EQ(Taken(), (std::vector<std::string>{K("Root", S), K("Child", S)}));
}

TEST_F(TransformChangesTest, ADestroyedObjectDropsOut) {
    GameObject* a = engine().CreateObject("A");
    GameObject* b = engine().CreateObject("B");
    Taken();
    a->transform.SetLocalPosition({1, 0, 0});
    // B changes too, so the test can tell one entry dropping out from the whole list being
    // cleared.
    b->transform.SetLocalPosition({1, 0, 0});
    engine().Destroy(a);
    Frames(1);  // destroyed at the end of the frame
    EXPECT_EQ(Taken(), std::vector<std::string>{K("B", P)});
}

TEST_F(TransformChangesTest, TheVersionGrowsWithEveryChange) {
    GameObject* a = engine().CreateObject("A");
    const auto before = engine().transformChanges().version();
    a->transform.SetLocalPosition({1, 0, 0});
    a->transform.SetLocalPosition({2, 0, 0});
    // The version counts writes, not listed objects: two moves of the same object add 2, though
    // the list would hold it once.
    EXPECT_EQ(engine().transformChanges().version(), before + 2);
    // Writing the position it already has leaves the version alone, so a reader can compare
    // versions to learn whether anything changed.
    a->transform.SetLocalPosition({2, 0, 0});
    EXPECT_EQ(engine().transformChanges().version(), before + 2);
}

}  // namespace
}  // namespace rh::test
