// Remapped keys and pad buttons: what a press means once the player has moved actions, and the binding
// the controls panel takes from the next press, stored and read back as SDL names after a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/desktop/InputMapping.h"
#include "platform/desktop/StoredBindings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerSettings.h"
#include "platform/engine/Store.h"

namespace rh::desktop {
namespace {

struct Press {
    const char* name;
    const char* means;
};

TEST(Remap, AMovedActionAnswersToItsNewKeyAndGivesUpOnlyItsMainDefault) {
    // Jump moved to Q, forward moved to Space (taking it from jump), sprint moved to the pad's X.
    Bindings b;
    b.keys = {{"space", "Q"}, {"w", "Space"}};
    b.buttons = {{"space", "x"}};
    for (const Press& p : {Press{"Q", "space"}, Press{"q", "space"}, Press{"Space", "w"}, Press{"W", ""},
                           Press{"Up", "up"}, Press{"Return", "space"}, Press{"Escape", "escape"},
                           Press{"Left Shift", "shift"}, Press{"F1", ""}}) {
        EXPECT_EQ(GameKeyForSdlKey(p.name, b), p.means) << p.name;
    }
    for (const Press& p : {Press{"x", "space"}, Press{"a", ""}, Press{"dpup", "up"}, Press{"b", "escape"},
                           Press{"start", "p"}}) {
        EXPECT_EQ(GameKeyForControllerButton(p.name, b), p.means) << p.name;
    }
    // Nothing moved: the defaults exactly.
    EXPECT_EQ(GameKeyForSdlKey("Space", Bindings{}), "space");
    EXPECT_EQ(GameKeyForControllerButton("a", Bindings{}), "space");
}

class StoredRemap : public ::testing::Test {
protected:
    StoredRemap()
        : dir_(std::filesystem::temp_directory_path() / ("rh-remap-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        Restart();
    }
    ~StoredRemap() override {
        PlayerSettings::CancelRemap();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    // The game starting again on the same stored data.
    void Restart() {
        engine_.reset();
        Engine::Settings s;
        s.dataDir = dir_;
        engine_ = std::make_unique<Engine>(s);
        engine_->SetStore(Store::Open(Store::FileIn(dir_), [](const std::string& e) { ADD_FAILURE() << e; }));
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(StoredRemap, TheNextPressIsTakenStoredAndKeptAcrossARestart) {
    constexpr int kQ = 'q', kEscape = 27, kPadX = 2, kPadA = 0;  // SDL's codes
    EXPECT_FALSE(TakeForRemap(false, kQ)) << "nothing waits: the game hears the press";

    PlayerSettings::RequestRemap("space");
    EXPECT_TRUE(TakeForRemap(false, kQ));
    EXPECT_EQ(PlayerSettings::PendingRemap(), "");
    PlayerSettings::RequestRemap("shift");
    EXPECT_TRUE(TakeForRemap(true, kPadX));
    // Escape cancels and binds nothing: it stays the back key.
    PlayerSettings::RequestRemap("p");
    EXPECT_TRUE(TakeForRemap(false, kEscape));
    EXPECT_EQ(PlayerSettings::KeyBinding("p"), 0);

    Restart();
    const Bindings b = StoredBindings();
    EXPECT_EQ(b.keys, (std::map<std::string, std::string>{{"space", "Q"}}));
    EXPECT_EQ(b.buttons, (std::map<std::string, std::string>{{"shift", "x"}}));
    EXPECT_EQ(GameKeyForSdlKey("Q", b), "space");
    EXPECT_EQ(GameKeyForSdlKey("Space", b), "");
    EXPECT_EQ(GameKeyForControllerButton("x", b), "shift");
    PlayerSettings::SetNamer(&BindingName);
    EXPECT_EQ(PlayerSettings::BindingName("space"), "Q");
    EXPECT_EQ(PlayerSettings::BindingName("shift"), "Pad x");

    // The pad's A given to sprint: jump keeps Q on the keyboard and gives up A.
    PlayerSettings::RequestRemap("shift");
    EXPECT_TRUE(TakeForRemap(true, kPadA));
    EXPECT_EQ(GameKeyForControllerButton("a", StoredBindings()), "shift");
    PlayerSettings::ResetBindings();
    EXPECT_TRUE(StoredBindings().keys.empty());
    EXPECT_EQ(GameKeyForSdlKey("Space", StoredBindings()), "space");
    PlayerSettings::SetNamer(nullptr);
}

}  // namespace
}  // namespace rh::desktop
