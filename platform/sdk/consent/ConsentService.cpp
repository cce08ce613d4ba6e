// The consent SDK stand-in as a game-wide service, with its driver commands `consent ...`.
#include "platform/engine/Host.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Service.h"
#include "platform/sdk/consent/ConsentController.h"
#include "platform/sdk/consent/ConsentSdk.h"

namespace rh::sdk {

RH_REGISTER(ConsentController);

namespace {

class ConsentService final : public Service {
public:
    explicit ConsentService(Host& host) : sdk_(host) {
        // Replaces the Core's default of 1280 by 720, so that form layout and click tests use the
        // real size.
        sdk_.SetScreenSize(host.options().screenWidth, host.options().screenHeight);
    }
    void AddCommands(CommandTable& table) override {
        // The handler captures this, so it must not be called after the service is gone.
        table.AddCommand("consent", [this](const std::vector<std::string>& args, std::string& error) {
            return sdk_.HandleCommand(args, error);
        });
    }

private:
    ConsentSdk sdk_;
};

RH_SERVICE("consent", 20, [](Host& host) { return std::make_unique<ConsentService>(host); });

}  // namespace
}  // namespace rh::sdk
