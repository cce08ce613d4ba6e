// The renderer's pictures, read back from an offscreen GL window: what each effect does to the pixels.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/CameraMath.h"
#include "tests/desktop/GlWindow.h"
#include "tests/desktop/ImageChecks.h"

namespace rh::desktop {
namespace {

// Scales before it moves, so the first argument is the centre and the second the full extent: the
// ground below, centred at y -0.5 and 1 high, has its top at y 0.
glm::mat4 Place(glm::vec3 at, glm::vec3 size) { return glm::scale(glm::translate(glm::mat4(1), at), size); }

class RendererTest : public testing::GlWindowTest {
protected:
    // Behind and above the origin, looking down the +Z course.
    static RenderFrame Level() {
        RenderFrame f;
        f.camera.position = {0, 5, -10};
        // Tips the view down: from 5 up, the middle ray meets the ground 5 / tan(18°), about 15.4,
        // ahead, near z 5, where the shadow tests put their casters.
        f.camera.rotation = glm::angleAxis(glm::radians(18.0f), glm::vec3(1, 0, 0));
        f.meshes.push_back(
            {MeshKind::Box, Place({0, -0.5f, 20}, {60, 1, 80}), {0.45f, 0.75f, 0.35f, 1}, false});
        return f;
    }
    // Where a world point lands on the window, in pixels from the top left.
    glm::ivec2 OnScreen(const RenderFrame& f, glm::vec3 world) const {
        // Must be the aspect Draw renders with, or the pixels found here drift sideways from the
        // picture.
        const float aspect = static_cast<float>(window->Width()) / static_cast<float>(window->Height());
        const glm::vec4 clip =
            ProjectionMatrix(f.camera, aspect) * ViewMatrix(f.camera) * glm::vec4(world, 1);
        // The divide holds only for points in front of the camera, and Pixel checks no bounds, so
        // pass points that are in view.
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * window->Width()),
                static_cast<int>((0.5f - ndc.y * 0.5f) * window->Height())};
    }
};

TEST_F(RendererTest, ABlobShadowDarkensTheGroundUnderItsCasterAtLowQuality) {
    renderer->SetQuality(Quality::Low);
    RenderFrame f = Level();
    f.meshes.push_back({MeshKind::Sphere, Place({0, 2, 5}, glm::vec3(1)), {1, 0.3f, 0.3f, 1}, true});
    // The line of sight to the first point passes beneath the sphere, whose lowest point is at y
    // 1.5, so the ground itself is measured.
    const glm::ivec2 under = OnScreen(f, {0, 0, 5}), beside = OnScreen(f, {4, 0, 5});
    const Image withShadow = Draw(f);
    // Only the flag changes and the sphere stays, so any difference between the pictures is the
    // blob's.
    f.meshes.back().blobShadow = false;
    const Image without = Draw(f);
    EXPECT_LT(Luma(withShadow, under.x, under.y), Luma(without, under.x, under.y) - 0.05f);
    EXPECT_NEAR(Luma(withShadow, beside.x, beside.y), Luma(without, beside.x, beside.y), 0.01f);
}

// Above Low the sun casts a real shadow, long and away from the light, and no blob is drawn.
TEST_F(RendererTest, TheSunsShadowMapShadesTheGroundWhereTheCasterBlocksTheLight) {
    for (Quality q : {Quality::Medium, Quality::High}) {
        renderer->SetQuality(q);
        RenderFrame f = Level();
        f.lightDirection = glm::normalize(glm::vec3(1, -1, 0));  // from the left, 45 degrees up
        f.meshes.push_back({MeshKind::Box, Place({0, 1.5f, 5}, {1, 3, 1}), {1, 0.3f, 0.3f, 1}, true});
        // At 45 degrees the box's top edge, 3 up at x 0.5, throws its shadow to x 3.5: 2.5 lies
        // inside it and -2.5 is on the sunny side.
        const glm::ivec2 shaded = OnScreen(f, {2.5f, 0, 5}), lit = OnScreen(f, {-2.5f, 0, 5});
        const Image with = Draw(f);
        // The box asks for a blob, so zero here comes from the quality level. Read it before the
        // next Draw, which no longer has the caster.
        EXPECT_EQ(renderer->Stats().blobShadows, 0);
        f.meshes.pop_back();
        const Image without = Draw(f);
        EXPECT_LT(Luma(with, shaded.x, shaded.y), Luma(without, shaded.x, shaded.y) - 0.08f)
            << static_cast<int>(q);
        EXPECT_NEAR(Luma(with, lit.x, lit.y), Luma(without, lit.x, lit.y), 0.02f) << static_cast<int>(q);
    }
}

TEST_F(RendererTest, TheFadeCoversTheWorldButNotTheUserInterface) {
    RenderFrame f = Level();
    UiDraw panel;
    panel.x = 20, panel.y = 20, panel.w = 120, panel.h = 60;
    panel.color = {1, 1, 1, 1};
    f.ui.push_back(panel);
    const Image clear = Draw(f);
    f.fadeAlpha = 0.5f;
    const Image half = Draw(f);
    f.fadeAlpha = 1.0f;
    const Image black = Draw(f);
    // Middle column, three quarters down: a spot on the ground, well away from the panel.
    const int x = window->Width() / 2, y = window->Height() * 3 / 4;
    EXPECT_LT(Luma(black, x, y), 0.01f);
    // Black at alpha 0.5 leaves half of each channel, and so half the luma.
    EXPECT_NEAR(Luma(half, x, y), Luma(clear, x, y) * 0.5f, 0.03f);
    EXPECT_GT(Luma(black, 80, 50), 0.97f) << "the panel stays on top of the fade";
}

