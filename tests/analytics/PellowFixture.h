#pragma once
// A headless game with the analytics service and nothing else: the host's clock at 60 frames per
// second, the transcript and log lines without their times, and the service's driver commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/sdk/analytics/AnalyticsService.h"
#include "tests/sdk_analytics/FakeHost.h"

namespace rh::test {

class PellowTest : public ::testing::Test, public CommandTable {
protected:
    PellowTest() {
        std::filesystem::create_directories(dir_.Path() / "data");
        std::filesystem::create_directories(dir_.Path() / "content" / "scenes");
        std::ofstream(dir_.Path() / "content" / "scenes" / "Empty.json") << R"({"objects": []})";
        Host::Options options;
        options.dataDir = dir_.Path() / "data";
        options.contentDir = dir_.Path() / "content";
        host_ = std::make_unique<Host>(options);
        services_ = std::make_unique<ServiceSet>(*host_);
        services_->AddCommands(*this);
    }
    ~PellowTest() override {
        host_->engine().Clear();
        services_.reset();
        host_.reset();
    }

    void AddCommand(const std::string& word, Handler handler) override {
        commands_[word] = std::move(handler);
    }
    // A driver command of the services, e.g. {"remote", "deliver"}; fails the test when refused.
    void Command(const std::vector<std::string>& words) {
        std::string error;
        ASSERT_TRUE(commands_.count(words.at(0))) << words[0];
        ASSERT_TRUE(commands_[words[0]](std::vector<std::string>(words.begin() + 1, words.end()), error))
            << error;
    }

    Host& host() { return *host_; }
    Engine& engine() { return host_->engine(); }
    sdk::AnalyticsSdk& Sdk() { return *sdk::AnalyticsService::Current(); }

    template <class T>
    T* Spawn(const std::string& name) {
        return engine().CreateObject(name)->AddComponent<T>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) host_->Tick();
    }
    // Runs frames until the game time has moved on by the given seconds.
    void GameSeconds(double seconds) {
        const double until = engine().time().gameTime + seconds;
        while (engine().time().gameTime + 1e-9 < until) host_->Tick();
    }

    // Lines as "<kind> <text>", from the given index on (see Mark).
    std::vector<std::string> Lines(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& all = host_->lines();
        for (size_t i = from; i < all.size(); ++i) out.push_back(all[i].substr(all[i].find(' ') + 1));
        return out;
    }
    size_t Mark() const { return host_->lines().size(); }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : Lines()) n += l == line;
        return n;
    }
    // Real seconds of each line equal to text.
    std::vector<double> TimesOf(const std::string& line) const {
        std::vector<double> out;
        for (const auto& l : host_->lines()) {
            const size_t sp = l.find(' ');
            if (l.substr(sp + 1) == line) out.push_back(std::stod(l.substr(0, sp)));
        }
        return out;
    }

private:
    sdk::testing::TempDir dir_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<ServiceSet> services_;
    std::map<std::string, Handler> commands_;
};

}  // namespace rh::test
