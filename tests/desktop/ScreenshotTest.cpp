// Checks the render demo's screenshots taken under Xvfb: each shows a real picture, and different frames
// look different.
#include <gtest/gtest.h>

#include <string>

#include "tests/desktop/ImageChecks.h"

namespace rh::desktop {
namespace {

Image Shot(const std::string& name) { return ReadPng(std::string(RH_DEMO_SHOTS) + "/" + name + ".png"); }

TEST(DemoScreenshots, EachShowsAPictureOfTheWindowsSize) {
    for (const char* name : {"menu", "play", "win", "gallery"}) {
        const Image image = Shot(name);
        ASSERT_FALSE(image.Empty()) << name;
        EXPECT_EQ(image.width, 1280) << name;
        EXPECT_EQ(image.height, 720) << name;
        // Sky gradient, lit faces, text: a blank or single-colour frame has a handful of colours at most.
        EXPECT_GT(testing::DistinctColours(image), 200) << name;
    }
}

TEST(DemoScreenshots, DifferentFramesLookDifferent) {
    const Image menu = Shot("menu"), play = Shot("play"), win = Shot("win");
    EXPECT_GT(testing::ShareChanged(menu, play), 0.3);
    // The win panel fades the same level: much changes, not everything.
    EXPECT_GT(testing::ShareChanged(play, win), 0.2);
}

}  // namespace
}  // namespace rh::desktop
