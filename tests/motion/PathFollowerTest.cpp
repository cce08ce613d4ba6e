// The spline path follower: constant speed through its waypoints, events once per waypoint in order.
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/motion/PathFollower.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {
namespace {

// Drives a path follower frame by frame and checks where its cart is and which waypoint events
// have fired. A small component on the cart serves as the target of those events: it writes a word
// to one shared list when called, and the tests compare the whole list, so order and repeats
// count. Most tests build a straight track through the fixture, start the follower, run frames and
// then look; others set points directly or load a scene. The list is a static that outlives a
// test, so the fixture's constructor empties it.
std::vector<std::string>& Heard() {
    static std::vector<std::string> log;
    return log;
}

// Stands in for the ride controller: its operations are what waypoint events call.
class RideLog : public Component {
public:
    // One frame at speed 10 covers about 0.17 units, so a cart slightly past the waypoint still
    // rounds to its coordinate: 5.1 is logged as "gap at 5".
    void Gap() {
        Heard().push_back("gap at " +
                          std::to_string(static_cast<int>(std::lround(transform().position().x))));
    }
    void Land() { Heard().push_back("land"); }
    void End() {
        Heard().push_back("end");
        if (stopAtEnd) GetComponent<PathFollower>()->Stop();
    }
    void Derail() {
        Heard().push_back("derail");
        rh::Destroy(GetComponent<PathFollower>());  // no Stop: removal alone ends the movement
    }
    bool stopAtEnd = false;
    static void Bind(Binder<RideLog>& b) {
        // These strings are the names that events give in their calls, both in Track and in the
        // scene JSON, so renaming one here means renaming it there too.
        b.Op("Gap", &RideLog::Gap)
            .Op("Land", &RideLog::Land)
            .Op("End", &RideLog::End)
            .Op("Derail", &RideLog::Derail);
    }
};
RH_REGISTER(RideLog);

class PathFollowerTest : public EngineTest {
protected:
    PathFollowerTest() { Heard().clear(); }
    // A straight track of waypoints every 5 units along +X, with events bound by name as a level does.
    PathFollower* Track(GameObject* cart, int waypoints, std::vector<std::pair<int, std::string>> calls) {
        // The cart must already carry its RideLog, because the bindings below look it up now and
        // not when an event fires. Five waypoints give a track of 20 units, which takes 2 seconds
        // at speed 10.
        auto* f = cart->AddComponent<PathFollower>();
        for (int i = 0; i < waypoints; ++i) f->points.push_back({5.0f * i, 0, 0});
        f->speed = 10.0f;
        for (auto& [wp, op] : calls) {
            WaypointEvent e;
            e.waypoint = wp;
            e.calls.push_back(Binding{cart->GetComponent<RideLog>(), op, {}});
            f->events.push_back(e);
        }
        return f;
    }
};

TEST_F(PathFollowerTest, WaitsForStartThenPassesWaypointsInOrderFiringEachOnce) {
    GameObject* cart = engine().CreateObject("Trolley");
    cart->AddComponent<RideLog>();
    // Waypoint 1 is listed twice with waypoint 2 in between, so the follower has to fire by
    // position on the path and not by place in the list.
    PathFollower* f = Track(cart, 5, {{1, "Gap"}, {2, "Land"}, {1, "Land"}, {4, "End"}});
    Frames(30);
    EXPECT_FALSE(f->isMoving());
    EXPECT_TRUE(Heard().empty());

    f->StartMoving();
    // The run takes 120 frames; the 30 spare ones would show an event firing twice or a cart that
    // goes on past the end.
    Frames(150);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"gap at 5", "land", "land", "end"}));
    EXPECT_FALSE(f->isMoving());
    EXPECT_NEAR(cart->transform.position().x, 20.0f, 1e-4f);
}

TEST_F(PathFollowerTest, MovesAtAConstantSpeedAlongACurveThroughItsPoints) {
    GameObject* cart = engine().CreateObject("Cart");
    auto* f = cart->AddComponent<PathFollower>();
    f->points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 2, 10}};
    f->speed = 6.0f;
    f->StartMoving();
    std::vector<float> steps;
    // Read after StartMoving, so the first step is measured from wherever the start puts the cart.
    glm::vec3 last = cart->transform.position();
    // The cap of 1000 frames ends the loop if the follower never stops; at 0.1 units a frame it
    // allows for 100 units, far more than this path.
    while (f->isMoving() && steps.size() < 1000) {
        Frames(1);
        steps.push_back(glm::length(cart->transform.position() - last));
        last = cart->transform.position();
    }
    steps.pop_back();  // the last frame stops at the end
    // Speed 6 at 60 frames a second is 0.1 units a frame. The slack of 4 percent leaves room for
    // measuring straight lines between points on a curve.
    for (float s : steps) EXPECT_NEAR(s, 6.0f / 60.0f, 0.004f);
    // The curve goes through every waypoint.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(glm::length(f->spline().PointAt(f->spline().WaypointDistance(i)) -
                              f->points[static_cast<size_t>(i)]),
                  1e-4f);
    // The straight lines between the points add up to 10 + 10 + 10.2 = 30.2, and a curve through
    // the same points can't be shorter.
    EXPECT_GT(f->spline().Length(), 30.0f);
}

