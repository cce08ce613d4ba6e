/*
 * Builds ready-made render frames for named scenes, computed purely from a time in seconds, so the
 * same time gives the same picture. A scene function starts with an empty RenderFrame, sets sky
 * and camera, then appends meshes, trails and particles through AddLevel or Add, and interface
 * pieces through Rect, Image, Text and the button helpers. Interface pieces are appended back to
 * front, so a panel has to come before its label. FrameByName picks the scene.
 */
#include "platform/desktop/demo/DemoFrames.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string>

namespace rh::desktop::demo {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// glm multiplies each step on the right, so a point is scaled first, then pitched about x, turned
// about y and finally moved. Scaling first keeps size along the mesh's own axes, so a turned box
// is not sheared.
glm::mat4 Place(glm::vec3 at, glm::vec3 size, float yawDegrees = 0, float pitchDegrees = 0) {
    glm::mat4 m = glm::translate(glm::mat4(1), at);
    m = glm::rotate(m, glm::radians(yawDegrees), {0, 1, 0});
    m = glm::rotate(m, glm::radians(pitchDegrees), {1, 0, 0});
    return glm::scale(m, size);
}

void Add(RenderFrame& f, MeshKind kind, glm::mat4 model, glm::vec4 color, bool shadow = false) {
    f.meshes.push_back({kind, model, color, shadow});
}

// Takes 0xRRGGBB and scales each byte to 0..1: 0xff8a3d is 255, 138 and 61, or about 1.0, 0.54 and
// 0.24.
glm::vec4 Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// Image and Text start from this and then change the kind, so position, size and color are filled
// in at one place.
UiDraw Rect(float x, float y, float w, float h, glm::vec4 color, float radius = 0) {
    UiDraw e;
    e.kind = UiKind::Rect;
    e.x = x, e.y = y, e.w = w, e.h = h;
    e.color = color;
    e.cornerRadius = radius;
    return e;
}

UiDraw Image(const char* name, float x, float y, float w, float h, glm::vec4 color) {
    UiDraw e = Rect(x, y, w, h, color);
    e.kind = UiKind::Image;
    e.image = name;
    return e;
}

UiDraw Text(std::string text, float x, float y, float w, float h, float size, glm::vec4 color,
            TextAlign align = TextAlign::Center) {
    UiDraw e = Rect(x, y, w, h, color);
    e.kind = UiKind::Text;
    e.text = std::move(text);
    e.fontSize = size;
    e.align = align;
    return e;
}

// A rounded button with a label; pressed and disabled apply to both, as a button's parts share its state.
void Button(RenderFrame& f, float x, float y, float w, float h, glm::vec4 color, const std::string& label,
            float textSize, bool pressed = false, bool disabled = false) {
    UiDraw back = Rect(x, y, w, h, color, h * 0.3f);
    back.pressed = pressed;
    back.disabled = disabled;
    f.ui.push_back(back);
    // The label keeps 8 units clear at either side, so its box is 16 narrower. A press lowers the
    // label by 1.5 while the back stays put.
    UiDraw text = Text(label, x + 8, y, w - 16, h, textSize, Hex(0xffffff));
    text.pressed = pressed;
    text.disabled = disabled;
    if (pressed) text.y += 1.5f;
    f.ui.push_back(text);
}

void IconButton(RenderFrame& f, float x, float y, float size, glm::vec4 color, const char* icon,
                bool pressed = false) {
    UiDraw back = Rect(x, y, size, size, color, size * 0.28f);
    back.pressed = pressed;
    f.ui.push_back(back);
    // Equal insets keep the icon centred: a size of 100 gives 27 on either side and a glyph 46
    // wide.
    const float inset = size * 0.27f;
    UiDraw glyph = Image(icon, x + inset, y + inset, size - 2 * inset, size - 2 * inset, Hex(0xffffff));
    glyph.pressed = pressed;
    f.ui.push_back(glyph);
}

void SetSky(RenderFrame& f, double seconds) {
    f.sky.top = Hex(0x3f8fe8);
    f.sky.horizon = Hex(0xc4e6ff);
    f.sky.fogColor = Hex(0xcde9fb);
    // Comes to 20 degrees per second, a full turn in 18 seconds.
    f.sky.rotationDegrees =
        static_cast<float>(seconds * 0.5 * 40.0);  // the menu turns it; faster here to show
    f.sky.fogStart = 30;
    f.sky.fogEnd = 140;
    f.lightDirection = {-0.45f, -1.0f, 0.55f};
}

void AddLevel(RenderFrame& f, double seconds, bool characterJumping) {
    const float t = static_cast<float>(seconds);
    // Ground with a path of paving towards the ring.
    Add(f, MeshKind::Box, Place({0, -0.5f, 30}, {120, 1, 140}), Hex(0x86c95f));
    // Slabs 1.9 long, placed every 2.2, leave gaps of 0.3.
    for (int i = 0; i < 9; ++i) {
        Add(f, MeshKind::Box, Place({0, 0.05f, -2.0f + i * 2.2f}, {3.2f, 0.1f, 1.9f}),
            Hex(i % 2 ? 0xf4e6c8 : 0xeedbb4));
    }
    // A ring of bright boxes around the checkpoint.
    const glm::vec3 centre{0, 0, 20};
    const unsigned colours[] = {0xff8a3d, 0x2ec4b6, 0xff5d8f, 0xffd23f, 0x7b6cf6, 0x3ec1f3};
    for (int i = 0; i < 18; ++i) {
        // The boxes stand 20 degrees apart on a circle of radius 9, and using the same angle as
        // yaw turns their z axis outwards. Heights cycle through 1.2, 2.0 and 2.8; half the height
        // as y puts the base at ground level.
        const float a = 2 * kPi * i / 18;
        const float h = 1.2f + 0.8f * static_cast<float>((i * 7) % 3);
        const glm::vec3 at = centre + glm::vec3(std::sin(a) * 9, h * 0.5f, std::cos(a) * 9);
        Add(f, MeshKind::Box, Place(at, {1.6f, h, 1.6f}, glm::degrees(a)), Hex(colours[i % 6]));
    }
    // Floating platforms to jump along, and pillars.
    Add(f, MeshKind::Box, Place({-6, 1.2f, 10}, {3, 0.5f, 3}), Hex(0xffffff));
    Add(f, MeshKind::Box, Place({-9, 2.4f, 14}, {3, 0.5f, 3}), Hex(0xffffff));
    Add(f, MeshKind::Cylinder, Place({6.5f, 1.5f, 14}, {1.2f, 3, 1.2f}), Hex(0xb8c4d6));
    Add(f, MeshKind::Cylinder, Place({-5, 1.5f, 26}, {1.2f, 3, 1.2f}), Hex(0xb8c4d6));
    Add(f, MeshKind::Capsule, Place({6.5f, 3.5f, 14}, {0.8f, 1.0f, 0.8f}), Hex(0xff5d8f));
    // The checkpoint hoop and the way-marker arrow above the path.
    Add(f, MeshKind::Ring, Place(centre + glm::vec3(0, 2.6f, 0), {4.2f, 4.2f, 4.2f}, 25.0f * std::sin(t)),
        Hex(0xffc928));
    Add(f, MeshKind::Arrow, Place({0, 3.0f + 0.25f * std::sin(t * 3), 9}, {1.4f, 1.4f, 1.4f}), Hex(0x29d3ff));
    // A health pickup.
    Add(f, MeshKind::Sphere, Place({-2.6f, 0.9f + 0.2f * std::sin(t * 2), 6}, {0.8f, 0.8f, 0.8f}),
        Hex(0xff4d6d), true);

    // Rails with sleepers, and the trolley on them.
    for (float x : {4.2f, 5.8f})
        Add(f, MeshKind::Box, Place({x, 0.12f, 12}, {0.15f, 0.12f, 40}), Hex(0x6b6f7a));
    for (int i = 0; i < 20; ++i)
        Add(f, MeshKind::Box, Place({5, 0.04f, -6.0f + i * 2}, {2.4f, 0.08f, 0.4f}), Hex(0x9a6b45));
    // Rolls one unit per second from z = 7 and jumps back on reaching 11: at t = 9.5 the remainder
    // is 1.5, so z is 8.5.
    Add(f, MeshKind::Trolley, Place({5, 0.95f, 7 + std::fmod(t, 4.0f)}, {1.7f, 1.7f, 1.7f}), Hex(0xffa62b),
        true);

    // The character, with a trail behind its jump.
    const float jump = characterJumping ? 1.6f : 0.0f;
    const glm::vec3 at{0.0f, 0.9f + jump, 3.0f};
    Add(f, MeshKind::Character, Place(at, {1.8f, 1.8f, 1.8f}, 8), Hex(0xe63946), true);
    if (characterJumping) {
        TrailDraw trail;
        // Seventeen points lead from z = -2.5 to 3, where the character is. The last one is about
        // 2.4 high, just under the character's centre at 2.5, so the trail ends in its body.
        for (int i = 0; i <= 16; ++i) {
            const float s = static_cast<float>(i) / 16;
            const float z = -2.5f + 5.5f * s;
            trail.points.push_back({0.5f * std::sin(s * 3), 0.4f + 2.0f * std::sin(s * kPi * 0.55f), z});
        }
        trail.width = 0.55f;
        trail.color = {1.0f, 0.95f, 0.45f, 0.85f};
        f.trails.push_back(trail);
    }
    // Confetti around the hoop.
    for (int i = 0; i < 90; ++i) {
        // 2.399 radians is about the golden angle, so successive pieces spread round the hoop
        // without forming spokes. The radius stays from 1.5 to just under 4.5: i = 10 gives 3.7,
        // wrapped to 0.7, so 2.2.
        const float a = i * 2.399f;
        const float r = 1.5f + std::fmod(i * 0.37f, 3.0f);
        ParticleDraw p;
        p.position =
            centre + glm::vec3(std::cos(a) * r, 2.6f + std::sin(a * 1.7f) * r * 0.7f + std::fmod(t, 1.0f),
                               std::sin(a) * 0.8f - 1.5f);
        p.size = 0.22f + 0.1f * static_cast<float>(i % 3);
        p.color = Hex(colours[i % 6]);
        f.particles.push_back(p);
    }
}

void SetPlayCamera(RenderFrame& f) {
    f.camera.position = {2.2f, 5.0f, -7.5f};
    // The right-hand factor acts first, so the view is pitched about x and then turned about the
    // upright axis, which keeps the horizon level. With the level lying towards positive z, 17
    // degrees tips the view down.
    f.camera.rotation = glm::angleAxis(glm::radians(-6.0f), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(17.0f), glm::vec3(1, 0, 0));
    f.camera.fovDegrees = 58;
}

// The controls of a level: lives, countdown, coins, pause, the stick and the action buttons.
void AddPlayUi(RenderFrame& f, double seconds) {
    // Three full hearts and an empty one, so both pictures are drawn.
    for (int i = 0; i < 4; ++i) {
        const bool full = i < 3;
        f.ui.push_back(Image(full ? "Heart" : "HeartEmpty", 28.0f + i * 54, 24, 46, 46,
                             full ? Hex(0xff3b5c) : Hex(0x000000, 0.25f)));
    }
    f.ui.push_back(Text("LEVEL 4", 28, 78, 260, 36, 24, Hex(0xffffff), TextAlign::Left));

    // The cast drops the fraction, so the clock changes on whole seconds. Building the two digits
    // apart keeps the leading zero: at 35.2 seconds 7 remain and the text is 0:07.
    const int remaining = 42 - static_cast<int>(seconds);
    f.ui.push_back(Rect(550, 22, 180, 56, Hex(0x17325c, 0.72f), 28));
    f.ui.push_back(
        Text("0:" + std::to_string(remaining < 10 ? 0 : remaining / 10) + std::to_string(remaining % 10), 550,
             22, 180, 56, 32, Hex(0xffffff)));

    f.ui.push_back(Rect(1000, 26, 150, 48, Hex(0x17325c, 0.72f), 24));
    f.ui.push_back(Image("Coin", 1008, 32, 36, 36, Hex(0xffc928)));
    f.ui.push_back(Text("1,250", 1046, 26, 96, 48, 26, Hex(0xffffff)));
    IconButton(f, 1176, 20, 64, Hex(0x3a86ff), "btn_pause");

    f.ui.push_back(Image("StickBase", 60, 460, 210, 210, Hex(0xffffff, 0.45f)));
    // Centred at (185, 565) against the base's (165, 565), so the stick looks pushed to the right.
    f.ui.push_back(Image("StickKnob", 140, 520, 90, 90, Hex(0xffffff, 0.9f)));

    // A radius of half the side turns the square into a circle.
    UiDraw jump = Rect(1080, 500, 150, 150, Hex(0xff8a3d), 75);
    f.ui.push_back(jump);
    f.ui.push_back(Text("JUMP", 1080, 500, 150, 150, 30, Hex(0xffffff)));
    UiDraw sprint = Rect(950, 580, 110, 110, Hex(0x3a86ff), 55);
    sprint.pressed = true;
    f.ui.push_back(sprint);
    // Repeats by hand what Button does for a press: the flag on both parts and the label 1.5
    // lower.
    UiDraw run = Text("RUN", 950, 581.5f, 110, 110, 26, Hex(0xffffff));
    run.pressed = true;
    f.ui.push_back(run);
}

}  // namespace

