#pragma once
// A stand-alone app-open ad: loads one of its own ad unit once the primary network has started, and
// shows it on request, without the ad manager, remote switches or analytics. It handles the SDK's
// callbacks where they arrive and touches only its own ad and the log.
#include <memory>
#include <string>

#include "platform/engine/Component.h"

namespace rh {
template <class T>
class Binder;
namespace sdk {
class AppOpenAd;
}
}  // namespace rh

class AppOpenAdController : public rh::Component {
public:
    bool IsAdAvailable() const { return appOpenAd != nullptr; }

    void Start() override;
    void LoadAppOpenAd();
    void ShowAppOpenAd();

    static void Bind(rh::Binder<AppOpenAdController>& b);

private:
    void RegisterEventHandlers(const std::shared_ptr<rh::sdk::AppOpenAd>& ad);

    std::string _adUnitId = "ca-app-pub-3940256099942544/9257395921";
    std::shared_ptr<rh::sdk::AppOpenAd> appOpenAd;
};
