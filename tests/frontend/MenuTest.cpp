/*
 * Runs the main menu against a written scene: its start sequence, the play button, the dialogs,
 * the links and the rewarded offer. The static MenuScript::isPress is the thread through these
 * tests: opening a dialog sets it, other openers then do nothing, and closing clears it. Start
 * loads the scene and runs one frame, after which the tests press buttons by direct calls and step
 * time with Seconds. Waits are checked from both sides, a few frames before and a few frames after
 * they are due.
 */
#include <gtest/gtest.h>

#include "frontend/MenuScript.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/RenderSettings.h"
#include "tests/frontend/FrontendFixture.h"
#include "tests/frontend/Scenes.h"

namespace rh::test {
namespace {

class MenuTest : public FrontendTest {
protected:
    void SetUp() override {
        WriteScene("Menu", MenuScene());
        WriteScene("GamePlay", EmptyScene());
        WriteScene("LevelSelction", EmptyScene());
        store().SetInt("Policy", 1);
    }
    MenuScript* Start() {
        EXPECT_TRUE(engine().LoadSceneNow("Menu"));
        Frames(1);
        return Get<MenuScript>("Menu");
    }
    // Runs a menu operation by its name, with no arguments, which lets a table of names choose the
    // button. The result of the lookup is used unchecked, so the name must be one that
    // MenuScript's type knows.
    void Call(MenuScript* menu, const std::string& op) { menu->type().FindOperation(op)->call(*menu, {}); }
};

TEST_F(MenuTest, StartSequenceSetsTimeAndScreenAndRevealsTheInterfaceAfterASecond) {
    // Stopped time and paused audio are set first, so the checks below can pass only if the menu's
    // own start puts both back.
    Time::SetTimeScale(0.0f);
    engine().audio().SetPause(true);
    MenuScript* menu = Start();
    EXPECT_EQ(MenuScript::instance.get(), menu);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine().audio().pause());
    EXPECT_TRUE(Music()->ignoreListenerPause);
    EXPECT_EQ(Count("P music"), 1) << "the menu starts the music";
    EXPECT_EQ(Application::sleepTimeout(), SleepTimeout::NeverSleep);
    EXPECT_EQ(store().GetInt("ConsentSet"), 1);
    EXPECT_FALSE(Active("Title"));
    // The title is still hidden after 57 more frames and shown after another 6, which encloses the
    // one second (60 frames) of the reveal.
    Seconds(0.95);
    EXPECT_FALSE(Active("Title"));
    Seconds(0.1);
    EXPECT_TRUE(Active("Title"));
}

TEST_F(MenuTest, TheSkyTurnsWithGameTimeAndKeepsItsAngleWhenTheMenuIsReentered) {
    Start();
    Seconds(2);
    EXPECT_NEAR(Sky().GetFloat("_Rotation"), 0.5 * Time::time(), 1e-4);
    Start();
    Seconds(1);
    EXPECT_NEAR(Sky().GetFloat("_Rotation"), 0.5 * Time::time(), 1e-4);
    // The angle is half a degree per second of total game time, not of time since the menu loaded.
    // After about 3 s in two visits it is near 1.5, while a sky that started again on the second
    // visit would be near 0.5.
    EXPECT_GT(Sky().GetFloat("_Rotation"), 1.4f);
}

// A stored "DemoPlayed" and the scene that play must then load: 0 goes straight to the game, while
// 1 and 4 both go to level selection, so more than the value 1 counts as played.
struct PlayCase {
    int demoPlayed;
    const char* scene;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << "DemoPlayed " << c.demoPlayed << " -> " << c.scene;
}
class MenuPlay : public MenuTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MenuPlay, PlayLoadsItsSceneSixSecondsLaterAndHoldsTheMenuMeanwhile) {
    store().SetInt("DemoPlayed", GetParam().demoPlayed);
    MenuScript* menu = Start();
    menu->BtnPlay();
    EXPECT_TRUE(MenuScript::isPress);
    EXPECT_TRUE(Active("LoadingPanel"));
    EXPECT_FALSE(Active("MainUI"));
    EXPECT_EQ(Count("P play"), 1);
    EXPECT_EQ(Count("H success"), 1);
    // The back key stays down for the whole wait. The guard set by BtnPlay has to hold the exit
    // dialog back on each of those frames, not just on the first.
    Key("escape", true);
    // 357 frames, then 6 more below, so the change of scene has to fall around frame 360, which is
    // 6 s.
    Seconds(5.95);
    EXPECT_EQ(engine().activeSceneName(), "Menu");
    EXPECT_FALSE(Active("ExitDailog"));
    Seconds(0.1);
    EXPECT_EQ(engine().activeSceneName(), GetParam().scene);
}

