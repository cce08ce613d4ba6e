#pragma once
// A headless game with every service (ads, consent, analytics, haptics) and a scene holding the ad manager,
// its consent gatherer, the service connection and the analytics reporter, as the splash scene holds them.
// Settings for the stand-ins are written before the game starts; driver commands go to the services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/TavroAdsNetwork.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/sdk/consent/SdkCommands.h"
#include "tests/sdk_ads/FakeHost.h"

// Reads and sets the ad manager's private flags, for the cases that start from a given state.
struct TavroAdsNetworkProbe {
    static bool& isAdRunning(TavroAdsNetwork& m) { return m.isAdRunning; }
    static bool& isAdClosed(TavroAdsNetwork& m) { return m.isAdClosed; }
    static bool& isAppOpenRunning(TavroAdsNetwork& m) { return m.isAppOpenRunning; }
    static bool& isRewardedAdLoaded(TavroAdsNetwork& m) { return m.isRewardedAdLoaded; }
    static BannerStatus& status(TavroAdsNetwork& m, const std::string& slot) {
        return slot == "right"  ? m.statusOfBannerRight
               : slot == "left" ? m.statusOfBannerLeft
                                : m.statusOfCustomBanner;
    }
};

namespace rh::test {

class AdsRun : public CommandTable {
public:
    using Probe = TavroAdsNetworkProbe;

    AdsRun();
    ~AdsRun() override;

    // Settings lines for DataDir()/ads.cfg and consent.cfg; call before Start.
    void AdsSettings(const std::string& lines) {
        std::ofstream(dataDir() / "ads.cfg", std::ios::app) << lines;
    }
    void ConsentSettings(const std::string& lines) {
        std::ofstream(dataDir() / "consent.cfg", std::ios::app) << lines;
    }

    // Starts the game on a scene of the four persistent objects. managerFields are extra JSON members of
    // the ad manager's fields; withReporter false leaves the analytics reporter out.
    void Start(const std::string& managerFields = "", bool withReporter = true);
    // Starts the game on a scene of the given JSON text instead.
    void StartWith(const std::string& sceneJson);
    // Creates the game without a scene yet (Start and StartWith do it when needed): for settings of the
    // host that must come first.
    void Boot();
    // Boots and gives the engine a store in the data folder, as the game has.
    void WithStore();
    // Loads another scene that holds a second ad manager (and nothing else).
    void LoadSceneWithSecondManager();

    void Frames(int n = 1);
    void Seconds(double s);
    // A driver command of a service: "ads ...", "consent ...", "remote ...".
    void Say(const std::string& line);
    // Turns remote switches off (KEY false, ...) and lets the connection fetch them.
    void RemoteOff(const std::vector<std::string>& keys);

    TavroAdsNetwork& Manager();
    Host& host() { return *host_; }

    // Texts of the transcript's lines of one kind since the last Mark(), in order.
    std::vector<std::string> Texts(char kind) const;
    bool Has(char kind, const std::string& text) const;
    int Count(char kind, const std::string& text) const;
    // Lines of any kind since the last Mark(), as "K text", "I text", ...
    std::vector<std::string> Lines() const;
    void Mark() { mark_ = host_ ? host_->lines().size() : 0; }

    // Outcomes of rewarded requests made through Request, in order: "NAME success" or "NAME fail"; each is
    // also written as an information line.
    std::vector<std::string> outcomes;
    void Request(const std::string& name, const std::string& location = "Coins Reward");

    void AddCommand(const std::string& word, Handler handler) override {
        commands_[word] = std::move(handler);
    }

private:
    std::filesystem::path dataDir() const { return scratch_.path() / "data"; }
    std::filesystem::path sceneDir() const { return scratch_.path() / "content" / "scenes"; }

    sdk::test::ScratchDir scratch_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<ServiceSet> services_;
    std::map<std::string, Handler> commands_;
    size_t mark_ = 0;
};

// One game per test; a test that needs fresh installs case by case makes its own AdsRun.
class AdsGame : public ::testing::Test, public AdsRun {};

}  // namespace rh::test
