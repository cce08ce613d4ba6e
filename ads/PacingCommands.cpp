// Driver commands that read the pacing of this run's full-screen ads (interstitials, the countdown's and
// app-open ads; rewarded ads are the player's and not counted):
//   pacing report                     writes "Ad pacing: N full-screen ads in S s, R a minute"
//   pacing expect shown N             exactly N full-screen ads so far
//   pacing expect within SECONDS N    no stretch of SECONDS held more than N of them
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ads/TavroAdsNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Service.h"

namespace {

bool ReadNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value >= 0.0;
}

class PacingCommands final : public rh::Service {
public:
    void AddCommands(rh::CommandTable& table) override {
        table.AddCommand("pacing", [](const std::vector<std::string>& args, std::string& error) {
            const TavroAdsNetwork* manager = TavroAdsNetwork::instance.get();
            if (!manager) {
                error = "no live TavroAdsNetwork";
                return false;
            }
            const ads::AdPacing& pacing = manager->Pacing();
            if (args.size() == 1 && args[0] == "report") {
                const double seconds = manager->SessionSeconds();
                char line[128];
                std::snprintf(line, sizeof line, "Ad pacing: %d full-screen ads in %.1f s, %.2f a minute",
                              pacing.ShownThisSession(), seconds, pacing.PerMinute(seconds));
                rh::Debug::Log(line);
                return true;
            }
            double n = 0.0, window = 0.0;
            if (args.size() == 3 && args[0] == "expect" && args[1] == "shown" && ReadNumber(args[2], n)) {
                if (pacing.ShownThisSession() == static_cast<int>(n)) return true;
                error = "pacing: " + std::to_string(pacing.ShownThisSession()) + " full-screen ads shown";
                return false;
            }
            if (args.size() == 4 && args[0] == "expect" && args[1] == "within" &&
                ReadNumber(args[2], window) && window > 0.0 && ReadNumber(args[3], n)) {
                const int most = pacing.MostWithin(window);
                if (most <= static_cast<int>(n)) return true;
                error = "pacing: " + std::to_string(most) + " full-screen ads within " + args[2] + " s";
                return false;
            }
            error = "usage: pacing report | pacing expect shown N | pacing expect within SECONDS N";
            return false;
        });
    }
};

}  // namespace

RH_SERVICE("ad pacing", 41, [](rh::Host&) { return std::make_unique<PacingCommands>(); });
