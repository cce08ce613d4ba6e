#pragma once
// The game's link to the analytics and remote-configuration service: starts the analytics SDK as soon
// as the device has network access, fetches the remote configuration and keeps its five ad switches,
// and answers the ad manager's questions before each banner, interstitial and app-open ad. Until the
// configuration has arrived every answer is yes. One connection survives all scene loads; a later
// copy that arrives with a scene removes its own object.
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/RegistryFwd.h"

// The owner's ad pacing levers, from remote keys of our own. The defaults pace nothing.
struct AdPacingValues {
    double adMinGapSeconds = 0.0;    // least time between two full-screen ads
    int adMaxPerSession = -1;        // most full-screen ads in one run of the game; -1 no cap
    double appOpenGapSeconds = 0.0;  // no app-open ad this soon after another full-screen ad
    double adGraceSeconds = 0.0;     // no full-screen ad this soon after the first launch

    bool operator==(const AdPacingValues&) const = default;
};

namespace rh::sdk {
class AnalyticsSdk;
}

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
    // The pacing levers as the ad manager obeys them: the defaults until the configuration has arrived or
    // while the remote switches are not obeyed.
    AdPacingValues returnAdPacing() const;

    static void Bind(rh::Binder<PellowConnection>& b);

private:
    // Tries every 2 s + 15 s of game time until the configuration has arrived.
    rh::Routine EstablishRemoteConnection();
    // Runs when the SDK has updated the remote configuration.
    void OnRemoteConfigUpdated();
    bool Allows(const std::string& handler) const;
    // Reads the pacing keys that the configuration holds; a key it lacks keeps its default, and a value
    // that is no number of the right kind keeps it too, with an error line.
    void ReadAdPacing(rh::sdk::AnalyticsSdk& sdk);

    AdPacingValues pacing_;

    bool connectionBuild = false;
};
