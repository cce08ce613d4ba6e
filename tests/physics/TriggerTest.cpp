// Trigger contacts, recorded over fixed steps: enter and leave once per contact, on both objects.
#include "tests/physics/PhysicsFixture.h"

namespace rh::test {

RH_REGISTER(ContactLog);

namespace {

using Log = std::vector<std::string>;

class TriggerTest : public PhysicsTest {};

// A ball dropped through a trigger zone onto the ground, whatever the ball's tag.
class DropThroughZone : public PhysicsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DropThroughZone, EntersAndLeavesOnceOnBothObjects) {
    Solid("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Trigger("Zone", {0, 3, 0}, {4, 1, 4});
    GameObject* ball = Ball("Ball", {0, 6, 0});
    ball->tag = GetParam();
    Seconds(3.0);
    EXPECT_EQ(Contacts(), (Log{"Zone enter Ball", "Ball enter Zone", "Zone exit Ball", "Ball exit Zone"}));
    EXPECT_EQ(world().openContacts(), 0);
    EXPECT_NEAR(ball->transform.position().y, 0.5f, 0.05f);  // resting on the ground
}

INSTANTIATE_TEST_SUITE_P(AnyTag, DropThroughZone, ::testing::Values("Player", "Crate", "Untagged"));

TEST_F(TriggerTest, StaticGeometryTouchingATriggerIsNoContact) {
    Trigger("Zone", {0, 0, 0}, {2, 2, 2});
    Solid("Wall", {0.5f, 0, 0}, {2, 2, 2});
    Seconds(0.5);
    EXPECT_TRUE(Contacts().empty());
}

TEST_F(TriggerTest, DisablingTheColliderEndsTheContactAndStartsNoNewOne) {
    GameObject* zone = Trigger("Zone", {0, 0, 0}, {4, 4, 4});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    ball->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(0.1);
    ASSERT_EQ(Contacts(), (Log{"Zone enter Ball", "Ball enter Zone"}));
    Contacts().clear();

    zone->GetComponent<Collider>()->SetEnabled(false);
    EXPECT_TRUE(Contacts().empty());  // raised in the next fixed step
    Seconds(0.5);
    EXPECT_EQ(Contacts(), (Log{"Zone exit Ball", "Ball exit Zone"}));

    zone->GetComponent<Collider>()->SetEnabled(true);
    Seconds(0.1);
    EXPECT_EQ(Contacts(), (Log{"Zone exit Ball", "Ball exit Zone", "Zone enter Ball", "Ball enter Zone"}));
}

TEST_F(TriggerTest, DeactivatingAnObjectSendsTheLeaveEvenToItsOwnComponents) {
    GameObject* platform = engine().CreateObject("Platform");
    Trigger("Pad", {0, 0, 0}, {4, 4, 4}, platform);
    GameObject* ball = Ball("Ball", {0, 0, 0});
    ball->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(0.1);
    Contacts().clear();

    platform->SetActive(false);
    Seconds(0.5);
    EXPECT_EQ(Contacts(), (Log{"Pad exit Ball", "Ball exit Pad"}));
    EXPECT_EQ(world().openContacts(), 0);
}

TEST_F(TriggerTest, DestroyingEndsContactsWithoutALeaveAsASceneUnloadDoes) {
    Trigger("Zone", {0, 0, 0}, {4, 4, 4});
    Trigger("Pad", {10, 0, 0}, {4, 4, 4});
    GameObject* ball = Ball("Ball", {0, 0, 0});
    GameObject* rider = Ball("Rider", {10, 0, 0});
    ball->GetComponent<Rigidbody>()->useGravity = false;
    rider->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(0.1);
    ASSERT_EQ(world().openContacts(), 2);
    Contacts().clear();
    Destroy(ball);
    Seconds(0.1);
    WriteScene("Empty", R"({"objects": []})");
    ASSERT_TRUE(engine().LoadSceneNow("Empty"));
    Seconds(0.1);
    EXPECT_TRUE(Contacts().empty());
    EXPECT_EQ(world().openContacts(), 0);
}

// A handler that switches off its own collider on entry, as a one-shot checkpoint does.
class OneShot : public Component {
public:
    int entries = 0;
    void OnTriggerEnter(Collider&) override {
        ++entries;
        GetComponent<Collider>()->SetEnabled(false);
    }
};
RH_REGISTER(OneShot);

TEST_F(TriggerTest, AHandlerSwitchingItsColliderOffGetsOneEntryAndOthersStillHearTheLeave) {
    GameObject* zone = Solid("Checkpoint", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<Collider>()->isTrigger = true;
    auto* shot = zone->AddComponent<OneShot>();
    GameObject* a = Ball("A", {0, 0, 0});
    GameObject* b = Ball("B", {1, 0, 0}, 0.3f);
    a->GetComponent<Rigidbody>()->useGravity = false;
    b->GetComponent<Rigidbody>()->useGravity = false;
    Seconds(1.0);
    EXPECT_EQ(shot->entries, 1);
    // A entered and then left when the checkpoint switched off; B's entry found in the same step never began.
    EXPECT_EQ(Contacts(), (Log{"A enter Checkpoint", "A exit Checkpoint"}));
}

TEST_F(TriggerTest, ATriggerMovedThroughItsParentFollows) {
    GameObject* mover = engine().CreateObject("Mover");
    Trigger("Zone", {0, 0, 0}, {1, 1, 1}, mover);
    GameObject* post = Solid("Post", {5, 0, 0}, {1, 1, 1});
    post->AddComponent<Rigidbody>()->isKinematic = true;
    post->AddComponent<ContactLog>();
    Seconds(0.2);
    EXPECT_TRUE(Contacts().empty());
    mover->transform.Translate({5, 0, 0});
    Seconds(0.1);
    EXPECT_EQ(Contacts(), (Log{"Zone enter Post", "Post enter Zone"}));
    mover->transform.Translate({-5, 0, 0});
    Seconds(0.1);
    EXPECT_EQ(Contacts().size(), 4u);
    EXPECT_EQ(Contacts()[2], "Zone exit Post");
}

TEST_F(TriggerTest, TimeScaleZeroFreezesContactsAndBodies) {
    Trigger("Zone", {0, 2, 0}, {4, 0.5f, 4});
    GameObject* ball = Ball("Ball", {0, 4, 0});
    Seconds(0.3);
    const float y = ball->transform.position().y;
    engine().time().timeScale = 0.0f;
    Seconds(2.0);
    EXPECT_EQ(ball->transform.position().y, y);
    EXPECT_TRUE(Contacts().empty());
    engine().time().timeScale = 1.0f;
    Seconds(1.0);
    EXPECT_LT(ball->transform.position().y, y - 1.0f);
    EXPECT_FALSE(Contacts().empty());
}

TEST_F(TriggerTest, TwoTriggersMeetingReportOneContact) {
    Trigger("Gate", {0, 0, 0}, {2, 2, 2});
    GameObject* cart = Trigger("Cart", {0, 0, 0}, {1, 1, 1});
    cart->AddComponent<Rigidbody>()->isKinematic = true;
    Seconds(0.2);
    EXPECT_EQ(Contacts(), (Log{"Gate enter Cart", "Cart enter Gate"}));
}

}  // namespace
}  // namespace rh::test

namespace rh::test {
namespace {

// Rides what it enters and lets go of what it leaves, as a moving platform's rider does: it takes
// the leave of the old platform before the enter of the new one to stay on the new one.
class Rider : public Component {
public:
    void OnTriggerEnter(Collider& other) override { gameObject().SetParent(&other.gameObject()); }
    void OnTriggerExit(Collider&) override { gameObject().SetParent(nullptr); }
    static void Bind(Binder<Rider>&) {}
};
RH_REGISTER(Rider);

// From one pad into the next within one step, with the pads made in either order: the order of
// creation must not put the new pad's enter before the old pad's leave.
class HopBetweenPads : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HopBetweenPads, TheLeaveComesBeforeTheEnter) {
    const bool newPadFirst = GetParam();
    GameObject *from = nullptr, *to = nullptr;
    if (newPadFirst) to = Trigger("To", {6, 0, 0}, {3, 3, 3});
    from = Trigger("From", {0, 0, 0}, {3, 3, 3});
    if (!newPadFirst) to = Trigger("To", {6, 0, 0}, {3, 3, 3});
    GameObject* rider = Solid("Rider", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    rider->AddComponent<Rigidbody>()->isKinematic = true;
    rider->AddComponent<Rider>();
    Frames(3);
    ASSERT_EQ(rider->parent(), from);
    Contacts().clear();

    rider->transform.SetPosition({6, 0, 0});  // between two steps: out of one pad and into the other
    Frames(3);
    EXPECT_EQ(Contacts(), (Log{"From exit Rider", "To enter Rider"}));
    EXPECT_EQ(rider->parent(), to) << "the rider was dropped from the pad it moved onto";
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, HopBetweenPads, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "NewPadMadeFirst" : "OldPadMadeFirst"; });

}  // namespace
}  // namespace rh::test