INSTANTIATE_TEST_SUITE_P(DemoPlayed, MenuPlay,
                         ::testing::Values(PlayCase{0, "GamePlay"}, PlayCase{1, "LevelSelction"},
                                           PlayCase{4, "LevelSelction"}));

struct GuardCase {
    const char* opener;
    const char* opens;  // the object it shows
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.opener << " opens " << c.opens; }
class MenuGuard : public MenuTest, public ::testing::WithParamInterface<GuardCase> {};

// Whatever set the guard, the back key, the exit and policy buttons and the settings button do nothing.
TEST_P(MenuGuard, WhileTheGuardIsSetNothingElseOpens) {
    MenuScript* menu = Start();
    Call(menu, GetParam().opener);
    EXPECT_TRUE(MenuScript::isPress);
    EXPECT_TRUE(Active(GetParam().opens));
    // Taken after the opener ran, because openers differ: BtnPlay hides the main buttons and the
    // rewarded offer leaves them showing. What matters is that the blocked presses below do not
    // change it.
    const bool mainUi = Active("MainUI");
    Key("escape", true);
    Frames(3);
    Key("escape", false);
    for (const char* op : {"BtnExit", "BtnPrivacyPolicy", "BtnSetting"}) Call(menu, op);
    for (const char* other : {"ExitDailog", "PolicyPanel", "SettingPanel"}) {
        // The opener's own panel is rightly open and is left out. For BtnPlay and the rewarded
        // offer, whose objects are not in this list, all three panels are checked.
        if (std::string(other) != GetParam().opens) {
            EXPECT_FALSE(Active(other)) << other;
        }
    }
    EXPECT_EQ(Active("MainUI"), mainUi);
}

INSTANTIATE_TEST_SUITE_P(Openers, MenuGuard,
                         ::testing::Values(GuardCase{"BtnExit", "ExitDailog"},
                                           GuardCase{"BtnPrivacyPolicy", "PolicyPanel"},
                                           GuardCase{"BtnPlay", "LoadingPanel"},
                                           GuardCase{"ShowrewardedAdPopUp", "RewardedOffer"},
                                           GuardCase{"BtnSetting", "SettingPanel"}));

