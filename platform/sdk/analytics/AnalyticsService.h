#pragma once
// The analytics SDK as a game-wide service: one SDK for the whole run, created with the game, reached
// by the game's components through AnalyticsService::Current(). It adds the driver commands that stand
// in for the service:
//   remote KEY VALUE | remote unset KEY | remote clear | remote deliver | remote hold
//                               the in-process remote configuration (see AnalyticsSdk::HandleCommand)
//   analytics expect up|down    whether the SDK has reported itself up
//   analytics expect queued N   events in the queue, not yet delivered
// When the application goes to the background the SDK uploads what is queued (see UploadNow).
// Reachability is the runner's (the driver's `net on|off`); in the window a route probe measures it.
#include <memory>

#include "platform/engine/Service.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace rh {
class Host;
}

namespace rh::sdk {

class RouteProbe;

class AnalyticsService final : public rh::Service {
public:
    explicit AnalyticsService(rh::Host& host);
    ~AnalyticsService() override;

    AnalyticsSdk& Sdk() { return sdk_; }
    // The SDK of the running game; nullptr while no service exists.
    static AnalyticsSdk* Current();

    void AddCommands(rh::CommandTable& table) override;

private:
    rh::Host& host_;
    AnalyticsSdk sdk_;
    std::unique_ptr<RouteProbe> probe_;
    int foregroundListener_ = 0;
};

}  // namespace rh::sdk
