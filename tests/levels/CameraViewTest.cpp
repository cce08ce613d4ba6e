// What the cameras see in the real levels: along the bot's whole route, in every fall and through the
// victory shot, no decor (a pole, a tree, a rock, a hoop) and no ground block stands between the camera
// and the rider. The shapes are taken from the level file, not from the physics world, so that decor
// the cameras cannot see fails here too.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "gameplay/GameContoller.h"
#include "levels/LevelBot.h"
#include "levels/LevelGeometry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterCamera.h"
#include "tests/levels/GameFixture.h"

namespace levels_test {
namespace {

// How far inside a shape a point must be to count as hidden behind it: the drawn meshes are a little
// smaller than these shapes (a cylinder's facets, a hoop's tube).
constexpr float kInside = 0.05f;

bool InBox(const glm::vec3& local, const glm::vec3& size) {
    const glm::vec3 d = glm::abs(local) - (size * 0.5f - glm::vec3(kInside));
    return d.x < 0 && d.y < 0 && d.z < 0;
}

// Whether `p` (in the level's coordinates) lies inside the decor piece as it is drawn.
bool InDecor(const levels::DecorPlan& d, const glm::vec3& p) {
    const float yaw = glm::radians(d.yaw);
    const glm::vec3 w = p - d.at;
    // Into the piece's own axes: undo its turn about world up.
    const glm::vec3 local(w.x * std::cos(yaw) - w.z * std::sin(yaw), w.y,
                          w.x * std::sin(yaw) + w.z * std::cos(yaw));
    switch (d.mesh) {
        case rh::MeshKind::Sphere:
            return glm::length(local / (d.size * 0.5f)) < 1.0f - kInside;
        case rh::MeshKind::Cylinder:
            return glm::length(glm::vec2(local.x, local.z) / (glm::vec2(d.size.x, d.size.z) * 0.5f)) <
                       1.0f - kInside &&
                   std::abs(local.y) < d.size.y * 0.5f - kInside;
        case rh::MeshKind::Ring: {
            // A tube of radius 0.08 round a circle of radius 0.42, in the XY plane of its unit size.
            const glm::vec3 u = local / d.size;
            return glm::length(glm::vec2(glm::length(glm::vec2(u.x, u.y)) - 0.42f, u.z)) < 0.08f - 0.01f;
        }
        default:
            return InBox(local, d.size);
    }
}

class CameraView : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { Begin(); }
    // A fresh attempt at the level: the scene loaded anew, with new objects.
    void Begin() {
        Start(GetParam());
        std::string error;
        ASSERT_TRUE(levels::RunningLevel(engine(), plan, origin, error)) << error;
        camera = Object("CameraInGame");
        follow = camera->GetComponent<rh::CharacterCamera>();
        rider = Object("Character");
        ASSERT_TRUE(camera && follow && rider);
    }

    // What hides the rider from the camera this frame, or "" when the view is clear: the line from the
    // point the camera looks at (the play camera's pivot, or the victory shot's) out to the camera.
    std::string Hidden() const {
        const bool victory = !follow->enabled();
        const glm::vec3 from = victory
                                   ? Object("RotatingCamobj")->transform.position()
                                   : rider->transform.position() + glm::vec3(0.0f, follow->pivotHeight, 0.0f);
        const glm::vec3 to = camera->transform.position();
        for (const levels::DecorPlan& d : plan.decor)
            if (InDecor(d, from - origin)) return "";  // the rider itself is inside the piece
        const int steps = static_cast<int>(glm::distance(from, to) / 0.02f) + 1;
        for (int i = 1; i <= steps; ++i) {
            const glm::vec3 p =
                glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)) - origin;
            for (const levels::DecorPlan& d : plan.decor)
                if (InDecor(d, p)) return Where(d.place, victory);
            for (const levels::Block& b : plan.ground)
                if (InBox(p - b.at, b.size)) return Where(b.place, victory);
        }
        return "";
    }
    std::string Where(const std::string& place, bool victory) const {
        std::ostringstream s;
        const glm::vec3 at = rider->transform.position() - origin;
        s << place << (victory ? " in the victory shot" : " in play") << " at " << rh::Time::time()
          << " s, the rider at " << at.x << ", " << at.y << ", " << at.z;
        return s.str();
    }
    // One frame of the game, and the view checked after it.
    void Tick() {
        host().Tick();
        if (hidden.empty()) hidden = Hidden();
    }

    levels::LevelPlan plan;
    glm::vec3 origin{0.0f};
    rh::GameObject* camera = nullptr;
    rh::CharacterCamera* follow = nullptr;
    rh::GameObject* rider = nullptr;
    std::string hidden;  // the first view found hidden
};

TEST_P(CameraView, TheRiderIsInViewAlongTheRouteAndThroughTheVictoryShot) {
    const levels::BotRun run = levels::RunBot(engine(), [this] { Tick(); });
    ASSERT_TRUE(run.ok) << run.error;
    if (plan.kind != levels::LevelKind::Tutorial) {  // the tutorial ends in the level selection instead
        ASSERT_FALSE(follow->enabled()) << "the bot's run ends in the victory shot";
        for (int frame = 0; frame < 5 * 60 && rh::Time::timeScale() > 0.0f; ++frame) Tick();
    }
    EXPECT_EQ(hidden, "");
}

TEST_P(CameraView, TheRiderIsInViewAllTheWayDownEveryFall) {
    const size_t falls = levels::FallPoints(plan).size();
    for (size_t k = 0; k < falls; ++k) {
        if (k > 0) Begin();
        const levels::BotRun run = levels::RunBot(
            engine(), [this] { Tick(); }, static_cast<int>(k));
        ASSERT_TRUE(run.ok) << run.error;
        // What stays on screen behind the panel or the fade.
        Tick();
        EXPECT_EQ(hidden, "") << "fall point " << k;
        hidden.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CameraView, ::testing::Range(0, 15));

}  // namespace
}  // namespace levels_test