RenderFrame PlayFrame(double seconds) {
    RenderFrame f;
    SetSky(f, seconds);
    SetPlayCamera(f);
    AddLevel(f, seconds, true);
    AddPlayUi(f, seconds);
    return f;
}

RenderFrame MenuFrame(double seconds) {
    RenderFrame f;
    // No meshes are added here; the picture is sky and interface, and the sky still turns with
    // seconds.
    f.has3D = false;
    SetSky(f, seconds);
    f.camera.position = {0, 1, 0};
    f.camera.rotation = glm::angleAxis(glm::radians(-8.0f), glm::vec3(1, 0, 0));

    f.ui.push_back(Text("RAILHOP", 0, 70, 1280, 120, 104, Hex(0xffffff)));
    f.ui.push_back(Text("jump the gaps, ride the rails", 0, 180, 1280, 40, 28, Hex(0x17325c)));

    Button(f, 490, 270, 300, 96, Hex(0x2fbf71), "PLAY", 44);
    f.ui.push_back(Image("PlayIcon", 520, 297, 42, 42, Hex(0xffffff)));
    // Together with PLAY, this button and the next show the normal, pressed and disabled states.
    Button(f, 490, 390, 300, 72, Hex(0x3a86ff), "LEVELS", 30, true);
    Button(f, 490, 486, 300, 72, Hex(0xff8a3d), "NO ADS", 30, false, true);

    IconButton(f, 40, 36, 72, Hex(0x3a86ff), "Settings");
    IconButton(f, 128, 36, 72, Hex(0x7b6cf6), "Music");
    IconButton(f, 1168, 36, 72, Hex(0xffc928), "StarRate");

    f.ui.push_back(Rect(1010, 150, 230, 60, Hex(0x17325c, 0.72f), 30));
    f.ui.push_back(Image("Coin", 1020, 160, 40, 40, Hex(0xffc928)));
    f.ui.push_back(Text("1,250", 1062, 150, 170, 60, 30, Hex(0xffffff)));

    // The ad stand-in's banner at the bottom centre.
    f.ui.push_back(Rect(420, 650, 440, 64, Hex(0xffffff, 0.96f), 6));
    f.ui.push_back(Rect(426, 656, 60, 52, Hex(0xffc928), 4));
    f.ui.push_back(Text("Ad", 426, 656, 60, 52, 22, Hex(0x17325c)));
    // The two escaped bytes are the UTF-8 form of a middle dot, so this text goes beyond ASCII.
    f.ui.push_back(
        Text("Test Ad  \xc2\xb7  Banner 320x50", 496, 650, 350, 64, 22, Hex(0x3a3f4a), TextAlign::Left));
    return f;
}

