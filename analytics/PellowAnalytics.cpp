#include "analytics/PellowAnalytics.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/analytics/AnalyticsService.h"

using rh::sdk::AdType;
using rh::sdk::AnalyticsService;
using rh::sdk::EventParameters;
using rh::sdk::ProgressionStatus;

namespace {

// Events go to the SDK of the running game; without one (a bare engine) only the log line remains.
void Custom(const std::string& name) {
    if (auto* sdk = AnalyticsService::Current()) sdk->CustomEvent(name);
}

void Custom(const std::string& name, const EventParameters& parameters) {
    if (auto* sdk = AnalyticsService::Current()) sdk->CustomEvent(name, parameters);
}

void Progression(ProgressionStatus status, const std::string& environment, const std::string& stage) {
    if (auto* sdk = AnalyticsService::Current()) sdk->ProgressionEvent(status, environment, stage);
}

void Ad(AdType type, const std::string& location, const std::string& provider) {
    if (auto* sdk = AnalyticsService::Current()) sdk->AdEvent(type, location, "0", provider);
}

}  // namespace

void PellowAnalytics::Awake() {
    instance = this;
    rh::DontDestroyOnLoad(&gameObject());
}

void PellowAnalytics::Start() {
    if (myType == GameType::Game3D) {
        eventName = "Level";
        rh::Debug::Log("Pellow game type : 3D Game with event " + eventName);
    } else if (myType == GameType::Game2D) {
        eventName = "Scene";
        rh::Debug::Log("Pellow game type : 2D Game with event " + eventName);
    } else {
        rh::Debug::LogError("PellowAnalytics on " + gameObject().name + ": myType " +
                            std::to_string(static_cast<int>(myType)) +
                            " is no game type (0 2D, 1 3D); level events keep the family name " + eventName);
    }
}

void PellowAnalytics::OnApplicationQuit() {
    Custom("Game_Quit");
    rh::Debug::Log("Pellow event : Game_Quit");
}

void PellowAnalytics::PlayBtnPress() {
    Custom("Play_Pressed");
    rh::Debug::Log("Pellow event : Play_Pressed");
}

void PellowAnalytics::Rateus() {
    Custom("Rateus_Pressed");
    rh::Debug::Log("Pellow event : Rateus_Pressed");
}

void PellowAnalytics::ExtraCustomEvent(const std::string& eventName) {
    Custom(eventName);
    rh::Debug::Log("Pellow event : " + eventName);
}

void PellowAnalytics::LevelStarted(const std::string& levelNumber) {
    Progression(ProgressionStatus::Started, eventName, levelNumber);
    Custom(eventName, {{"Number", levelNumber}, {"Status", "Started"}});
    rh::Debug::Log("Pellow event : " + eventName + " Started number " + levelNumber);
}

