// The rider's jump and landing are heard in a real level, through the level's audio pause, once each per
// jump, and not at all with sound off; standing and walking make no sound.
#include <algorithm>

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterInput.h"
#include "state/GameManager.h"
#include "tests/levels/GameFixture.h"

namespace levels_test {
namespace {

class RiderSounds : public GameTest {
protected:
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    void Jump() { Object("Character")->GetComponent<rh::CharacterInput>()->Jump(); }
};

TEST_F(RiderSounds, AJumpAndItsLandingAreHeardOnceEachAndOnlyWithSoundOn) {
    for (bool sound : {true, false}) {
        lines.clear();
        GameManager::Instance().isSound = sound;
        Start(0);
        Frames(90);
        ASSERT_TRUE(engine().audio().pause()) << "the level runs under the audio pause";
        EXPECT_EQ(Count("P jump") + Count("P land"), 0) << "standing still";
        Jump();
        Frames(90);
        EXPECT_EQ(Count("P jump"), sound ? 1 : 0) << sound;
        EXPECT_EQ(Count("P land"), sound ? 1 : 0) << sound;
    }
    GameManager::Instance().isSound = true;
}

}  // namespace
}  // namespace levels_test
