// Checks the screenshots of the window run under Xvfb (desktop_window_xvfb): each shows a real picture of
// the window's size, the menu and the level look different, and the stick moved between the two play shots.
#include <gtest/gtest.h>

#include <string>

#include "tests/desktop/ImageChecks.h"

namespace rh::desktop {
namespace {

Image Shot(const std::string& name) { return ReadPng(std::string(RH_WINDOW_SHOTS) + "/" + name + ".png"); }

TEST(WindowScreenshots, EachShowsAPictureOfTheWindowsSize) {
    for (const char* name : {"menu", "play", "stick"}) {
        const Image image = Shot(name);
        ASSERT_FALSE(image.Empty()) << name;
        EXPECT_EQ(image.width, 1280) << name;
        EXPECT_EQ(image.height, 720) << name;
        // Sky, lit faces, text: a blank or single-colour frame has a handful of colours at most.
        EXPECT_GT(testing::DistinctColours(image), 200) << name;
    }
}

TEST(WindowScreenshots, TheMenuAndTheLevelDiffer) {
    EXPECT_GT(testing::ShareChanged(Shot("menu"), Shot("play")), 0.3);
}

TEST(WindowScreenshots, TheStickFollowedTheKeys) {
    // The stick rests in the bottom left; W held it forward for the last shot.
    EXPECT_GT(testing::ShareChanged(Shot("play"), Shot("stick"), {40, 430, 250, 250}), 0.05);
}

}  // namespace
}  // namespace rh::desktop