void PellowAnalytics::LevelStarted(const std::string& modeName, const std::string& levelNumber) {
    Progression(ProgressionStatus::Started, eventName, modeName + "_" + levelNumber);
    Custom(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Started"}});
    rh::Debug::Log("Pellow event : " + eventName + " Started in " + modeName + " level number " + levelNumber);
}

void PellowAnalytics::LevelCompleted(const std::string& levelNumber) {
    Progression(ProgressionStatus::Completed, eventName, levelNumber);
    Custom(eventName, {{"Number", levelNumber}, {"Status", "Completed"}});
    rh::Debug::Log("Pellow event : " + eventName + " Completed number " + levelNumber);
}

void PellowAnalytics::LevelCompleted(const std::string& modeName, const std::string& levelNumber) {
    Progression(ProgressionStatus::Completed, eventName, modeName + "_" + levelNumber);
    Custom(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Completed"}});
    rh::Debug::Log("Pellow event : " + eventName + " Completed in " + modeName + " level number " + levelNumber);
}

void PellowAnalytics::LevelFailed(const std::string& levelNumber) {
    Progression(ProgressionStatus::Failed, eventName, levelNumber);
    Custom(eventName, {{"Number", levelNumber}, {"Status", "Failed"}});
    rh::Debug::Log("Pellow event : " + eventName + " Failed number " + levelNumber);
}

void PellowAnalytics::LevelFailed(const std::string& modeName, const std::string& levelNumber) {
    Progression(ProgressionStatus::Failed, eventName, modeName + "_" + levelNumber);
    Custom(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Failed"}});
    rh::Debug::Log("Pellow event : " + eventName + " Failed in " + modeName + " level number " + levelNumber);
}

// Restarts have no progression status, only the custom event.
void PellowAnalytics::LevelRestarted(const std::string& levelNumber) {
    Custom(eventName, {{"Character", levelNumber}, {"Number", levelNumber}, {"Status", "Restarted"}});
    rh::Debug::Log("Pellow event : " + eventName + " Restarted number " + levelNumber);
}

void PellowAnalytics::LevelRestarted(const std::string& modeName, const std::string& levelNumber) {
    Custom(eventName, {{"Mode", modeName}, {"Number", levelNumber}, {"Status", "Restarted"}});
    rh::Debug::Log("Pellow event : " + eventName + " Restarted in " + modeName + " level number " + levelNumber);
}

// App-open ads are reported as plain custom events, the others as ad events.
void PellowAnalytics::OpenAppAdmobShown() {
    Custom("Admob_OpenApp_Displayed");
    rh::Debug::Log("Pellow event : Admob OpenApp Displayed ");
}

void PellowAnalytics::OpenAppApplovinShown() {
    Custom("Applovin_OpenApp_Displayed");
    rh::Debug::Log("Pellow event : Applovin OpenApp Displayed ");
}

void PellowAnalytics::IntersititalAdmobShown(const std::string& adLocation) {
    Ad(AdType::Interstitial, adLocation, "Admob");
    rh::Debug::Log("Pellow event : Admob Interstitial at " + adLocation + " Displayed ");
}

void PellowAnalytics::IntersititalOrvelShown(const std::string& adLocation) {
    Ad(AdType::Interstitial, adLocation, "Orvel");
    rh::Debug::Log("Pellow event : Orvel Interstitial at " + adLocation + " Displayed ");
}

void PellowAnalytics::IntersititalApplovinShown(const std::string& adLocation) {
    Ad(AdType::Interstitial, adLocation, "Applovin");
    rh::Debug::Log("Pellow event : Applovin Interstitial at " + adLocation + " Displayed ");
}

void PellowAnalytics::RewardedAdmobShown(const std::string& adLocation) {
    Ad(AdType::Reward, adLocation, "Admob");
    rh::Debug::Log("Pellow event : Admob Reward at " + adLocation + " Displayed ");
}

void PellowAnalytics::RewardedOrvelShown(const std::string& adLocation) {
    Ad(AdType::Reward, adLocation, "Orvel");
    rh::Debug::Log("Pellow event : Orvel Reward at " + adLocation + " Displayed ");
}

void PellowAnalytics::RewardedApplovinShown(const std::string& adLocation) {
    Ad(AdType::Reward, adLocation, "Applovin");
    rh::Debug::Log("Pellow event : Applovin Reward at " + adLocation + " Displayed ");
}

void PellowAnalytics::Bind(rh::Binder<PellowAnalytics>& b) {
    using Text = void (PellowAnalytics::*)(const std::string&);
    b.Field("myType", &PellowAnalytics::myType)
        .Op("PlayBtnPress", &PellowAnalytics::PlayBtnPress)
        .Op("Rateus", &PellowAnalytics::Rateus)
        .Op("ExtraCustomEvent", &PellowAnalytics::ExtraCustomEvent)
        .Op("LevelStarted", static_cast<Text>(&PellowAnalytics::LevelStarted))
        .Op("LevelCompleted", static_cast<Text>(&PellowAnalytics::LevelCompleted))
        .Op("LevelFailed", static_cast<Text>(&PellowAnalytics::LevelFailed))
        .Op("LevelRestarted", static_cast<Text>(&PellowAnalytics::LevelRestarted))
        .Op("OpenAppAdmobShown", &PellowAnalytics::OpenAppAdmobShown)
        .Op("OpenAppApplovinShown", &PellowAnalytics::OpenAppApplovinShown)
        .Op("IntersititalAdmobShown", &PellowAnalytics::IntersititalAdmobShown)
        .Op("IntersititalOrvelShown", &PellowAnalytics::IntersititalOrvelShown)
        .Op("IntersititalApplovinShown", &PellowAnalytics::IntersititalApplovinShown)
        .Op("RewardedAdmobShown", &PellowAnalytics::RewardedAdmobShown)
        .Op("RewardedOrvelShown", &PellowAnalytics::RewardedOrvelShown)
        .Op("RewardedApplovinShown", &PellowAnalytics::RewardedApplovinShown);
}

RH_REGISTER(PellowAnalytics);
