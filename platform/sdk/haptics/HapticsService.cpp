// The game-wide haptics output: pulses become H lines of the transcript, headless and in the window
// alike. A desktop client that can rumble a controller installs its own implementation over it and puts
// this one back when it stops.
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/sdk/haptics/Haptics.h"

namespace rh::sdk {
namespace {

class HapticsService final : public Service {
public:
    explicit HapticsService(Host& host) : haptics_(host) { Haptics::Install(&haptics_); }
    ~HapticsService() override {
        if (Haptics::Installed() == &haptics_) Haptics::Install(nullptr);
    }

private:
    TranscriptHaptics haptics_;
};

RH_SERVICE("haptics", 30, [](Host& host) { return std::make_unique<HapticsService>(host); });

}  // namespace
}  // namespace rh::sdk
