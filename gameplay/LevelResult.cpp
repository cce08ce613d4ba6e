/*
 * Times the attempt and fills whichever completion panel opens first. Update adds up game time
 * until the win flag is set and looks for an active panel; Fill then fixes the stars and texts
 * once, and PopStars animates the star row on every later update. The per-panel lists share one
 * index.
 */
#include "gameplay/LevelResult.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/GameContoller.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"
#include "state/GameManager.h"
#include "state/LevelStars.h"

RH_REGISTER(LevelResult);

void LevelResult::Bind(rh::Binder<LevelResult>& b) {
    b.Field("panels", &LevelResult::panels)
        .Field("timeTexts", &LevelResult::timeTexts)
        .Field("livesTexts", &LevelResult::livesTexts)
        .Field("starRows", &LevelResult::starRows)
        .Field("bestTexts", &LevelResult::bestTexts)
        .Field("starInterval", &LevelResult::starInterval);
}

namespace {

void SetText(const rh::Ref<rh::GameObject>& o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->GetComponent<rh::Text>()) t->text = text;
}

template <class T>
const T* At(const std::vector<T>& list, std::size_t i) {
    // Null for an index past the end, so a list shorter than panels just leaves that item out.
    return i < list.size() ? &list[i] : nullptr;
}

}  // namespace

void LevelResult::Update() {
    const GameManager& gm = GameManager::Instance();
    if (!gm.win) elapsed_ += rh::Time::deltaTime();
    // A negative index means no panel has been filled yet; once Fill sets it, the search stops and
    // the results stay fixed.
    if (shownPanel_ < 0) {
        for (std::size_t i = 0; i < panels.size(); ++i) {
            if (panels[i] && panels[i]->activeInHierarchy()) {
                Fill(i);
                break;
            }
        }
    }
    if (shownPanel_ >= 0) PopStars(static_cast<std::size_t>(shownPanel_));
}

void LevelResult::Fill(std::size_t panel) {
    shownPanel_ = static_cast<int>(panel);
    shownAt_ = rh::Time::realtimeSinceStartup();
    const GameContoller* level = GameContoller::Instance.get();
    const int falls = level ? level->FallCount : 0;
    stars_ = StarsForFalls(falls);
    const bool best = KeepBestStars(GameManager::Instance().CurrentLevel, stars_);

    const int seconds = static_cast<int>(std::floor(elapsed_));
    char time[32];
    // Whole seconds, rounded down: 102.7 s gives 102 and reads "1:42".
    std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
    if (auto* t = At(timeTexts, panel)) SetText(*t, time);
    // Levels without lives show none left to count.
    const bool lives = level && level->lifesUsed();
    // Counts down from the four falls that end an attempt in RespawnCharacter: one fall shows 3,
    // and the floor at zero keeps the number from going negative.
    if (auto* t = At(livesTexts, panel)) SetText(*t, lives ? std::to_string(std::max(0, 4 - falls)) : "-");
    if (auto* b = At(bestTexts, panel); b && *b) (*b)->SetActive(best);
    PopStars(panel);
}

// Each earned star grows in with a little overshoot, on the real clock: time stands still under the panel.
void LevelResult::PopStars(std::size_t panel) {
    const auto* row = At(starRows, panel);
    if (!row || !*row) return;
    const double t = rh::Time::realtimeSinceStartup() - shownAt_;
    for (int i = 0; i < (*row)->childCount(); ++i) {
        rh::GameObject& star = (*row)->GetChild(i);
        auto* image = star.GetComponent<rh::Image>();
        const bool earned = i < stars_;
        // Seconds since this star's turn; at the default interval of 0.35 the first starts at 0.35
        // s, the second at 0.70 and the third at 1.05.
        const float local = static_cast<float>(t - starInterval * (i + 1));
        float scale = 1.0f;
        if (earned) {
            // k runs from -1 to 0 over 0.3 s. Halfway, k is -0.5 and the scale about 1.09, past
            // full size, before it settles at 1.
            const float k = std::clamp(local / 0.3f, 0.0f, 1.0f) - 1.0f;
            scale = local <= 0.0f ? 0.0f
                                  : 1.0f + 2.70158f * k * k * k + 1.70158f * k * k;  // ease out, overshooting
        }
        star.transform.SetLocalScale(glm::vec3(scale, scale, 1.0f));
        if (image)
            image->color = earned ? glm::vec4(1.0f, 0.82f, 0.2f, 1.0f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.22f);
    }
}
