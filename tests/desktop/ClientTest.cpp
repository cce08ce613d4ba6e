// The desktop client around a real host and scene (offscreen GL, the dummy audio driver): the game goes to
// the background with the window, screenshots come due on the real clock, the window's script commands act
// through its own input, and everything the client lent the engine is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/desktop/Client.h"
#include "platform/desktop/SoundSynth.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/engine/Ui.h"

namespace rh::desktop {
namespace {

// Hears the application's pause and the action button.
class PauseProbe : public Component {
public:
    // Pauses and button clicks share one list, so a test can check their order as well as their
    // number.
    std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "paused" : "resumed"); }
    void Jump() { heard.push_back("Jump"); }
    static void Bind(Binder<PauseProbe>& b) { b.Op("Jump", &PauseProbe::Jump); }
};
// Registration lets the scene below create the component from its type name.
RH_REGISTER(PauseProbe);

// Stands in for a physics world and only counts its steps, which shows whether the engine still
// drives the hook it was given.
class CountingPhysics final : public PhysicsHook {
public:
    int steps = 0;
    void Step(float) override { ++steps; }
};

// Keeps the handlers the client registers, so that a test can call them by word as a script would.
class CommandList final : public CommandTable {
public:
    std::map<std::string, Handler> handlers;
    void AddCommand(const std::string& word, Handler handler) override {
        handlers[word] = std::move(handler);
    }
    // The first word picks the handler and the rest become its arguments. The list must not be
    // empty, and a word nobody registered throws from at() instead of returning false.
    bool Run(std::vector<std::string> args, std::string& error) {
        const std::string word = args.front();
        args.erase(args.begin());
        return handlers.at(word)(args, error);
    }
};

// The music starts by itself on load, which gives the sound test something to hold. The action
// button hangs off the bottom right corner of a 1280x720 layout, so its place on the smaller test
// window has to be asked for, not assumed.
constexpr const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "PauseProbe"}]},
  {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "music_gameplay", "loop": true, "playOnAwake": true}}]},
  {"name": "Main Camera", "position": [0, 3, -8], "components": [{"type": "Camera"}]},
  {"name": "Ground", "scale": [20, 0.5, 20], "components": [{"type": "MeshRenderer", "fields": {"color": "#5fae5a"}}]},
  {"name": "GamePlayUI", "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720]}}], "children": [
    {"name": "ActionBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-125, 145], "sizeDelta": [150, 150]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "Probe"}, "component": "PauseProbe", "op": "Jump"}]}}]}]}
]})";

class ClientTest : public ::testing::Test {
protected:
    // The order matters: the scene file exists before the host looks for content, the line hook is
    // in place before anything is logged, and the client is open before the scene loads, so the
    // music that plays on awake already goes to the client's audio.
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("rh-client-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "content" / "scenes" / "Play.json") << kScene;
        Host::Options o;
        o.headless = false;
        o.dataDir = dir / "data";
        o.contentDir = dir / "content";
        o.screenWidth = 640;
        o.screenHeight = 360;
        host = std::make_unique<Host>(o);
        // Drops the time in front of each line, up to the first space. In a line without a space,
        // find gives npos, and npos + 1 wraps to 0, so the whole line is kept.
        host->out = [this](const std::string& line) { lines.push_back(line.substr(line.find(' ') + 1)); };
        host->engine().SetPhysics(&physics);
        ClientSettings s;
        s.window.width = 640;
        s.window.height = 360;
        s.frameCap = 0;
        s.openLinks = false;
        s.audio.driver = "dummy";
        std::string error;
        client = Client::Open(*host, s, error);
        ASSERT_TRUE(client) << error;
        client->AddCommands(commands);
        ASSERT_TRUE(host->engine().LoadSceneNow("Play"));
        // The engine owns the probe; this pointer is good only while the scene and the host live.
        probe = host->engine().Find("Probe")->GetComponent<PauseProbe>();
    }
    // The client goes first because it works on the host by reference. The error code keeps a
    // failed clean-up from throwing.
    void TearDown() override {
        client.reset();
        host.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Window(std::vector<std::string> args) {
        args.insert(args.begin(), "window");
        std::string error;
        ASSERT_TRUE(commands.Run(std::move(args), error)) << error;
    }
    // A failed assertion here leaves only this helper, not the test that called it. Frame returns
    // false once the window is closed, so the test of closing calls it directly.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(client->Frame());
    }
    bool HasLine(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::filesystem::path dir;
    // Lent to the engine by address, so it is declared before the host and outlives it.
    CountingPhysics physics;
    std::unique_ptr<Host> host;
    std::unique_ptr<Client> client;
    CommandList commands;
    PauseProbe* probe = nullptr;
    std::vector<std::string> lines;
};

TEST_F(ClientTest, TheGameStandsStillWhileTheWindowIsAwayAndItsSoundIsHeld) {
    Frames(3);
    EXPECT_EQ(host->engine().audio().output(), &client->audio());
    EXPECT_TRUE(HasLine("P music_gameplay"));
    using Words = std::vector<std::string>;
    // Losing focus and being minimised must have the same effect, so both go through the same
    // checks.
    for (const auto& [away, back] : {std::pair<Words, Words>{{"focus", "lost"}, {"focus", "gained"}},
                                     std::pair<Words, Words>{{"minimise"}, {"restore"}}}) {
        const long long frame = host->engine().time().frameCount;
        const double before = host->RealTime();
        Window(away);
        Frames(3);
        EXPECT_FALSE(host->inForeground()) << away[0];
        EXPECT_TRUE(client->audio().Suspended()) << away[0];
        EXPECT_EQ(host->engine().time().frameCount, frame) << "no game frame while away";
        EXPECT_GT(host->RealTime(), before) << "the clock goes on";
        Window(back);
        Frames(2);
        EXPECT_TRUE(host->inForeground()) << back[0];
        EXPECT_FALSE(client->audio().Suspended()) << back[0];
        EXPECT_GT(host->engine().time().frameCount, frame);
    }
    // One pause and one resume for each absence, although each lasted three client frames.
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"paused", "resumed", "paused", "resumed"}));
}