RenderFrame WinPanelFrame(double seconds) {
    RenderFrame f;
    SetSky(f, seconds);
    SetPlayCamera(f);
    AddLevel(f, seconds, false);
    f.fadeAlpha = 0.45f;
    f.ui.push_back(Rect(380, 110, 520, 500, Hex(0xffffff, 0.98f), 36));
    f.ui.push_back(Rect(380, 110, 520, 96, Hex(0x2fbf71), 36));
    // Squares off the header's lower corners, which would otherwise show white notches inside the
    // panel. The strip covers y = 170 to 206, the header's last 36, equal to its corner radius.
    f.ui.push_back(Rect(380, 170, 520, 36, Hex(0x2fbf71)));
    f.ui.push_back(Text("LEVEL COMPLETE", 380, 110, 520, 96, 40, Hex(0xffffff)));
    for (int i = 0; i < 3; ++i) {
        // Centres lie at x = 470, 640 and 810. Subtracting half the size keeps them there although
        // the middle star is larger.
        const float size = i == 1 ? 110.0f : 90.0f;
        f.ui.push_back(Image("Star", 640 - 170 + i * 170 - size / 2, (i == 1 ? 230.0f : 250.0f), size, size,
                             Hex(0xffc928)));
    }
    f.ui.push_back(Text("Level 4 cleared in 0:38", 380, 370, 520, 44, 28, Hex(0x3a3f4a)));
    IconButton(f, 440, 460, 100, Hex(0x3a86ff), "BtnHome");
    IconButton(f, 590, 460, 100, Hex(0xff8a3d), "BtnReplay");
    IconButton(f, 740, 460, 100, Hex(0x2fbf71), "BtnNext");
    return f;
}

