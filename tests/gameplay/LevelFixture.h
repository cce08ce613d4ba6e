#pragma once
// A small gameplay scene for the level rules: a level controller wired to fifteen tiny levels, the life
// icons, the panels, the countdown and the sounds, on a fresh store. Pulses are recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gameplay/GameContoller.h"
#include "gameplay/TimeCount.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "platform/sdk/haptics/Haptics.h"

namespace gameplay_test {

class RecordingHaptics final : public rh::sdk::Haptics {
public:
    void Play(rh::sdk::HapticTypes type, bool defaultToRegularVibrate) override {
        pulses.push_back(std::string(rh::sdk::HapticTypeName(type)) +
                         (defaultToRegularVibrate ? " +vibrate" : ""));
    }
    std::vector<std::string> pulses;
};

struct SceneOptions {
    int lifeIcons = 4;
    int checkPointsPerLevel = 2;
    int levels = 15;  // entries of Levels and CharaterStartPoint
    bool testMode = false;
    int testLevel = 0;
    bool timerRunning = true;
};

class LevelTest : public ::testing::Test {
protected:
    LevelTest();
    ~LevelTest() override;

    // Writes the fixture scene with these options and loads it, as a scene change would.
    void LoadLevelScene(const SceneOptions& options = {});
    // A level after the tutorial, as the level selection starts it, past its first frame; the lines and
    // pulses of the start are cleared.
    void PlayLevel(int level, const SceneOptions& options = {});
    // The scene as JSON, for tests that change one part of it before loading.
    static nlohmann::json SceneJson(const SceneOptions& options);
    void LoadScene(const nlohmann::json& scene);
    // Another scene the level may go to ("MainMenu", "LevelSelction"): one marker object.
    void WriteOtherScene(const std::string& name);

    rh::Engine& engine() { return *engine_; }
    rh::Store& store() { return engine_->store(); }
    GameContoller& controller() { return *GameContoller::Instance; }
    TimeCount& timer() { return *TimeCount::instance; }
    // Any object of the scene by name, active or not.
    rh::GameObject& Obj(const std::string& name) const;
    bool Active(const std::string& name) const { return Obj(name).activeInHierarchy(); }
    bool ActiveSelf(const std::string& name) const { return Obj(name).activeSelf(); }
    // Checkpoint k of a level, in its level manager's order.
    rh::GameObject& CheckPoint(int level, int k) const;
    rh::GameObject& Character() const { return Obj("Character"); }
    // The character (or another object) touches a level object's trigger.
    template <class T>
    void Touch(const std::string& triggerObject, const std::string& toucher = "Character") {
        Obj(triggerObject).GetComponent<T>()->OnContactEnter(Obj(toucher));
    }
    std::string Sprite(const std::string& name) const;
    std::vector<std::string> LifeSprites() const;

    void Frames(int n, double dt = 1.0 / 60.0);
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    bool HasLine(const std::string& line) const;
    int CountLines(const std::string& line) const;
    std::vector<std::string> Errors() const;

    std::vector<std::string> lines;
    RecordingHaptics haptics;

private:
    std::filesystem::path dir_;
    std::unique_ptr<rh::Engine> engine_;
};

}  // namespace gameplay_test
