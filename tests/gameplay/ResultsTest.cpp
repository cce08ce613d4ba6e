// The completion panel's results: the time to the win, the lives left, the stars by the number of falls,
// and the best stars kept per level under the game's own keys.
#include <gtest/gtest.h>

#include "gameplay/CharacterfallCollide.h"
#include "gameplay/LevelResult.h"
#include "platform/engine/Ui.h"
#include "state/GameManager.h"
#include "state/LevelStars.h"
#include "tests/gameplay/LevelFixture.h"

namespace gameplay_test {
namespace {

using nlohmann::json;

json Named(const std::string& name, json components = json::array(), json children = json::array()) {
    return json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}
json TextObject(const std::string& name) {
    return Named(name, json::array({{{"type", "Text"}, {"fields", {{"text", "?"}}}}}));
}
json Refs(std::initializer_list<const char*> names) {
    json out = json::array();
    for (const char* n : names) out.push_back({{"ref", n}});
    return out;
}

TEST(LevelStars, ThreeForNoFallTwoForOneOrTwoOneOtherwise) {
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {7, 1}, {-1, 3}};
    for (auto [falls, stars] : cases) EXPECT_EQ(StarsForFalls(falls), stars) << falls;
    EXPECT_EQ(BestStarsKey(0), "RhStars0");
    EXPECT_EQ(BestStarsKey(13), "RhStars13");
}

class Results : public LevelTest {
protected:
    void Play(int level) {
        json scene = SceneJson({});
        // The results objects beside the two completion panels (popups 3 and 4).
        json stars = json::array();
        for (int i = 0; i < 3; ++i)
            stars.push_back(Named("Star" + std::to_string(i), json::array({{{"type", "Image"}}})));
        scene["objects"].push_back(Named("Stars", json::array(), stars));
        scene["objects"].push_back(Named("Stars10", json::array(), stars));
        for (const char* t : {"Time", "Lives", "Time10", "Lives10"})
            scene["objects"].push_back(TextObject(t));
        scene["objects"].push_back(Named("Best"));
        scene["objects"].push_back(Named("Best10"));
        scene["objects"].push_back(
            Named("Results", json::array({{{"type", "LevelResult"},
                                           {"fields",
                                            {{"panels", Refs({"Popup3", "Popup4"})},
                                             {"timeTexts", Refs({"Time", "Time10"})},
                                             {"livesTexts", Refs({"Lives", "Lives10"})},
                                             {"starRows", Refs({"Stars", "Stars10"})},
                                             {"bestTexts", Refs({"Best", "Best10"})}}}}})));
        store().SetInt("DemoPlayed", 1);
        store().SetInt("LevelNo", level);
        LoadScene(scene);
        Frames(1);
    }
    void Win() {
        controller().LevelWin();
        Seconds(5.2);
        Frames(60);  // the stars pop in on the real clock under the stopped time
    }
    std::string TextOf(const std::string& name) const { return Obj(name).GetComponent<rh::Text>()->text; }
    int GoldStars(const std::string& row) const {
        int n = 0;
        for (rh::GameObject* star : Obj(row).children()) {
            const glm::vec4 c = star->GetComponent<rh::Image>()->color;
            n += c.a > 0.9f && c.b < 0.5f && star->transform.localScale().x > 0.9f;
        }
        return n;
    }
};

TEST_F(Results, ThePanelShowsTheTimeTheLivesLeftAndTheStarsForTheFalls) {
    struct Case {
        int falls;
        const char* lives;
        int stars;
    };
    for (const Case c : {Case{0, "4", 3}, Case{1, "3", 2}, Case{2, "2", 2}, Case{3, "1", 1}}) {
        rh::Time::SetTimeScale(1.0f);
        GameManager::Instance().win = false;
        Play(5);
        Seconds(65.4);
        for (int i = 0; i < c.falls; ++i) Touch<CharacterfallCollide>("Level5.Fall");
        Win();
        EXPECT_TRUE(Active("Popup3"));
        EXPECT_EQ(TextOf("Time"), "1:05") << c.falls;  // the victory shot's five seconds do not count
        EXPECT_EQ(TextOf("Lives"), c.lives) << c.falls;
        EXPECT_EQ(GoldStars("Stars"), c.stars) << c.falls;
        EXPECT_EQ(TextOf("Time10"), "?");  // the other panel is left alone
    }
}

TEST_F(Results, TheBestStarsOfEachLevelAreKeptAndANewBestIsAnnounced) {
    // Three falls: one star, a first best.
    Play(4);
    for (int i = 0; i < 3; ++i) Touch<CharacterfallCollide>("Level4.Fall");
    Win();
    EXPECT_EQ(store().GetInt("RhStars4"), 1);
    EXPECT_TRUE(ActiveSelf("Best"));

    // A clean run raises it; a worse one after leaves it and announces nothing.
    rh::Time::SetTimeScale(1.0f);
    GameManager::Instance().win = false;
    Play(4);
    Win();
    EXPECT_EQ(store().GetInt("RhStars4"), 3);
    EXPECT_TRUE(ActiveSelf("Best"));
    rh::Time::SetTimeScale(1.0f);
    GameManager::Instance().win = false;
    Play(4);
    Touch<CharacterfallCollide>("Level4.Fall");
    Win();
    EXPECT_EQ(store().GetInt("RhStars4"), 3);
    EXPECT_FALSE(ActiveSelf("Best"));
    EXPECT_EQ(BestStars(4), 3);
    EXPECT_EQ(store().GetInt("RhStars5"), 0);  // other levels untouched

    // A damaged stored value reads as what it can mean, and nothing is kept for a level that is not one.
    store().SetInt("RhStars6", 9);
    EXPECT_EQ(BestStars(6), 3);
    store().SetInt("RhStars7", -3);
    EXPECT_EQ(BestStars(7), 0);
    EXPECT_FALSE(KeepBestStars(15, 3));
    EXPECT_FALSE(KeepBestStars(-1, 3));
    EXPECT_EQ(BestStars(99), 0);
}

TEST_F(Results, ALevelWithoutLivesShowsNoneToCountAndTheOwnPanelGetsTheResults) {
    // Level 10 has its own completion panel (popups[4]).
    Play(10);
    Win();
    EXPECT_TRUE(Active("Popup4"));
    EXPECT_EQ(TextOf("Time"), "?");
    EXPECT_NE(TextOf("Time10"), "?");
    EXPECT_EQ(GoldStars("Stars10"), 3);

    // Level 9 counts no lives: the panel says so rather than showing four.
    rh::Time::SetTimeScale(1.0f);
    GameManager::Instance().win = false;
    Play(9);
    Win();
    EXPECT_TRUE(Active("Popup3"));
    EXPECT_EQ(TextOf("Lives"), "-");
}

}  // namespace
}  // namespace gameplay_test
