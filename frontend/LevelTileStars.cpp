#include "frontend/LevelTileStars.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"
#include "state/LevelStars.h"

RH_REGISTER(LevelTileStars);

void LevelTileStars::Bind(rh::Binder<LevelTileStars>& b) { b.Field("level", &LevelTileStars::level); }

// Every frame, because the selection opens its tiles in its own first frame, in no set order with this.
void LevelTileStars::Update() {
    const rh::GameObject* tile = gameObject().parent();
    const auto* button = tile ? tile->GetComponent<rh::Button>() : nullptr;
    const bool open = button == nullptr || button->interactable;
    const int stars = open ? BestStars(level) : 0;
    for (int i = 0; i < gameObject().childCount(); ++i) {
        auto* image = gameObject().GetChild(i).GetComponent<rh::Image>();
        if (!image) continue;
        if (!open)
            image->color.a = 0.0f;
        else
            image->color =
                i < stars ? glm::vec4(1.0f, 0.82f, 0.2f, 1.0f) : glm::vec4(0.06f, 0.12f, 0.2f, 0.35f);
    }
}