RenderFrame BusyFrame(int boxes, double seconds) {
    RenderFrame f;
    SetSky(f, seconds);
    SetPlayCamera(f);
    AddLevel(f, seconds, true);
    // The smallest square grid that holds the count: 400 gives 20 a side, 401 gives 21. With 0
    // boxes side is 0, but the loop that divides by it does not run.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
    const unsigned colours[] = {0xff8a3d, 0x2ec4b6, 0xff5d8f, 0xffd23f, 0x7b6cf6, 0x3ec1f3, 0xffffff};
    for (int i = 0; i < boxes; ++i) {
        const int gx = i % side, gz = i / side;
        const float h = 0.6f + static_cast<float>((gx * 5 + gz * 3) % 7) * 0.5f;
        // Adding i to the sine's phase makes neighbours bob out of step. With 20 columns, x runs
        // from -32 to 28.8.
        const glm::vec3 at{(gx - side / 2) * 3.2f,
                           h * 0.5f + 0.3f * std::sin(static_cast<float>(seconds) + i), 6.0f + gz * 3.2f};
        Add(f, MeshKind::Box, Place(at, {1.4f, h, 1.4f}, static_cast<float>(i * 13 % 90)),
            Hex(colours[i % 7]));
    }
    AddPlayUi(f, seconds);
    return f;
}

