/*
 * Turns each report into an SDK event, sent only if an SDK is current, and a log line that is
 * written either way. Level calls, with or without a mode, go through LevelEvent, interstitial and
 * rewarded displays through AdShown, and the rest send a plain custom event by name. The one piece
 * of state that shapes an event is the family name, which Start derives from myType, so a level
 * event reported before Start goes out as "Level". Nothing is queued or returned here, so a caller
 * cannot tell whether an event reached the SDK.
 */
#include "analytics/PellowAnalytics.h"

#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/sdk/analytics/AnalyticsService.h"

using rh::sdk::AdType;
using rh::sdk::AnalyticsService;
using rh::sdk::EventParameters;
using rh::sdk::ProgressionStatus;

namespace {

// Events go to the SDK of the running game; without one (a bare engine) only the log line remains.
void Custom(const std::string& name) {
    // The SDK is looked up again for each event, so no pointer is held between events. Its
    // initialization state is not checked: the event is handed over once a current SDK exists and
    // is dropped when there is none.
    if (auto* sdk = AnalyticsService::Current()) sdk->CustomEvent(name);
}

void Custom(const std::string& name, const EventParameters& parameters) {
    if (auto* sdk = AnalyticsService::Current()) sdk->CustomEvent(name, parameters);
}

// The environment is the family name and the stage is the text LevelEvent has already joined. Both
// are strings, so swapping them would still compile.
void Progression(ProgressionStatus status, const std::string& environment, const std::string& stage) {
    if (auto* sdk = AnalyticsService::Current()) sdk->ProgressionEvent(status, environment, stage);
}

// An interstitial or rewarded ad displayed: an ad event with the identifier "0", then the log line.
void AdShown(AdType type, const std::string& provider, const std::string& adLocation) {
    // The SDK takes the location before the provider, the reverse of this function's own
    // parameters. All three texts are strings, so the compiler would not catch a mix-up.
    if (auto* sdk = AnalyticsService::Current()) sdk->AdEvent(type, adLocation, "0", provider);
    // Any type other than Reward is logged as an interstitial, while the SDK still receives the
    // type as given. A further ad type would need its own wording here.
    const char* kind = type == AdType::Reward ? " Reward at " : " Interstitial at ";
    rh::Debug::Log("Pellow event : " + provider + kind + adLocation + " Displayed ");
}

// One level event of the family: the progression event (restarts have none), the custom event named
// after the family with its parameters in this order, then the log line. With a mode the stage is
// mode "_" number; the one-argument restart also carries the number under "Character".
void LevelEvent(const std::string& family, std::optional<ProgressionStatus> progression, const char* status,
                const std::string* modeName, const std::string& levelNumber) {
    // For example, family "Level", mode "Desert" and number "4" give the stage "Desert_4"; without
    // a mode the stage is "4". A null modeName means no mode, whereas an empty string counts as
    // one and would give "_4".
    if (progression)
        Progression(*progression, family, modeName ? *modeName + "_" + levelNumber : levelNumber);
    EventParameters parameters;
    if (modeName) {
        parameters.emplace_back("Mode", *modeName);
    } else if (!progression) {
        // Only a restart without a mode gets here, since it has neither a mode nor a progression
        // status. LevelRestarted("4") therefore sends Character 4, Number 4, Status Restarted.
        parameters.emplace_back("Character", levelNumber);
    }
    parameters.emplace_back("Number", levelNumber);
    // The status text is passed separately from the progression status, so each caller has to keep
    // the two in agreement.
    parameters.emplace_back("Status", status);
    Custom(family, parameters);
    const std::string where = modeName ? " in " + *modeName + " level number " : std::string(" number ");
    rh::Debug::Log("Pellow event : " + family + " " + status + where + levelNumber);
}

}  // namespace

void PellowAnalytics::Awake() {
    // Assigned without looking at the previous value. An earlier reporter is neither destroyed nor
    // told, it just stops being the one that callers reach.
    instance = this;
    rh::DontDestroyOnLoad(&gameObject());
}

// Settles the family name from the scene's myType; changing myType afterwards has no effect on the
// events, because nothing reads it again.
void PellowAnalytics::Start() {
    if (myType == GameType::Game3D) {
        eventName = "Level";
        rh::Debug::Log("Pellow game type : 3D Game with event " + eventName);
    } else if (myType == GameType::Game2D) {
        eventName = "Scene";
        rh::Debug::Log("Pellow game type : 2D Game with event " + eventName);
    } else {
        // A number set in the scene can lie outside the enum. It is logged as an error rather than
        // stopping the reports, and eventName keeps the value it had.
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

// The parameter hides the member of the same name, so the event carries exactly the caller's text
// and the level family plays no part.
void PellowAnalytics::ExtraCustomEvent(const std::string& eventName) {
    Custom(eventName);
    rh::Debug::Log("Pellow event : " + eventName);
}

void PellowAnalytics::LevelStarted(const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Started, "Started", nullptr, levelNumber);
}

// The address of modeName is passed on only for the duration of the call; LevelEvent uses it as an
// optional argument and does not keep it.
void PellowAnalytics::LevelStarted(const std::string& modeName, const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Started, "Started", &modeName, levelNumber);
}

void PellowAnalytics::LevelCompleted(const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Completed, "Completed", nullptr, levelNumber);
}

void PellowAnalytics::LevelCompleted(const std::string& modeName, const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Completed, "Completed", &modeName, levelNumber);
}

void PellowAnalytics::LevelFailed(const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Failed, "Failed", nullptr, levelNumber);
}

void PellowAnalytics::LevelFailed(const std::string& modeName, const std::string& levelNumber) {
    LevelEvent(eventName, ProgressionStatus::Failed, "Failed", &modeName, levelNumber);
}

// With no progression status, a restart reaches the SDK as a custom event only and leaves the
// level's progression events as they were.
void PellowAnalytics::LevelRestarted(const std::string& levelNumber) {
    LevelEvent(eventName, std::nullopt, "Restarted", nullptr, levelNumber);
}

void PellowAnalytics::LevelRestarted(const std::string& modeName, const std::string& levelNumber) {
    LevelEvent(eventName, std::nullopt, "Restarted", &modeName, levelNumber);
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

// The provider text goes into both the ad event and the log line, so rewording it also changes
// what the SDK receives.
void PellowAnalytics::IntersititalAdmobShown(const std::string& adLocation) {
    AdShown(AdType::Interstitial, "Admob", adLocation);
}

void PellowAnalytics::IntersititalOrvelShown(const std::string& adLocation) {
    AdShown(AdType::Interstitial, "Orvel", adLocation);
}

void PellowAnalytics::IntersititalApplovinShown(const std::string& adLocation) {
    AdShown(AdType::Interstitial, "Applovin", adLocation);
}

void PellowAnalytics::RewardedAdmobShown(const std::string& adLocation) {
    AdShown(AdType::Reward, "Admob", adLocation);
}

void PellowAnalytics::RewardedOrvelShown(const std::string& adLocation) {
    AdShown(AdType::Reward, "Orvel", adLocation);
}

void PellowAnalytics::RewardedApplovinShown(const std::string& adLocation) {
    AdShown(AdType::Reward, "Applovin", adLocation);
}

void PellowAnalytics::Bind(rh::Binder<PellowAnalytics>& b) {
    using Text = void (PellowAnalytics::*)(const std::string&);
    // The level methods are overloaded, so a bare member pointer would be ambiguous; the cast to
    // Text picks the one-argument form. The forms with a mode are not bound here and are reached
    // from code.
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
