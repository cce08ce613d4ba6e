#pragma once
// The whole game, headless, on a copy of the game's content (so a test may change a level file) and a
// fresh install's data folder: what a level needs to be loaded, played and broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"
#include "levels/LevelBot.h"
#include "platform/engine/Host.h"

namespace levels_test {

class GameTest : public ::testing::Test {
protected:
    GameTest();
    ~GameTest() override;

    rh::Engine& engine() { return host_->engine(); }
    rh::Host& host() { return *host_; }
    std::filesystem::path content() const { return dir_ / "content"; }

    // Starts a level as the level selection would (the tutorial as a fresh install would).
    void Start(int level);
    void Frames(int n);
    // Any object of the scene by name, active or not.
    rh::GameObject* Object(const std::string& name) const;
    bool Active(const std::string& name) const;

    nlohmann::json ReadLevel(const std::string& name) const;
    void WriteLevel(const std::string& name, const nlohmann::json& level);
    void WriteScene(const std::string& name, const nlohmann::json& scene);

    levels::BotRun Bot(int fallPoint = -1);
    bool HasLine(const std::string& kindAndText) const;  // "E some error", "I Level Win"

    std::vector<std::string> lines;  // transcript lines without their time

private:
    std::filesystem::path dir_;
    std::unique_ptr<rh::Host> host_;
    std::unique_ptr<rh::Game> game_;
};

}  // namespace levels_test