TEST_F(MenuTest, TheHeldBackKeyOpensTheExitDialogOnceAndAgainAfterNo) {
    MenuScript* menu = Start();
    Key("escape", true);
    Frames(1);
    EXPECT_TRUE(Active("ExitDailog"));
    EXPECT_FALSE(Active("MainUI"));
    // BtnNo clears the guard while the key is still down. The menu reads the key's state on each
    // frame, so a single further frame is enough to open the dialog again.
    menu->BtnNo();
    EXPECT_FALSE(Active("ExitDailog"));
    Frames(1);
    EXPECT_TRUE(Active("ExitDailog")) << "held, not pressed: the key opens it again";
    Key("escape", false);
    menu->BtnYes();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(MenuTest, AcceptingThePolicyStoresItStartsTheRevealAgainAndClearsTheGuard) {
    MenuScript* menu = Start();
    // Lets the reveal from the menu's start finish first. The title hidden by hand below can then
    // come back only through the reveal that BtnAccept starts.
    Seconds(1.1);
    menu->BtnPrivacyPolicy();
    EXPECT_TRUE(Active("PolicyPanel"));
    Object("Title")->SetActive(false);
    menu->BtnAccept();
    EXPECT_EQ(store().GetInt("Policy"), 1);
    EXPECT_FALSE(MenuScript::isPress);
    EXPECT_FALSE(Active("PolicyPanel"));
    EXPECT_TRUE(Active("MainUI"));
    Seconds(1.05);
    EXPECT_TRUE(Active("Title"));
}

TEST_F(MenuTest, RatingAndLinksLeaveTheGuardAndTheMainButtonsAlone) {
    MenuScript* menu = Start();
    menu->RateUs();
    menu->BtnSiteLink();
    menu->BtnMoreGames();
    EXPECT_EQ(store().GetInt("Rate"), 1);
    // An opened link is captured as a "U " line. Both addresses come from the fields MenuScene
    // gives the menu, so the two files must agree on them.
    EXPECT_EQ(Count("U https://site.example/"), 1);
    EXPECT_EQ(Count("U https://store.example/dev"), 1);
    EXPECT_EQ(Count("P click"), 3);
    EXPECT_FALSE(MenuScript::isPress);
    EXPECT_TRUE(Active("MainUI"));
}

TEST_F(MenuTest, RewardedCoinsAddUpAndTheNoticesCloseEverythingAfterTwoSeconds) {
    MenuScript* menu = Start();
    store().SetInt("Coins", 40);
    // A successful ad pays 300 coins on top of what is stored: 40 becomes 340, then 640. The guard
    // must be clear after each round, or the next offer could not open.
    for (int expected : {340, 640}) {
        menu->ShowrewardedAdPopUp();
        menu->SucessAd();
        EXPECT_EQ(store().GetInt("Coins"), expected);
        EXPECT_FALSE(MenuScript::isPress);
    }
    // Offline: the no-internet notice for 2 s of game time, then every popup closes.
    engine().app().reachability = NetworkReachability::NotReachable;
    menu->ShowrewardedAdPopUp();
    menu->YesRewardedbtn();
    EXPECT_FALSE(Active("RewardedOffer"));
    EXPECT_TRUE(Active("NoInternet"));
    // 117 frames, then 6 more below, around the 120 frames of the 2 s notice. The guard stays set
    // for as long as the notice shows.
    Seconds(1.95);
    EXPECT_TRUE(Active("NoInternet"));
    EXPECT_TRUE(MenuScript::isPress);
    Seconds(0.1);
    EXPECT_FALSE(Active("NoInternet"));
    EXPECT_FALSE(MenuScript::isPress);
    // A failed ad: its notice for 2 s, then the same closing, also of an offer opened meanwhile.
    menu->FailAd();
    // This offer opens while the failure notice is already counting down. When that wait ends it
    // closes the offer and clears the guard too, although the offer itself was never answered.
    menu->ShowrewardedAdPopUp();
    EXPECT_TRUE(Active("AdNotLoaded"));
    Seconds(2.05);
    EXPECT_FALSE(Active("AdNotLoaded"));
    EXPECT_FALSE(Active("RewardedOffer"));
    EXPECT_FALSE(MenuScript::isPress);
    // Still the 640 from the two successful ads: neither the offline attempt nor the failed ad
    // pays anything.
    EXPECT_EQ(store().GetInt("Coins"), 640);
}

TEST_F(MenuTest, AnOfferAcceptedOnlineWithoutAnAdManagerClosesAndKeepsTheGuard) {
    MenuScript* menu = Start();
    menu->ShowrewardedAdPopUp();
    menu->YesRewardedbtn();
    EXPECT_FALSE(Active("RewardedOffer"));
    EXPECT_FALSE(Active("NoInternet"));
    // Longer than the 2 s after which the notices close everything, so it also shows that no such
    // closing was started on this path.
    Seconds(3);
    EXPECT_TRUE(MenuScript::isPress) << "no answer comes, so the menu stays held";
    EXPECT_EQ(store().GetInt("Coins"), 0);
}

}  // namespace
}  // namespace rh::test