TEST_F(ClientTest, ScreenshotsComeDueOnTheRealClock) {
    // The shots folder was not created by the fixture, so writing the picture has to create it. A
    // time of 0.0 is due on the first frame; 1e6 seconds stays pending throughout the test.
    client->ScreenshotAt(0.0, dir / "shots" / "now.png");
    client->ScreenshotAt(1e6, dir / "later.png");
    client->ScreenshotAt(0.0, "/proc/no-such-place/shot.png");
    Frames(1);
    const Image now = ReadPng(dir / "shots" / "now.png");
    EXPECT_EQ(now.width, client->window().Width());
    EXPECT_FALSE(std::filesystem::exists(dir / "later.png"));
    EXPECT_TRUE(client->ScreenshotsPending());
    EXPECT_TRUE(HasLine("I Screenshot now.png"));
    ASSERT_EQ(client->FailedScreenshots().size(), 1u);
    EXPECT_TRUE(HasLine("E Screenshot: cannot write /proc/no-such-place/shot.png"));
    Frames(1);  // the game goes on after a failed one
}

TEST_F(ClientTest, WindowCommandsActThroughTheWindowsOwnInput) {
    Frames(1);
    // The key is held over two frames and must still give a single jump.
    Window({"key", "down", "Space"});
    Frames(2);
    Window({"key", "up", "Space"});
    Frames(1);
    EXPECT_EQ(probe->heard, std::vector<std::string>{"Jump"});
    // The mouse on the button, in the window's pixels (the layout scales with the window's height).
    const UiRect r = host->engine().Find("ActionBtn")->GetComponent<RectTransform>()->ScreenRect();
    // The button is asked for its rectangle because the window is half the layout's size: a centre
    // at (1155, 575) in the layout comes to about (577.5, 287.5) here.
    Window({"mouse", "down", std::to_string(r.Center().x), std::to_string(r.Center().y)});
    Frames(2);
    Window({"mouse", "up", std::to_string(r.Center().x), std::to_string(r.Center().y)});
    Frames(2);
    EXPECT_EQ(probe->heard, (std::vector<std::string>{"Jump", "Jump"}));

    // The new size reaches the engine's Screen through the next frame, so one has to run before
    // the check.
    Window({"size", "800", "450"});
    Frames(1);
    EXPECT_EQ(Screen::width(), client->window().Width());
    EXPECT_EQ(client->window().Width(), 800);

    // A refused command returns false and names the offending word or the usage in the error text.
    std::string error;
    EXPECT_FALSE(commands.Run({"window", "key", "down", "Not A Key"}, error));
    EXPECT_NE(error.find("Not A Key"), std::string::npos);
    EXPECT_FALSE(commands.Run({"window", "mouse", "down", "x", "1"}, error));
    EXPECT_FALSE(commands.Run({"window", "wobble"}, error));
    EXPECT_NE(error.find("window key down|up"), std::string::npos) << "the usage";

    Window({"close"});
    EXPECT_FALSE(client->Frame());
    EXPECT_TRUE(host->engine().quitRequested());
}

TEST_F(ClientTest, ThePhysicsWorldStaysTheEnginesOwnAndEverythingLentIsGivenBack) {
    // A quick frame may pass too little time for a physics step, so this runs until the first
    // step, with 200 frames as the limit.
    for (int i = 0; i < 200 && physics.steps == 0; ++i) Frames(1);
    EXPECT_GT(physics.steps, 0);
    // Layers find their world through the engine; the client must not stand in its place.
    EXPECT_EQ(host->engine().physics(), &physics);
    EXPECT_GE(client->LastFrame().physics, 0.0);
    // One-shot sounds end when their clip does, as the mixer plays it.
    EXPECT_DOUBLE_EQ(host->engine().audio().ClipLength("click"), SynthesiseClip("click", 44100).Seconds());
    // TearDown resets the client again, which does nothing on an empty pointer.
    client.reset();
    EXPECT_EQ(host->engine().audio().output(), nullptr);
    for (int i = 0; i < 3; ++i) host->Tick(1.0 / 60);  // the game runs on without its window
}

}  // namespace
}  // namespace rh::desktop