RenderFrame GalleryFrame(double seconds) {
    RenderFrame f;
    SetSky(f, seconds);
    f.camera.position = {0, 2.2f, -6.5f};
    f.camera.rotation = glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0));
    f.camera.fovDegrees = 50;
    Add(f, MeshKind::Plane, Place({0, 0, 4}, {30, 1, 30}), Hex(0x86c95f));
    // kinds and colours go together by index, and the loop's 8 is their shared length, so a new
    // shape has to change all three.
    const MeshKind kinds[] = {MeshKind::Box,       MeshKind::Sphere,  MeshKind::Cylinder, MeshKind::Capsule,
                              MeshKind::Character, MeshKind::Trolley, MeshKind::Arrow,    MeshKind::Ring};
    const unsigned colours[] = {0xff8a3d, 0x2ec4b6, 0xff5d8f, 0xffd23f,
                                0xe63946, 0xffa62b, 0x29d3ff, 0xffc928};
    const float yaw = static_cast<float>(seconds) * 30.0f;
    for (int i = 0; i < 8; ++i) {
        // Four columns, from x = -5.25 to 5.25. The first four shapes stand at z = 5, behind the
        // others as seen from the camera at z = -6.5.
        const float x = -5.25f + (i % 4) * 3.5f;
        const float z = i < 4 ? 5.0f : 1.0f;
        const float y = kinds[i] == MeshKind::Arrow ? 0.6f : kinds[i] == MeshKind::Character ? 0.9f : 0.75f;
        const float size = kinds[i] == MeshKind::Character ? 1.8f : 1.5f;
        // The back row turns 30 degrees a second, while the front row is held at 215.
        Add(f, kinds[i],
            Place({x, y, z}, glm::vec3(size), (i >= 4 ? 180.0f + 35.0f : 0.0f) + (i < 4 ? yaw : 0.0f)),
            Hex(colours[i]), true);
    }
    return f;
}

// Names must match exactly. An unknown one returns false and leaves out as it was.
bool FrameByName(std::string_view name, double seconds, RenderFrame& out) {
    if (name == "play")
        out = PlayFrame(seconds);
    else if (name == "menu")
        out = MenuFrame(seconds);
    else if (name == "win")
        out = WinPanelFrame(seconds);
    else if (name == "busy")
        out = BusyFrame(400, seconds);
    else if (name == "gallery")
        out = GalleryFrame(seconds);
    else
        return false;
    return true;
}

}  // namespace rh::desktop::demo
