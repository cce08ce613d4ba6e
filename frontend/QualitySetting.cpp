/*
 * Stores the chosen quality level and tints the buttons to match; the two halves meet only in the
 * stored value, so a press shows at the next Update.
 */
#include "frontend/QualitySetting.h"

#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Ui.h"

RH_REGISTER(QualitySetting);

void QualitySetting::Bind(rh::Binder<QualitySetting>& b) {
    b.Field("buttons", &QualitySetting::buttons).Op("SetQuality", &QualitySetting::SetQuality);
}

void QualitySetting::SetQuality(int level) {
    if (level < 1 || level > 3) {
        rh::Debug::LogError("QualitySetting: no quality level " + std::to_string(level));
        return;
    }
    rh::PlayerPrefs::SetInt(kKey, level);
}

int QualitySetting::Current() {
    const int stored = rh::PlayerPrefs::GetInt(kKey);
    // An unset 0 or a stray 7 both read as 2, so callers get 1 to 3 whatever is stored.
    return stored >= 1 && stored <= 3 ? stored : 2;
}

// Each frame, since the first run may choose while the panel is open.
void QualitySetting::Update() {
    const int current = Current();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i]) continue;
        // Button i stands for level i + 1: at level 2, buttons[1] gets the first colour.
        if (auto* image = buttons[i]->GetComponent<rh::Image>())
            image->color = static_cast<int>(i) + 1 == current ? glm::vec4(1.0f, 0.79f, 0.16f, 1.0f)
                                                              : glm::vec4(0.36f, 0.43f, 0.49f, 1.0f);
    }
}
