#pragma once
// The game's link to the analytics and remote-configuration service: starts the analytics SDK as soon
// as the device has network access, fetches the remote configuration and keeps its five ad switches,
// and answers the ad manager's questions before each banner, interstitial and app-open ad. Until the
// configuration has arrived every answer is yes. One connection survives all scene loads; a later
// copy that arrives with a scene removes its own object.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/RegistryFwd.h"

class PellowConnection : public rh::Component {
public:
    // The live connection; empty before the first one wakes up.
    static inline rh::Ref<PellowConnection> instance;

    // Remote values of "bannerRightDisplay", "bannerLeftDisplay", "customBannerDisplay",
    // "interstitialDisplay" and "openAppDisplay": an ad kind is on when its text is exactly "true".
    std::string BannerHandlerRight = "true";
    std::string BannerHandlerLeft = "true";
    std::string CustomBannerHandler = "true";
    std::string InterstitialHandler = "true";
    std::string OpenAppHandler = "true";
    // Whether the remote switches are obeyed at all; the scene may switch them off.
    bool isUsingRemoteConfig = true;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The ad manager asks these at the top of the matching show operation and shows nothing on false.
    bool returnBannerRightState();
    bool returnBannerLeftState();
    bool returnCustomBannerState();
    bool returnInterstitial();
    bool returnOpenApp();

    static void Bind(rh::Binder<PellowConnection>& b);

private:
    // Tries every 2 s + 15 s of game time until the configuration has arrived.
    rh::Routine EstablishRemoteConnection();
    // Runs when the SDK has updated the remote configuration.
    void OnRemoteConfigUpdated();
    bool Allows(const std::string& handler) const;

    bool connectionBuild = false;
};
