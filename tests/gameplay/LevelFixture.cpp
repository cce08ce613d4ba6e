/*
 * Gives each gameplay test its own engine, store and temporary directory, and generates the level
 * scene it plays. SceneJson turns the options into one JSON document whose parts refer to each
 * other by name or id; LoadScene writes it to a file and has the engine load it. PlayLevel adds
 * the saved values and the first frame. Engine output and store errors are gathered in lines,
 * which the helpers at the end search, while the others look up live objects.
 */
#include "tests/gameplay/LevelFixture.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "gameplay/LevelManager.h"
#include "platform/engine/Ui.h"
#include "state/GameManager.h"

namespace gameplay_test {

using json = nlohmann::json;

namespace {
// Shared by directory and scene names and never reset, so no name repeats within a process; the
// process id in the directory name separates test programs running side by side.
int counter = 0;

json Ref(const std::string& name) { return json{{"ref", name}}; }

json Component(const std::string& type, json fields = json::object()) {
    return json{{"type", type}, {"fields", std::move(fields)}};
}

json Object(const std::string& name, json components = json::array(), json children = json::array()) {
    return json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

json Inactive(json o) {
    o["active"] = false;
    return o;
}

// A checkpoint: trigger component, child 0 the marker, child 1 the collected flag (hidden at first).
json CheckPointEntry(const std::string& name, const std::string& object) {
    json cp = Object(object, json::array({Component("CheckPointCollected")}),
                     json::array({Object(name + ".Marker"), Inactive(Object(name + ".Flag"))}));
    // The last checkpoint of every level is an object called FinalPoint, so names alone are
    // ambiguous. References use this id instead, such as Level0.CP2 for the third of three.
    cp["id"] = name;
    cp["children"][0]["tag"] = "CheckPoints";
    return cp;
}
}  // namespace

LevelTest::LevelTest() {
    dir_ = std::filesystem::temp_directory_path() /
           ("rh-gameplay-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    rh::Engine::Settings s;
    s.sceneDirs = {dir_};
    s.dataDir = dir_;
    engine_ = std::make_unique<rh::Engine>(s);
    // A line is the kind, a space and the text: kind P with text arrow becomes "P arrow". Store
    // errors get the prefix E in the same way, so Errors finds them too.
    engine_->SetSink([this](char kind, std::string_view text) {
        lines.push_back(std::string(1, kind) + " " + std::string(text));
    });
    engine_->SetStore(rh::Store::Open(rh::Store::FileIn(dir_),
                                      [this](const std::string& e) { lines.push_back("E " + e); }));
    rh::sdk::Haptics::Install(&haptics);
    // The run-time state outlives scenes (and tests): start each test as a fresh application.
    GameManager::Instance().Reset();
}

// The order matters: the haptics member is uninstalled while it still exists, and the engine goes
// before its directory and before lines, which its sink writes to. The error code overload keeps a
// failed removal from throwing out of the destructor.
LevelTest::~LevelTest() {
    rh::sdk::Haptics::Install(nullptr);
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Levels, popups and the character start inactive, so a test can see what the game switches on.
// Starting points are separate root objects, and entry i of the starts list belongs to entry i of
// the levels list.
json LevelTest::SceneJson(const SceneOptions& o) {
    json objects = json::array();
    json levels = json::array(), starts = json::array();
    for (int i = 0; i < o.levels; ++i) {
        const std::string level = "Level" + std::to_string(i);
        json checkpointRefs = json::array(), children = json::array();
        for (int k = 0; k < o.checkPointsPerLevel; ++k) {
            const std::string id = level + ".CP" + std::to_string(k);
            const bool last = k == o.checkPointsPerLevel - 1;
            children.push_back(CheckPointEntry(id, last ? "FinalPoint" : id));
            checkpointRefs.push_back(Ref(id));
        }
        children.push_back(Object(level + ".Fall", json::array({Component("CharacterfallCollide")})));
        children.push_back(Object(level + ".Health", json::array({Component("HealthPicked")})));
        json lv = Inactive(Object(
            level, json::array({Component("LevelManager", {{"CheckPoints", checkpointRefs}})}), children));
        objects.push_back(lv);
        levels.push_back(Ref(level));
        json start = Object("Start" + std::to_string(i));
        // Each level gets a different place and heading, so the pose tells which start was used:
        // level 2 has x = 20 and a turn of 20 degrees about Y.
        start["position"] = {i * 10.0, 1.0, 0.0};
        start["rotation"] = {0.0, i * 10.0, 0.0};
        objects.push_back(start);
        starts.push_back(Ref("Start" + std::to_string(i)));
    }

    json icons = json::array();
    for (int i = 0; i < o.lifeIcons; ++i)
        icons.push_back(
            Object("Life" + std::to_string(i), json::array({Component("Image", {{"sprite", "alive"}})})));
    json popups = json::array();
    for (int i = 0; i < 9; ++i) {
        objects.push_back(Inactive(Object("Popup" + std::to_string(i))));
        popups.push_back(Ref("Popup" + std::to_string(i)));
    }
    objects.push_back(Object("UI", json::array({Component("Canvas")}),
                             json::array({Object("PauseBtn"), Object("ActionBtn"), Object("SprintBtn"),
                                          Object("Lifes", json::array(), icons),
                                          Object("TimerText", json::array({Component("Text")})),
                                          Inactive(Object("TimerNotice"))})));
    for (const char* name : {"Loading", "LoadingAd", "InGameAds", "Particles", "JumpTrail"})
        objects.push_back(Inactive(Object(name)));
    json character = Inactive(
        Object("Character", json::array({Component("Animator", {{"states", {"Idle", "Run", "Jump"}}})}),
               json::array({Inactive(Object("Pivot"))})));
    character["tag"] = "Player";
    objects.push_back(character);
    json other = Object("Crate");
    other["tag"] = "Untagged";
    objects.push_back(other);
    objects.push_back(Object("Camera", json::array({Component("Camera")})));
    objects.push_back(
        Object("Fade", json::array({Component("Animator", {{"states", {"Clear", "FadeOut"}}})})));
    objects.push_back(Object("Arrow"));
    for (const char* name : {"Click", "Win", "Ok"})
        objects.push_back(Object(name, json::array({Component("AudioSource", {{"clip", name}})})));
    // Heard through the audio pause that the level runs under.
    objects.push_back(
        Object("CheckpointSound", json::array({Component("AudioSource", {{"clip", "CheckpointSound"},
                                                                         {"ignoreListenerPause", true}})})));
    objects.push_back(
        Object("Timer", json::array({Component("TimeCount", {{"timerIsRunning", o.timerRunning},
                                                             {"AdTimerTextBG", Ref("TimerNotice")},
                                                             {"AdTimerText", Ref("TimerText")}})})));
    json fields = {{"popups", popups},
                   {"GamePlayUI", Ref("UI")},
                   {"JumpTrail", Ref("JumpTrail")},
                   {"ActionBtn", Ref("ActionBtn")},
                   {"SprintBtn", Ref("SprintBtn")},
                   {"PauseBtn", Ref("PauseBtn")},
                   {"Loading", Ref("Loading")},
                   {"LoadingAd", Ref("LoadingAd")},
                   {"Levels", levels},
                   {"Character", Ref("Character")},
                   {"CharaterStartPoint", starts},
                   {"CameraInGame", Ref("Camera")},
                   {"FadeOutAfterCamera", Ref("Fade")},
                   {"RotatingCamobj", Ref("Pivot")},
                   {"ArrowIndicator", Ref("Arrow")},
                   {"Lifes", Ref("Lifes")},
                   {"Alive", "alive"},
                   {"Dead", "dead"},
                   {"InGameAds", Ref("InGameAds")},
                   {"TestMode", o.testMode},
                   {"LevelNo", o.testLevel},
                   {"GamewinParticles", Ref("Particles")},
                   {"click", Ref("Click")},
                   {"GameWinSound", Ref("Win")},
                   {"OkBtnSound", Ref("Ok")},
                   {"CheckpointSound", Ref("CheckpointSound")}};
    // The object and its component type are spelled differently: GameController carries a
    // GameContoller.
    objects.push_back(Object("GameController", json::array({Component("GameContoller", fields)})));
    return json{{"objects", objects}};
}

// The temporary stream closes at the end of its statement, so the file is complete before the
// engine reads it. A failed ASSERT leaves only this function; the caller carries on.
void LevelTest::LoadScene(const json& scene) {
    const std::string name = "Level" + std::to_string(counter++);
    std::ofstream(dir_ / (name + ".json")) << scene.dump(1);
    ASSERT_TRUE(engine_->LoadSceneNow(name)) << (lines.empty() ? "" : lines.back());
}

// Only writes the file. The single object, such as MenuMarker for a scene called Menu, lets a test
// recognise the scene once it is loaded.
void LevelTest::WriteOtherScene(const std::string& name) {
    std::ofstream(dir_ / (name + ".json"))
        << json{{"objects", json::array({Object(name + "Marker")})}}.dump();
}

void LevelTest::LoadLevelScene(const SceneOptions& options) { LoadScene(SceneJson(options)); }

// The saved values go in before the scene loads, so they are there from its start. The single
// frame gets start-up over with, and the output and pulses it caused are dropped, so tests count
// from zero.
void LevelTest::PlayLevel(int level, const SceneOptions& options) {
    store().SetInt("DemoPlayed", 1);
    store().SetInt("LevelNo", level);
    LoadLevelScene(options);
    Frames(1);
    lines.clear();
    haptics.pulses.clear();
}

// Destroyed objects can still be in the list and are skipped; inactive ones are found. The first
// match wins, so FinalPoint is better reached through CheckPoint. A missing name throws, which
// gtest reports as a failure, because a reference cannot be null.
rh::GameObject& LevelTest::Obj(const std::string& name) const {
    for (auto& o : engine_->objects())
        if (!o->destroyed() && o->name == name) return *o;
    throw std::runtime_error("no object " + name);
}

// Goes through the level's own list, which also reaches the FinalPoint objects. The index is not
// checked, so k must be below the number of checkpoints per level.
rh::GameObject& LevelTest::CheckPoint(int level, int k) const {
    return *Obj("Level" + std::to_string(level)).GetComponent<LevelManager>()->CheckPoints[k];
}

std::string LevelTest::Sprite(const std::string& name) const {
    return Obj(name).GetComponent<rh::Image>()->sprite;
}

std::vector<std::string> LevelTest::LifeSprites() const {
    std::vector<std::string> out;
    for (rh::GameObject* icon : Obj("Lifes").children())
        out.push_back(icon->GetComponent<rh::Image>()->sprite);
    return out;
}

void LevelTest::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine_->Frame(dt);
}

bool LevelTest::HasLine(const std::string& line) const { return CountLines(line) > 0; }

// Compares whole lines, so the kind prefix has to be part of the argument.
int LevelTest::CountLines(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> LevelTest::Errors() const {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.rfind("E ", 0) == 0) out.push_back(l);
    return out;
}

}  // namespace gameplay_test
