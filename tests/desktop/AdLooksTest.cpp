/*
 * Checks the draw lists that the banner, full-screen ad and dialog builders append, without
 * opening a window. Each of those tests fills a plain struct, has the builder append to an empty
 * vector and searches the result by text or image. Position in the list matters only for the
 * backdrop, which has to come first. Text wrapping is tested on its own against a table.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop/AdLooks.h"

namespace rh::desktop {
namespace {

// Passes when all four edges lie within the rectangle, with a hundredth of a unit of slack for
// float rounding.
bool Inside(const UiDraw& d, const UiRect& r) {
    return d.x >= r.x - 0.01f && d.y >= r.y - 0.01f && d.x + d.w <= r.x + r.w + 0.01f &&
           d.y + d.h <= r.y + r.h + 0.01f;
}

// Compares the whole text, so a search for "Ad" does not stop at "Test Ad". The result points into
// the vector, so it is good only until that vector grows; it is null when nothing matches.
const UiDraw* TextOf(const std::vector<UiDraw>& ui, const std::string& text) {
    auto it = std::find_if(ui.begin(), ui.end(),
                           [&](const UiDraw& d) { return d.kind == UiKind::Text && d.text == text; });
    return it == ui.end() ? nullptr : &*it;
}

TEST(AdLooks, ABannerStaysInsideItsAnchorAndShowsItsLabel) {
    for (const UiRect r : {UiRect{480, 670, 320, 50}, UiRect{0, 0, 1280, 100}, UiRect{490, 235, 300, 250}}) {
        std::vector<UiDraw> ui;
        AppendBanner({r, "Test Ad"}, ui);
        ASSERT_FALSE(ui.empty());
        for (const UiDraw& d : ui) EXPECT_TRUE(Inside(d, r)) << r.x << "," << r.y;
        ASSERT_NE(TextOf(ui, "Test Ad"), nullptr);
        EXPECT_NE(TextOf(ui, "Ad"), nullptr);
    }
    // The width is 0 and the height 50: one empty side is enough for nothing to be drawn.
    std::vector<UiDraw> none;
    AppendBanner({{10, 10, 0, 50}, "Test Ad"}, none);
    EXPECT_TRUE(none.empty()) << "a banner with no size draws nothing";
}

TEST(AdLooks, TheFullScreenAdShowsItsCountdownUntilTheCloseButtonWorks) {
    FullScreenAdLook ad{{0, 0, 1280, 720}, "Test Ad", "Rewarded video", 3, {1200, 20, 60, 60}, false};
    std::vector<UiDraw> counting;
    AppendFullScreenAd(ad, counting);
    EXPECT_EQ(counting.front().w, 1280) << "it covers the game";
    EXPECT_NE(TextOf(counting, "Test Ad"), nullptr);
    EXPECT_NE(TextOf(counting, "Rewarded video"), nullptr);
    const UiDraw* seconds = TextOf(counting, "3");
    ASSERT_NE(seconds, nullptr);
    EXPECT_TRUE(Inside(*seconds, ad.closeButton));

    ad.countdown = 0;
    ad.closeEnabled = true;
    std::vector<UiDraw> closable;
    AppendFullScreenAd(ad, closable);
    EXPECT_EQ(TextOf(closable, "3"), nullptr);
    const auto cross =
        std::find_if(closable.begin(), closable.end(), [](const UiDraw& d) { return d.image == "Close"; });
    ASSERT_NE(cross, closable.end());
    EXPECT_FALSE(cross->disabled);
    EXPECT_TRUE(Inside(*cross, ad.closeButton));

    // Over, but the close button still refuses: it shows, greyed.
    ad.closeEnabled = false;
    std::vector<UiDraw> refusing;
    AppendFullScreenAd(ad, refusing);
    EXPECT_TRUE(std::any_of(refusing.begin(), refusing.end(),
                            [](const UiDraw& d) { return d.image == "Close" && d.disabled; }));
}

TEST(AdLooks, ADialogWrapsItsMessageAndLabelsItsChoices) {
    DialogLook d{
        {340, 160, 600, 400},
        "Your privacy",
        "We and our partners use data to show ads that fit you and to measure how the game is played.",
        {{{380, 470, 250, 64}, "Consent", true}, {{650, 470, 250, 64}, "Do not consent", false}}};
    std::vector<UiDraw> ui;
    AppendDialog(d, 1280, 720, ui);
    EXPECT_EQ(ui.front().w, 1280) << "the game behind is dimmed";
    EXPECT_NE(TextOf(ui, "Consent"), nullptr);
    EXPECT_NE(TextOf(ui, "Do not consent"), nullptr);
    const auto message = std::find_if(
        ui.begin(), ui.end(), [](const UiDraw& e) { return e.text.find("partners") != std::string::npos; });
    ASSERT_NE(message, ui.end());
    // The message went in without a line break, so one found here was put in by wrapping.
    EXPECT_NE(message->text.find('\n'), std::string::npos);
    EXPECT_TRUE(Inside(*message, d.panel));
}

TEST(AdLooks, WrappingBreaksAtSpacesAndKeepsLongWordsWhole) {
    // The width counts characters and is inclusive: "one two" is exactly 7 long and stays on one
    // line, while "extraordinarily" has 15 letters against a width of 5 and is still not split.
    const struct {
        const char* text;
        std::size_t width;
        const char* wrapped;
    } cases[] = {
        {"one two three", 7, "one two\nthree"},
        {"one two three", 100, "one two three"},
        {"extraordinarily long", 5, "extraordinarily\nlong"},
        {"  spaced   out  ", 20, "spaced out"},
        {"", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.wrapped) << c.text;
}

}  // namespace
}  // namespace rh::desktop