TEST_F(PathFollowerTest, FacesAlongThePathAndKeepsUpUp) {
    GameObject* cart = engine().CreateObject("Cart");
    auto* f = cart->AddComponent<PathFollower>();
    f->points = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}};
    f->StartMoving();
    Frames(10);
    EXPECT_NEAR(cart->transform.forward().z, 1.0f, 1e-3f);
    EXPECT_NEAR(cart->transform.up().y, 1.0f, 1e-3f);
}

TEST_F(PathFollowerTest, StopHaltsAndStartGoesBackToThePathsStart) {
    GameObject* cart = engine().CreateObject("Cart");
    cart->AddComponent<RideLog>();
    PathFollower* f = Track(cart, 3, {{0, "Land"}});
    f->StartMoving();
    // Half of the one-second run, so the cart stops in mid-track near x = 5 and going back to 0 is
    // a visible jump.
    Frames(30);
    f->Stop();
    const float x = cart->transform.position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(cart->transform.position().x, x);
    f->StartMoving();
    // No frame runs between the start and this check: StartMoving itself puts the cart back at the
    // first waypoint.
    EXPECT_FLOAT_EQ(cart->transform.position().x, 0.0f);
    Frames(1);
    // The event at waypoint 0 fires again on the second start, so firing once holds for one run
    // and not for the life of the follower.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"land", "land"}));
}

TEST_F(PathFollowerTest, RemovingTheFollowerFromAnEventEndsAllMovement) {
    GameObject* cart = engine().CreateObject("Trolley");
    cart->AddComponent<RideLog>();
    PathFollower* f = Track(cart, 5, {{2, "Derail"}, {3, "Land"}});
    f->StartMoving();
    // The cart reaches waypoint 2 at x = 10 after 60 frames. The other 60 would take it past
    // waypoint 3, so a missing "land" shows that the movement really ended.
    Frames(120);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"derail"}));
    EXPECT_EQ(cart->GetComponent<PathFollower>(), nullptr);
    // The allowance is one frame of travel, since the cart may overshoot the waypoint within the
    // frame that fires the event.
    EXPECT_NEAR(cart->transform.position().x, 10.0f, 10.0f / 60.0f + 1e-4f);
}

TEST_F(PathFollowerTest, ScenesBindWaypointEventsByNameAndPathsByChildObjects) {
    WriteScene("Ride", R"({"objects": [
      {"name": "Track", "children": [
        {"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [0, 0, 4]}, {"name": "P2", "position": [0, 0, 8]}]},
      {"name": "Trolley", "components": [
        {"type": "RideLog"},
        {"type": "PathFollower", "fields": {"path": {"ref": "Track"}, "speed": 8, "playOnStart": true,
          "events": [{"waypoint": 1, "calls": [{"target": {"ref": "Trolley"}, "component": "RideLog", "op": "Land"}]},
                     {"waypoint": 2, "calls": [{"target": {"ref": "Trolley"}, "component": "RideLog", "op": "End"}]}]}}]}
    ]})");
    ASSERT_TRUE(engine().LoadSceneNow("Ride"));
    // The path is 8 units long at speed 8, so it is done after 60 frames. Nothing here calls
    // StartMoving; playOnStart does that work.
    Frames(90);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"land", "end"}));
    EXPECT_NEAR(engine().Find("Trolley")->transform.position().z, 8.0f, 1e-4f);
}

TEST_F(PathFollowerTest, ABrokenEventInASceneNamesThePlace) {
    WriteScene("Bad", R"({"objects": [
      {"name": "Trolley", "components": [{"type": "PathFollower", "fields": {"events": [{"calls": []}]}}]}]})");
    EXPECT_FALSE(engine().LoadSceneNow("Bad"));
    bool named = false;
    // The event in the scene has no "waypoint" field. A line counts when it starts with "E " and
    // mentions that field, so the wording around it may change freely.
    for (auto& l : lines) named |= l.rfind("E ", 0) == 0 && l.find("waypoint") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(PathFollowerTest, AFollowerWithoutWaypointsSaysSoAndStaysPut) {
    GameObject* cart = engine().CreateObject("Cart");
    auto* f = cart->AddComponent<PathFollower>();
    f->StartMoving();
    Frames(10);
    EXPECT_FALSE(f->isMoving());
    EXPECT_TRUE(HasLine("E PathFollower on 'Cart' has no waypoints"));
}

}  // namespace
}  // namespace rh::test