TEST_F(RendererTest, TheSkyTurnsWithItsRotationAndNothingElseMovesIt) {
    RenderFrame menu;
    menu.has3D = false;
    const Image a = Draw(menu);
    const Image again = Draw(menu);
    menu.sky.rotationDegrees = 40;
    const Image turned = Draw(menu);
    // Exactly zero: two draws of an equal frame must match, so the sky may not depend on time or
    // on a count of frames.
    EXPECT_EQ(testing::ShareChanged(a, again), 0.0);
    EXPECT_GT(testing::ShareChanged(a, turned, {0, 0, window->Width(), window->Height() / 2}), 0.05);
    // The tint colours all of it.
    menu.sky.tint = {1.0f, 0.5f, 0.5f};
    const Image tinted = Draw(menu);
    // Compared with the turned sky, not the first one, since the rotation is still 40 and only the
    // tint differs.
    const glm::vec3 p = Pixel(tinted, 10, window->Height() - 10),
                    q = Pixel(turned, 10, window->Height() - 10);
    EXPECT_LT(p.g, q.g * 0.6f);
    EXPECT_NEAR(p.r, q.r, 0.02f);
}

TEST_F(RendererTest, FarMeshesFadeIntoTheFog) {
    RenderFrame f = Level();
    f.meshes.clear();
    // glm's constructor takes w first, so this is no rotation: a level view along +Z from y 5,
    // with the boxes' centres straight ahead.
    f.camera.rotation = glm::quat(1, 0, 0, 0);
    f.sky.fogColor = {0.8f, 0.85f, 0.95f};
    f.sky.fogStart = 40;
    f.sky.fogEnd = 200;
    auto redBoxAt = [&](float z) {
        RenderFrame g = f;
        // Sized with its distance, so it covers the same part of the screen.
        g.meshes.push_back(
            {MeshKind::Box, Place({0, 5, z}, glm::vec3(z * 0.3f)), {0.9f, 0.1f, 0.1f, 1}, false});
        const Image image = Draw(g);
        // Distance from the fog colour, so a smaller result means more fog.
        return glm::distance(Pixel(image, window->Width() / 2, window->Height() / 2), f.sky.fogColor);
    };
    // With the camera at z -10 the front faces are about 23, 112 and 172 away: before the fog
    // starts, midway, and near its end at 200.
    const float near = redBoxAt(15), middle = redBoxAt(120), far = redBoxAt(190);
    EXPECT_GT(near, middle + 0.1f);
    EXPECT_GT(middle, far + 0.05f);
}

TEST_F(RendererTest, HeldButtonsDarkenAndDisabledOnesGreyOut) {
    auto centreOf = [&](bool pressed, bool disabled) {
        RenderFrame f;
        f.has3D = false;
        UiDraw b;
        b.x = 200, b.y = 120, b.w = 240, b.h = 120;
        b.color = {0.2f, 0.6f, 1.0f, 1};
        b.cornerRadius = 20;
        b.pressed = pressed;
        b.disabled = disabled;
        f.ui.push_back(b);
        return Pixel(Draw(f), 320, 180);
    };
    const glm::vec3 normal = centreOf(false, false), held = centreOf(true, false),
                    off = centreOf(false, true);
    // Spread between the strongest and weakest channel: 0 for any grey, 0.8 for the button's own
    // colour.
    auto saturation = [](glm::vec3 c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); };
    EXPECT_LT(glm::dot(held, glm::vec3(1)), glm::dot(normal, glm::vec3(1)) - 0.1f);
    // Darkening by a common factor keeps blue / green, here 1 / 0.6; mixing in grey would shift
    // it.
    EXPECT_NEAR(held.b / held.g, normal.b / normal.g, 0.05f) << "the same colour, darker";
    EXPECT_LT(saturation(off), saturation(normal) * 0.5f);
}

TEST_F(RendererTest, MeshesOutOfViewAreNotSentAndTextsAreRenderedOnce) {
    RenderFrame f = Level();
    f.meshes.push_back({MeshKind::Box, Place({0, 1, -30}, glm::vec3(1)), {1, 1, 1, 1}, false});   // behind
    f.meshes.push_back({MeshKind::Box, Place({300, 1, 10}, glm::vec3(1)), {1, 1, 1, 1}, false});  // far aside
    f.meshes.push_back({MeshKind::Trolley, Place({2, 1, 8}, glm::vec3(1.5f)), {1, 0.6f, 0.2f, 1}, false});
    UiDraw label;
    label.kind = UiKind::Text;
    label.text = "Level 3";
    label.x = 0, label.y = 0, label.w = 200, label.h = 40;
    f.ui.push_back(label);
    const Image first = Draw(f);
    // Four meshes went in: the ground and the trolley are drawn, the other two culled.
    EXPECT_EQ(renderer->Stats().meshInstances, 2);
    EXPECT_EQ(renderer->Stats().culledMeshes, 2);
    Draw(f);
    // The second draw has the same label, so a count of 2 would mean its text was rendered again.
    EXPECT_EQ(renderer->Stats().cachedTexts, 1u);
    // The text shows: its box holds white letters over the sky.
    f.ui.clear();
    const Image noText = Draw(f);
    EXPECT_GT(testing::ShareChanged(first, noText, {0, 0, 200, 40}), 0.05);
}

}  // namespace
}  // namespace rh::desktop
