#pragma once
// The game's analytics reporter: turns play and rate presses, level starts, completions, failures and
// restarts, displayed ads and the application quitting into events of the analytics SDK, each with its
// log line. A thin, stateless mapping: it checks nothing and keeps no history. It survives scene loads;
// the newest reporter takes over `instance`.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/RegistryFwd.h"

// The kind of game being reported; it chooses the family name of the level events.
enum class GameType { Game2D = 0, Game3D = 1 };

class PellowAnalytics : public rh::Component {
public:
    // The reporter that callers use: the one created last.
    static inline rh::Ref<PellowAnalytics> instance;

    // Set in the scene (0 Game2D, 1 Game3D): "Scene" or "Level" events.
    GameType myType = GameType::Game3D;

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    void PlayBtnPress();
    void Rateus();
    void ExtraCustomEvent(const std::string& eventName);

    void LevelStarted(const std::string& levelNumber);
    void LevelStarted(const std::string& modeName, const std::string& levelNumber);
    void LevelCompleted(const std::string& levelNumber);
    void LevelCompleted(const std::string& modeName, const std::string& levelNumber);
    void LevelFailed(const std::string& levelNumber);
    void LevelFailed(const std::string& modeName, const std::string& levelNumber);
    void LevelRestarted(const std::string& levelNumber);
    void LevelRestarted(const std::string& modeName, const std::string& levelNumber);

    void OpenAppAdmobShown();
    void OpenAppApplovinShown();
    void IntersititalAdmobShown(const std::string& adLocation);
    void IntersititalOrvelShown(const std::string& adLocation);
    void IntersititalApplovinShown(const std::string& adLocation);
    void RewardedAdmobShown(const std::string& adLocation);
    void RewardedOrvelShown(const std::string& adLocation);
    void RewardedApplovinShown(const std::string& adLocation);

    static void Bind(rh::Binder<PellowAnalytics>& b);

private:
    // The family name of the level events, "Level" or "Scene", fixed before the first frame.
    std::string eventName = "Level";
};
