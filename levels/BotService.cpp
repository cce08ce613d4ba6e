// The driver commands of the level bot:
//   bot play        plays the running level to its end along its route (the tutorial: to its end)
//   bot fall K      follows the route to the level's fall point K and checks that the fall is caught
//   bot falls       every fall point of the running level in turn, each in a fresh load of the scene
// Each runs frames until it is done and fails the script, naming the level file and the route step,
// when the level cannot be played as its file says. The transcript shows each run as B lines.
#include <cstdio>
#include <memory>

#include "levels/LevelBot.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"

namespace levels {

namespace {

class BotService final : public rh::Service {
public:
    explicit BotService(rh::Host& host) : host_(host) {}

    void AddCommands(rh::CommandTable& table) override {
        table.AddCommand("bot", [this](const std::vector<std::string>& args, std::string& error) {
            if (args.size() == 1 && args[0] == "play") return Run(-1, error);
            if (args.size() == 2 && args[0] == "fall") {
                int k = -1;
                try {
                    k = std::stoi(args[1]);
                } catch (...) {
                }
                if (k < 0) {
                    error = "bot fall K: K is a fall point of the level, from 0";
                    return false;
                }
                return Run(k, error);
            }
            if (args.size() == 1 && args[0] == "falls") return RunAllFalls(error);
            error = "bot play | bot fall K | bot falls";
            return false;
        });
    }

private:
    bool Run(int fallPoint, std::string& error) {
        LevelPlan plan;
        glm::vec3 origin;
        if (!RunningLevel(host_.engine(), plan, origin, error)) {
            error = "bot: " + error;
            return false;
        }
        const std::string level = plan.file + " (" + plan.title + ")";
        host_.Transcript('B', fallPoint < 0
                                  ? "bot plays " + level
                                  : "bot falls at fall point " + std::to_string(fallPoint) + " of " + level);
        const BotRun run = RunBot(
            host_.engine(), [this] { host_.Tick(); }, fallPoint);
        if (!run.ok) {
            error = "bot: " + run.error;
            return false;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", run.seconds);
        host_.Transcript(
            'B', fallPoint < 0 ? "bot finished " + level + " in " + seconds + " s"
                               : "bot fell at fall point " + std::to_string(fallPoint) + " and was caught");
        return true;
    }

    bool RunAllFalls(std::string& error) {
        LevelPlan plan;
        glm::vec3 origin;
        if (!RunningLevel(host_.engine(), plan, origin, error)) {
            error = "bot: " + error;
            return false;
        }
        const size_t count = FallPoints(plan).size();
        if (count == 0) {
            error = "bot: " + plan.file + " has no fall point";
            return false;
        }
        for (size_t k = 0; k < count; ++k) {
            if (k > 0) {
                // A fresh attempt, as a replay gives: time running again, the scene loaded anew.
                rh::Time::SetTimeScale(1.0f);
                if (!host_.engine().LoadSceneNow("GamePlay")) {
                    error = "bot: the gameplay scene did not load again";
                    return false;
                }
                host_.Tick();
            }
            if (!Run(static_cast<int>(k), error)) return false;
        }
        return true;
    }

    rh::Host& host_;
};

}  // namespace

RH_SERVICE("bot", 95, [](rh::Host& host) { return std::make_unique<BotService>(host); });

}  // namespace levels
