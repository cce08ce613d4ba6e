// The two ads SDK stand-ins as a game-wide service, with their driver commands `ads ...`.
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/sdk/ads/AdsSdk.h"

namespace rh::sdk {
namespace {

class AdsService final : public Service {
public:
    explicit AdsService(Host& host) : sdk_(host) {
        sdk_.SetScreenSize(host.options().screenWidth, host.options().screenHeight);
    }
    void AddCommands(CommandTable& table) override {
        table.AddCommand("ads", [this](const std::vector<std::string>& args, std::string& error) {
            return sdk_.HandleCommand(args, error);
        });
    }

private:
    AdsSdk sdk_;
};

RH_SERVICE("ads", 21, [](Host& host) { return std::make_unique<AdsService>(host); });

}  // namespace
}  // namespace rh::sdk
