// A driver command that reads the remote ad switches as the ad manager would, so scripts can check
// what the live connection answers:
//   switches expect RIGHT LEFT CUSTOM INTERSTITIAL OPENAPP   each true or false
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analytics/PellowConnection.h"
#include "platform/engine/Service.h"

namespace {

// Registers the "switches" command as an engine service that compares five expected words with the
// five answers of the live PellowConnection. The handler checks the shape of the line first, then
// the spelling of each word, then that a connection exists, and only then asks for the answers. On
// failure it returns false with the reason in error, which the script driver reports for that
// line.
class SwitchCommands final : public rh::Service {
public:
    void AddCommands(rh::CommandTable& table) override {
        table.AddCommand("switches", [](const std::vector<std::string>& args, std::string& error) {
            if (args.size() != 6 || args[0] != "expect") {
                error = "usage: switches expect RIGHT LEFT CUSTOM INTERSTITIAL OPENAPP (each true or false)";
                return false;
            }
            for (size_t i = 1; i < args.size(); ++i) {
                if (args[i] != "true" && args[i] != "false") {
                    error = "switches: '" + args[i] + "' is neither true nor false";
                    return false;
                }
            }
            PellowConnection* connection = PellowConnection::instance.get();
            if (!connection) {
                error = "no live PellowConnection";
                return false;
            }
            // The order must match the usage text, because answers[i] is compared with args[i +
            // 1]: answers[3], the interstitial, belongs to args[4].
            const std::array<bool, 5> answers{connection->returnBannerRightState(),
                                              connection->returnBannerLeftState(),
                                              connection->returnCustomBannerState(),
                                              connection->returnInterstitial(), connection->returnOpenApp()};
            std::string got;
            bool same = true;
            for (size_t i = 0; i < answers.size(); ++i) {
                // The loop does not stop at the first difference, so the message lists all five
                // answers.
                got += answers[i] ? " true" : " false";
                same = same && (args[i + 1] == "true") == answers[i];
            }
            if (!same) error = "the switches answer" + got;
            return same;
        });
    }
};

}  // namespace

RH_SERVICE("analytics switches", 40, [](rh::Host&) { return std::make_unique<SwitchCommands>(); });
