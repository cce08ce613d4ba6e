// The bot as a test of a level: it wins a level along its route with the player's controls, and when a
// level cannot be played as its file says, it stops with the file, the route step and where the player is.
#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/GameContoller.h"
#include "platform/motion/PathFollower.h"
#include "state/GameManager.h"
#include "tests/levels/GameFixture.h"

namespace levels_test {
namespace {

using nlohmann::json;

class LevelBot : public GameTest {};

TEST_F(LevelBot, WinsALevelWithTheControlsAndNoFall) {
    Start(0);
    const levels::BotRun run = Bot();
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(HasLine("I Level Win"));
    EXPECT_EQ(GameContoller::Instance->FallCount, 0);
    EXPECT_GT(run.seconds, 5.0);  // it walked: 55 metres do not go by in a moment
}

TEST_F(LevelBot, ARouteThatMissesAJumpFallsAndSaysWhere) {
    json level = ReadLevel("level00");
    level["route"].erase(1);  // the first jump
    WriteLevel("level00", level);
    Start(0);
    const levels::BotRun run = Bot();
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error.rfind("level00 route[", 0), 0u) << run.error;
    EXPECT_NE(run.error.find(": fell"), std::string::npos) << run.error;
}

TEST_F(LevelBot, AFallTestFailsWhenNoFallZoneCatchesThePlayer) {
    json level = ReadLevel("level00");
    level["fallZones"] = {{{"at", {0, -12, 200}}, {"size", {10, 2, 10}}}};
    WriteLevel("level00", level);
    Start(0);
    const levels::BotRun run = Bot(0);
    EXPECT_FALSE(run.ok);
    EXPECT_NE(run.error.find("level00 route[2]"), std::string::npos)
        << run.error;  // walking on past the jump
    EXPECT_NE(run.error.find("left the route and no fall zone caught the player"), std::string::npos)
        << run.error;
}

TEST_F(LevelBot, AFallIsCaughtAndThePlayerIsBackOnTheRespawnPoint) {
    Start(0);
    const levels::BotRun run = Bot(1);  // the second gap, after the second checkpoint
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_EQ(GameContoller::Instance->FallCount, 1);
    const glm::vec3 respawn = GameContoller::Instance->CharaterStartPoint[0]->transform.position();
    EXPECT_LT(glm::distance(respawn, GameContoller::Instance->Character->transform.position()), 1.0f);
    EXPECT_GT(respawn.z - GameContoller::Instance->Levels[0]->transform.position().z,
              25.0f);  // moved by a checkpoint
}

TEST_F(LevelBot, InTheLevelWithoutLivesAFallFailsTheLevel) {
    Start(9);
    const levels::BotRun run = Bot(0);
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(GameManager::Instance().gameover);
    EXPECT_TRUE(Active("Level9FailedPanel"));
}

TEST_F(LevelBot, ATrolleyThatIsNotHoppedOverItsGapDerailsIntoTheFallZone) {
    Start(2);
    const levels::LoadedLevel level = levels::LoadLevel(content() / "levels", "level02");
    ASSERT_TRUE(level.ok) << level.error;
    const auto points = levels::FallPoints(level.plan);
    const auto gap = std::find_if(points.begin(), points.end(), [](const levels::FallPoint& p) {
        return p.kind == levels::FallPoint::TrackGap;
    });
    ASSERT_NE(gap, points.end());
    const levels::BotRun run = Bot(static_cast<int>(gap - points.begin()));
    EXPECT_TRUE(run.ok) << run.error;
    EXPECT_TRUE(HasLine("I WayPointHit"));
    EXPECT_EQ(GameContoller::Instance->FallCount, 1);
    EXPECT_EQ(Object("L2_Trolley")->GetComponent<rh::PathFollower>(), nullptr);
}

TEST_F(LevelBot, AskedForAFallPointTheLevelDoesNotHaveItSaysHowManyThereAre) {
    Start(0);
    const levels::BotRun run = Bot(7);
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.error, "level00 has 2 fall points; there is no fall point 7");
}

}  // namespace
}  // namespace levels_test
