#pragma once
// The splash scene the application opens with: 6 s of splash, a chance for an app-open ad, 1 s more,
// then the main menu. It never waits for the ads to start or for an ad to close.
#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class SplashManager : public rh::Component {
public:
    void Start() override;

private:
    rh::Routine AdHandler();
};
