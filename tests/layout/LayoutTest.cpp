// The whole game headless at each window size of a table, walked through every scene and panel as a
// player meets them. At each stop, every control the player can press must lie on the screen and clear of
// every banner slot the ad manager wants shown, and every visible text must fit its rectangle at the size
// the renderer draws it, in its widest translation (texts under a panel, which the player cannot see,
// are left alone).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/TavroAdsNetwork.h"
#include "app/Driver.h"
#include "app/Game.h"
#include "platform/desktop/TextMeasure.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Host.h"
#include "platform/engine/Strings.h"
#include "platform/engine/Ui.h"
#include "state/GameManager.h"

namespace {

namespace fs = std::filesystem;

struct WindowSize {
    int width, height;
};
// How ctest and failure messages name a case (instead of the bytes of the struct).
void PrintTo(const WindowSize& c, std::ostream* os) { *os << c.width << "x" << c.height; }

// From the smallest supported phone-like window to 1440p, and every aspect from 4:3 to 21:9.
const WindowSize kSizes[] = {{800, 480},   {1024, 768},  {1280, 720},  {1280, 800},
                             {1920, 1080}, {2400, 1080}, {2520, 1080}, {2560, 1440}};

std::string Describe(const rh::UiRect& r) {
    std::ostringstream s;
    s << "(" << r.x << "," << r.y << " " << r.w << "x" << r.h << ")";
    return s.str();
}

bool Overlap(const rh::UiRect& a, const rh::UiRect& b) {
    const float tol = 0.5f;  // rounding of the banner's pixels
    return a.x + tol < b.x + b.w && b.x + tol < a.x + a.w && a.y + tol < b.y + b.h && b.y + tol < a.y + a.h;
}

class Tour {
public:
    explicit Tour(WindowSize size) : size_(size) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("rh-layout-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        rh::Host::Options o;
        o.headless = true;
        o.contentDir = fs::path(RAILHOP_SOURCE_DIR) / "content";
        o.dataDir = dir_;
        o.screenWidth = size.width;
        o.screenHeight = size.height;
        host_ = std::make_unique<rh::Host>(o);
        host_->out = [](const std::string&) {};
        GameManager& gm = GameManager::Instance();
        gm.DemoLevel = gm.gameover = gm.timeover = gm.win = false;
        rh::Time::SetTimeScale(1.0f);
        game_ = std::make_unique<rh::Game>(*host_);
        game_->Start();
        driver_ = std::make_unique<rh::Driver>(*host_);
        game_->AddDriverCommands(*driver_);
        std::string error;
        fontOk_ = measure_.Open(error);
        EXPECT_TRUE(fontOk_) << error;
    }
    ~Tour() {
        game_->Stop();
        driver_.reset();
        game_.reset();
        host_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void Run(const std::string& lines) {
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line))
            ASSERT_TRUE(driver_->RunLine(line)) << Where() << line << ": " << driver_->error();
    }

    // The banner slots the ad manager wants on screen now, where they sit at this size.
    std::vector<std::pair<std::string, rh::UiRect>> WantedBanners() const {
        std::vector<std::pair<std::string, rh::UiRect>> out;
        const TavroAdsNetwork* ads = TavroAdsNetwork::instance.get();
        if (ads == nullptr) return out;
        const std::pair<const char*, BannerStatus> slots[] = {
            {TavroAdsNetwork::kSlotRight, ads->statusOfBannerRight},
            {TavroAdsNetwork::kSlotLeft, ads->statusOfBannerLeft},
            {TavroAdsNetwork::kSlotCustom, ads->statusOfCustomBanner}};
        for (const auto& [name, status] : slots)
            if (status == BannerStatus::Show)
                if (auto r = host_->engine().ui().KeepOut(name)) out.push_back({name, *r});
        return out;
    }

