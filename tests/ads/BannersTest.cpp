// The three banner slots: requests, the loaded handler, show and hide with the wanted visibility, the
// remote switches, sizes and anchors, removal.
#include "platform/engine/Registry.h"
#include "platform/sdk/ads/AdsSdk.h"
#include "tests/ads/AdsFixture.h"

namespace rh::test {
namespace {

// Runs the same checks over three banner slots by describing a slot as data: a test calls the show
// or hide operation by name, lets frames pass so that the load arrives, then reads the logged SDK
// lines, the stored visibility and the banners on screen. The wanted visibility is state apart
// from the view, so a call can change it before a banner exists and the loaded handler applies it
// later. The parameterized tests pass anchors that make a slot's create line distinct, while the
// size tests start without them and number the banners in creation order.
struct Slot {
    const char* name;
    const char* show;
    const char* hide;
    const char* remoteKey;
    const char* created;  // the create line's size and anchor
};

const Slot kSlots[] = {
    {"right", "ShowBannerRight", "HideBannerRight", "bannerRightDisplay", "320x50 top-right"},
    {"left", "ShowBannerLeft", "HideBannerLeft", "bannerLeftDisplay", "320x50 top-left"},
    {"custom", "ShowCustomBanner", "HideCustomBanner", "customBannerDisplay", "300x250 bottom"},
};

void PrintTo(const Slot& s, std::ostream* os) { *os << s.name; }

// Right and left share the size 320x50, so the anchor is what tells their create lines apart;
// without these fields the size tests below see "top" in its place.
const char* kAnchors = R"("_bannerPositionRight": 3, "_bannerPositionLeft": 2, "_customBannerPosition": 1)";

class Banners : public AdsGame, public ::testing::WithParamInterface<Slot> {
protected:
    // The networks wait for a consent form nobody answers, so only the test's calls touch the slots.
    void StartIdle(const std::string& fields = kAnchors) {
        // The settings are given before Start. With the form left unanswered no start-up banner is
        // created, so the first one a test requests is banner-1.
        ConsentSettings("status required\n");
        Start(fields);
        Frames(4);
        ASSERT_TRUE(Has('K', "consent form-1 show"));
        Mark();
    }
    void Call(const std::string& op) {
        // The result is dereferenced at once, so the name has to be one the type registers.
        TypeOf<TavroAdsNetwork>().FindOperation(op)->call(Manager(), Value{});
    }
    BannerStatus& Status() { return Probe::status(Manager(), GetParam().name); }
    size_t BannersOnScreen() { return sdk::AdsSdk::Current()->Screen().banners.size(); }
};

TEST_P(Banners, AShowWhileTheSlotIsEmptyRequestsABannerThatShowsWhenLoaded) {
    StartIdle();
    // Starting from Hide makes the later Show proof that the call wrote it.
    Probe::status(Manager(), GetParam().name) = BannerStatus::Hide;
    Call(GetParam().show);
    EXPECT_EQ(Status(), BannerStatus::Show);
    Frames(1);
    EXPECT_EQ(Texts('K'),
              (std::vector<std::string>{
                  std::string("banner-1 create ca-app-pub-3940256099942544/6300978111 ") + GetParam().created,
                  "banner-1 load", "banner-1 loaded", "banner-1 show"}));
    EXPECT_EQ(BannersOnScreen(), 1u);
}

TEST_P(Banners, AHideWhileLoadingHidesTheFreshBanner) {
    StartIdle();
    Call(GetParam().show);
    // The hide lands before the frame that delivers the load, so it changes the wanted visibility
    // alone and the handler then finds Hide.
    Call(GetParam().hide);
    EXPECT_EQ(Status(), BannerStatus::Hide);
    Frames(1);
    EXPECT_EQ(Count('K', "banner-1 show"), 0);
    EXPECT_TRUE(Texts('K').back() == "banner-1 hide") << "the loaded handler hides it";
    EXPECT_EQ(BannersOnScreen(), 0u);
}

// Switched off remotely, a show changes nothing, not even the wanted visibility, and a later load of the
// slot follows the visibility as it was; a hide still hides.
TEST_P(Banners, ASwitchedOffSlotIgnoresShowsAndItsNextLoadFollowsTheOldStatus) {
    ConsentSettings("status required\n");
    Start(kAnchors);
    RemoteOff({GetParam().remoteKey});
    // Hide is set first so that an ignored show can be told from one that took effect.
    Call(GetParam().hide);
    Mark();
    Call(GetParam().show);
    EXPECT_EQ(Status(), BannerStatus::Hide);
    EXPECT_EQ(Texts('K'), std::vector<std::string>{});

    Manager().InitializeAds();
    Frames(3);
    EXPECT_EQ(BannersOnScreen(), 2u) << "the other two slots show";
    const auto lines = Texts('K');
    // Banner numbers follow creation order, so the slot's banner is found by size and anchor; from
    // a line such as "banner-2 create ... top-left" the cut at the first space then gives the name
    // banner-2.
    const auto created = std::find_if(lines.begin(), lines.end(),
                                      [&](const std::string& l) { return l.ends_with(GetParam().created); });
    ASSERT_NE(created, lines.end());
    const std::string name = created->substr(0, created->find(' '));
    EXPECT_EQ(Count('K', name + " show"), 0);
    EXPECT_EQ(Count('K', name + " hide"), 1);
}

TEST_P(Banners, ARepeatedStartUpBatchReplacesTheViewAndKeepsTheWantedVisibility) {
    StartIdle();
    Manager().InitializeAds();
    Frames(3);
    Call(GetParam().hide);
    // No Mark comes between the two batches: banners 1 to 3 belong to the first, so their three
    // destroy lines show that the second replaced them. The hidden slot leaves 3 - 1 = 2 on
    // screen.
    Manager().InitializeAds();
    Frames(3);
    EXPECT_EQ(
        Count('K', "banner-1 destroy") + Count('K', "banner-2 destroy") + Count('K', "banner-3 destroy"), 3);
    EXPECT_EQ(BannersOnScreen(), 2u);
    EXPECT_EQ(Status(), BannerStatus::Hide);
}

INSTANTIATE_TEST_SUITE_P(EachSlot, Banners, ::testing::ValuesIn(kSlots),
                         [](const auto& info) { return std::string(info.param.name); });

class BannerSizes : public AdsGame {};

TEST_F(BannerSizes, TheSmartTypeWidensTheSideBannersOnly) {
    Start(R"("_bannerType": 1)");
    Frames(4);
    EXPECT_TRUE(Has('K', "banner-1 create ca-app-pub-3940256099942544/6300978111 smart top"));
    EXPECT_TRUE(Has('K', "banner-2 create ca-app-pub-3940256099942544/6300978111 smart top"));
    EXPECT_TRUE(Has('K', "banner-3 create ca-app-pub-3940256099942544/6300978111 300x250 top"));
    const auto banners = sdk::AdsSdk::Current()->Screen().banners;
    ASSERT_EQ(banners.size(), 3u);
    // The smart type gives 1280 here in place of the fixed width of 320.
    EXPECT_EQ(banners[0].rect.w, 1280);
}

TEST_F(BannerSizes, RemovingASideBannerEmptiesTheSlotSoTheNextShowRequestsAnother) {
    Start();
    Frames(4);
    Mark();
    Manager().RemoveBannerRight();
    Manager().RemoveBannerLeft();
    Manager().RemoveBannerLeft();  // already empty: nothing
    // Banners 1 to 3 came from the start-up, so the new request is banner-4; the custom one,
    // banner-3, is left alone.
    Manager().ShowBannerRight();
    Frames(1);
    EXPECT_EQ(Texts('K'),
              (std::vector<std::string>{"banner-1 destroy", "banner-2 destroy",
                                        "banner-4 create ca-app-pub-3940256099942544/6300978111 320x50 top",
                                        "banner-4 load", "banner-4 loaded", "banner-4 show"}));
}

}  // namespace
}  // namespace rh::test
