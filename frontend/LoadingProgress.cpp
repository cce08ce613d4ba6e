/*
 * Moves a loading bar by elapsed time and changes the tip at each showing. Enabling restarts the
 * clock, and each frame adds real or game time and redraws the bar. The fill is an estimate:
 * nothing here ends the wait.
 */
#include "frontend/LoadingProgress.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"

RH_REGISTER(LoadingProgress);

void LoadingProgress::Bind(rh::Binder<LoadingProgress>& b) {
    b.Field("seconds", &LoadingProgress::seconds)
        .Field("bar", &LoadingProgress::bar)
        .Field("tip", &LoadingProgress::tip)
        .Field("tips", &LoadingProgress::tips)
        .Field("realTime", &LoadingProgress::realTime);
}

float LoadingProgress::Progress() const {
    // A wait of zero or less counts as full and avoids the division below.
    if (seconds <= 0.0f) return 1.0f;
    // Eases out, and stops short of full until the scene actually changes.
    const float k = std::clamp(elapsed_ / seconds, 0.0f, 1.0f);
    // Halfway through the wait gives 0.97 * 0.75, about 0.73; the end gives 0.97.
    return 0.97f * (1.0f - (1.0f - k) * (1.0f - k));
}

void LoadingProgress::OnEnable() {
    elapsed_ = 0.0f;
    if (tip && !tips.empty()) {
        if (auto* t = tip->GetComponent<rh::Text>()) t->text = tips[shown_ % tips.size()];
        ++shown_;
    }
    ShowBar();
}

void LoadingProgress::Update() {
    elapsed_ += realTime ? rh::Time::unscaledDeltaTime() : rh::Time::deltaTime();
    ShowBar();
}

void LoadingProgress::ShowBar() {
    if (!bar) return;
    if (auto* rect = bar->GetComponent<rh::RectTransform>()) rect->anchorMax.x = Progress();
}