    // A stop without controls (a splash, a loading screen) says so.
    void Check(const std::string& stop, bool controls = true) {
        stop_ = stop;
        rh::UiSystem& ui = host_->engine().ui();
        const auto banners = WantedBanners();
        const auto drawn = ui.DrawList();
        int pressable = 0;
        for (rh::Button* b : ui.PressableButtons()) {
            if (!ui.Reachable(*b)) continue;
            ++pressable;
            const rh::UiRect r = b->gameObject().GetComponent<rh::RectTransform>()->ScreenRect();
            const std::string what = Where() + b->gameObject().name + " " + Describe(r);
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= size_.width + 0.5f &&
                        r.y + r.h <= size_.height + 0.5f)
                << what << " leaves the screen";
            for (const auto& [slot, br] : banners)
                EXPECT_FALSE(Overlap(r, br)) << what << " is under " << slot << " " << Describe(br);
        }
        if (controls) {
            EXPECT_GT(pressable, 0) << Where() << "nothing to press";
        }
        for (size_t i = 0; i < drawn.size(); ++i) CheckText(drawn, i, banners);
    }

private:
    std::string Where() const {
        return std::to_string(size_.width) + "x" + std::to_string(size_.height) + " " + stop_ + ": ";
    }

    // A later-drawn picture that takes touches and is not one of the text's own parents hides it.
    static bool Covered(const std::vector<rh::UiSystem::Drawn>& drawn, size_t i) {
        const glm::vec2 c = drawn[i].rect.Center();
        for (size_t j = i + 1; j < drawn.size(); ++j) {
            const auto* img = drawn[j].object->GetComponent<rh::Image>();
            if (!img || !img->enabled() || !img->raycastTarget || !drawn[j].rect.Contains(c)) continue;
            bool parent = false;
            for (const rh::GameObject* p = drawn[i].object->parent(); p; p = p->parent())
                parent = parent || p == drawn[j].object;
            if (!parent) return true;
        }
        return false;
    }

    void CheckText(const std::vector<rh::UiSystem::Drawn>& drawn, size_t i,
                   const std::vector<std::pair<std::string, rh::UiRect>>& banners) {
        const auto* t = drawn[i].object->GetComponent<rh::Text>();
        if (!fontOk_ || !t || !t->enabled() || t->text.empty() || Covered(drawn, i)) return;
        const rh::Canvas* canvas = nullptr;
        for (const rh::GameObject* p = drawn[i].object; p && !canvas; p = p->parent())
            canvas = p->GetComponent<rh::Canvas>();
        const float px = t->fontSize * drawn[i].scale * (canvas ? canvas->ScaleFactor() : 1.0f);
        // Every language must fit: each translation is measured and the widest is the one checked.
        const rh::Strings& strings = host_->engine().strings();
        const int pixels = static_cast<int>(std::lround(px));
        std::string longest = t->text;
        rh::desktop::TextExtent e = measure_.Measure(t->text, pixels);
        for (const auto& language : strings.languages()) {
            const std::string& text = strings.In(language.code, t->text);
            const rh::desktop::TextExtent l = measure_.Measure(text, pixels);
            if (l.width > e.width) longest = text;
            e.width = std::max(e.width, l.width);
            e.height = std::max(e.height, l.height);
        }
        const rh::UiRect& r = drawn[i].rect;
        const std::string what = Where() + drawn[i].object->name + " \"" + longest + "\" " + Describe(r);
        EXPECT_LE(e.width, r.w + 1) << what << " is " << e.width << " px wide";
        EXPECT_LE(e.height, r.h + 1) << what << " is " << e.height << " px high";
        // The ink as the renderer places it: centred in the rectangle's height, aligned in its width.
        const float w = std::min<float>(e.width, r.w);
        const float x = t->alignment == 0 ? r.x : t->alignment == 2 ? r.x + r.w - w : r.x + (r.w - w) / 2;
        const rh::UiRect ink{x, r.y + (r.h - e.height) / 2, w, static_cast<float>(e.height)};
        for (const auto& [slot, br] : banners)
            EXPECT_FALSE(Overlap(ink, br)) << what << " is under " << slot << " " << Describe(br);
    }

    WindowSize size_;
    std::string stop_;
    fs::path dir_;
    std::unique_ptr<rh::Host> host_;
    std::unique_ptr<rh::Game> game_;
    std::unique_ptr<rh::Driver> driver_;
    rh::desktop::TextMeasure measure_;
    bool fontOk_ = false;
};

