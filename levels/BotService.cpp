// The driver commands of the level bot:
//   bot play        plays the running level to its end along its route (the tutorial: to its end)
//   bot fall K      follows the route to the level's fall point K and checks that the fall is caught
//   bot falls       every fall point of the running level in turn, each in a fresh load of the scene
// Each runs frames until it is done and fails the script, naming the level file and the route step,
// when the level cannot be played as its file says.
#include <cstdio>
#include <memory>

#include "gameplay/GameContoller.h"
#include "levels/LevelBot.h"
#include "levels/LevelExpander.h"
#include "levels/LevelInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "state/GameManager.h"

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
    // The running level's file and where it stands.
    bool Running(LevelSpec& spec, glm::vec3& origin, std::string& error) {
        GameContoller* controller = GameContoller::Instance.get();
        const int index = GameManager::Instance().CurrentLevel;
        if (!controller || !controller->Levels.Has(index) || !controller->Levels[index]) {
            error = "bot: no level is running";
            return false;
        }
        rh::GameObject& root = *controller->Levels[index];
        auto* info = root.GetComponent<LevelInfo>();
        if (!info) {
            error = "bot: level " + std::to_string(index) + " was not built from a level file";
            return false;
        }
        LoadedLevel level = FindLevel(host_.engine(), info->file);
        if (!level.ok) {
            error = "bot: " + level.error;
            return false;
        }
        spec = std::move(level.spec);
        origin = root.transform.position();
        return true;
    }

    bool Run(int fallPoint, std::string& error) {
        LevelSpec spec;
        glm::vec3 origin;
        if (!Running(spec, origin, error)) return false;
        const std::string level = spec.file + " (" + spec.title + ")";
        host_.Transcript('B', fallPoint < 0 ? "bot plays " + level
                                            : "bot falls at fall point " + std::to_string(fallPoint) + " of " + level);
        LevelBot bot = fallPoint < 0 ? LevelBot::Play(host_.engine(), std::move(spec), origin)
                                     : LevelBot::Fall(host_.engine(), std::move(spec), origin, fallPoint);
        while (bot.BeforeFrame()) {
            host_.Tick();
            bot.AfterFrame();
            if (host_.engine().quitRequested()) break;
        }
        if (!bot.succeeded()) {
            error = "bot: " + (bot.error().empty() ? std::string("stopped") : bot.error());
            return false;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", bot.seconds());
        host_.Transcript('B', fallPoint < 0 ? "bot finished " + level + " in " + seconds + " s"
                                            : "bot fell at fall point " + std::to_string(fallPoint) + " and was caught");
        return true;
    }

    bool RunAllFalls(std::string& error) {
        LevelSpec spec;
        glm::vec3 origin;
        if (!Running(spec, origin, error)) return false;
        const size_t count = FallPoints(spec).size();
        if (count == 0) {
            error = "bot: " + spec.file + " has no fall point";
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
