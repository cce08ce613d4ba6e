/*
 * Counts game time down in Update, shows the rounded seconds and, on running out, requests an
 * interstitial if the internet is reachable. Both running out and an offline five-second mark go
 * through ResetTimer, which restores the 50 s and hides the notice.
 */
#include "gameplay/TimeCount.h"

#include <cmath>
#include <cstdio>

#include "gameplay/Outlets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Ui.h"

RH_REGISTER(TimeCount);

void TimeCount::Bind(rh::Binder<TimeCount>& b) {
    b.Field("timeRemaining", &TimeCount::timeRemaining)
        .Field("timerIsRunning", &TimeCount::timerIsRunning)
        .Field("LevelCompleteBool", &TimeCount::LevelCompleteBool)
        .Field("LevelFail", &TimeCount::LevelFail)
        .Field("TimeOver", &TimeCount::TimeOver)
        .Field("isadshowing", &TimeCount::isadshowing)
        .Field("AdTimerTextBG", &TimeCount::AdTimerTextBG)
        .Field("AdTimerText", &TimeCount::AdTimerText)
        .Field("showAdsText", &TimeCount::showAdsText)
        .Op("ResetTimer", &TimeCount::ResetTimer);
}

int CountdownSeconds(float timeRemaining) {
    const double t = timeRemaining;
    // Floor and remainder work for negative times too: 2.5 gives 2, 3.5 gives 4, and -0.5 has the
    // floor -1, which is odd, so it gives 0.
    const double below = std::floor(t);
    const double fraction = t - below;
    if (fraction < 0.5) return static_cast<int>(below);
    if (fraction > 0.5) return static_cast<int>(below + 1.0);
    return static_cast<int>(std::fmod(below, 2.0) == 0.0 ? below : below + 1.0);
}

std::string CountdownText(int seconds) {
    char text[16];
    // The sign is printed apart from the digits, as %02d would count it in the width and turn -1
    // into "-1".
    std::snprintf(text, sizeof text, "%s%02d", seconds < 0 ? "-" : "", seconds < 0 ? -seconds : seconds);
    return text;
}

void TimeCount::Start() {
    instance = this;
    timeRemaining = 50.0f;
    TimerAdPlayedCount = 0;
}

void TimeCount::Update() {
    // LevelCompleteBool holds the countdown for one update and is cleared here, so time runs on
    // from the next one.
    if (!timerIsRunning || LevelCompleteBool) {
        LevelCompleteBool = false;
        return;
    }
    timeRemaining -= rh::Time::deltaTime();
    const int shown = CountdownSeconds(timeRemaining);
    if (auto* text = AdTimerText->GetComponent<rh::Text>()) text->text = CountdownText(shown);
    // A long frame can carry the time past the zero reading; any reading at or below zero counts as it,
    // so the countdown never sticks below zero.
    if (shown <= 0 && !isadshowing) {
        if (outlets::InternetReachable()) {
            ++TimerAdPlayedCount;
            isadshowing = true;
            outlets::ShowInterstitial("Timer Ad After Min = " + std::to_string(TimerAdPlayedCount));
        }
        ResetTimer();
    }
    // Rounding makes this true for times between 4.5 and 5.5, about a second of frames.
    if (shown == 5 && !showAdsText) {
        if (outlets::InternetReachable())
            AdTimerTextBG->SetActive(true);
        else
            ResetTimer();
    }
}

void TimeCount::ResetTimer() {
    AdTimerTextBG->SetActive(false);
    showAdsText = false;
    isadshowing = false;
    timeRemaining = 50.0f;
}