class Layout : public ::testing::TestWithParam<WindowSize> {};

// A fresh install: splash, the policy panel, the menu and its panels, the tutorial.
TEST_P(Layout, FirstRunMenuAndTutorial) {
    Tour tour(GetParam());
    tour.Run("ads primary appopen nofill\nwait 3");
    tour.Check("splash", false);
    tour.Run("wait 4.2\nwait 1.2\nexpect active PolicyPanel");
    tour.Check("policy panel");
    tour.Run("press BtnAccept\nwait 0.5");
    tour.Check("main menu");
    tour.Run("press BtnSetting\nwait 1");
    tour.Check("settings");
    tour.Run("press BtnAccessibility\nframes 2");
    tour.Check("accessibility");
    tour.Run("press BtnControls\nframes 2");
    tour.Check("controls");
    tour.Run("press BtnRemap 4\nframes 2");
    tour.Check("controls waiting for a key");
    tour.Run("press BtnCloseControls\npress BtnCloseAccessibility\nframes 2");
    tour.Run("press BtnCross\npress ShowrewardedAdPopUp\nwait 1");
    tour.Check("coins offer");
    tour.Run(
        "press NoRewardedbtn\nkey down escape\nframes 2\nkey up escape\nwait 1\nexpect active ExitDailog");
    tour.Check("exit dialog");
    tour.Run("press BtnNo\nwait 0.5\npress BtnPlay\nframes 2");
    tour.Check("menu loading", false);
    tour.Run("wait 7\nexpect scene GamePlay\nwait 1");
    tour.Check("tutorial", false);  // its first step shows only the stick
}

// A level, each of its panels, the level selection with its settings and its loading.
TEST_P(Layout, LevelPanelsAndSelection) {
    Tour tour(GetParam());
    tour.Run(
        "ads primary appopen nofill\nads autoclose 1\nstore set DemoPlayed 1\nstore set Policy 1\nstore set "
        "LevelOpenCount 14\n"
        "wait 8.5\nstore set LevelNo 3\nload GamePlay\nwait 1");
    tour.Check("level 4");
    tour.Run("press BtnPause\nframes 2");
    tour.Check("pause");
    tour.Run("press BtnResume\nframes 2");
    tour.Run("call GameContoller.LevelFailed\nframes 2");
    tour.Check("level failed");
    tour.Run("press WatchAd\nframes 2");
    tour.Check("extra life offer");
    tour.Run("call GameContoller.RewardGiven\nframes 2");
    tour.Check("lives restored");
    tour.Run("call GameContoller.RewardedFailed\nframes 2");
    tour.Check("no rewarded ad");
    tour.Run("load GamePlay\nwait 1\ncall GameContoller.LevelWinPopUP\nframes 2");
    tour.Check("level complete");
    tour.Run(
        "timescale 1\nstore set LevelNo 10\nload GamePlay\nwait 1\ncall GameContoller.LevelWinPopUP\nframes "
        "2");
    tour.Check("all clear");
    tour.Run(
        "timescale 1\nstore set LevelNo 9\nload GamePlay\nwait 1\ncall GameContoller.LevelFailed\nframes 2");
    tour.Check("level 10 failed");
    tour.Run("press LevelSelectionScene\nframes 2");
    tour.Check("gameplay loading", false);
    tour.Run("wait 9\nexpect scene LevelSelction\nwait 1");
    tour.Check("level selection");
    tour.Run("press BtnSetting\nwait 1");
    tour.Check("selection settings");
    tour.Run("press BtnAccessibility\nframes 2");
    tour.Check("selection accessibility");
    tour.Run("press BtnControls\nframes 2");
    tour.Check("selection controls");
    tour.Run("press BtnCloseControls\npress BtnCloseAccessibility\nframes 2");
    tour.Run("press BtnCross\nwait 1\npress LevelSelectBtn 2\nframes 2");
    tour.Check("selection loading", false);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Layout, ::testing::ValuesIn(kSizes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
