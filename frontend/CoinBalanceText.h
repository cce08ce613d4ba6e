#pragma once
// Shows the stored coin balance ("Coins") on the text of its own object.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class CoinBalanceText : public rh::Component {
public:
    void Update() override;
};
