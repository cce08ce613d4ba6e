/*
 * Copies the stored coin count into the text every frame, so a reward appears without any
 * notification.
 */
#include "frontend/CoinBalanceText.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Ui.h"

RH_REGISTER(CoinBalanceText);

void CoinBalanceText::Update() {
    if (auto* text = GetComponent<rh::Text>()) text->text = std::to_string(rh::PlayerPrefs::GetInt("Coins"));
}
