#include "app/Game.h"

#include <cstdio>
#include <filesystem>

#include "platform/engine/Store.h"

namespace rh {

struct Game::Services {
    std::shared_ptr<Store> store;
};

Game::Game(Host& host) : host_(host), services_(std::make_unique<Services>()) {
    services_->store = Store::Open(Store::FileIn(host.DataDir()), [&host](const std::string& e) { host.LogError(e); });
    host.engine().SetStore(services_->store);
}

Game::~Game() = default;

void Game::Start(const std::string& scene) {
    std::string first = scene;
    if (first.empty()) {
        first = FirstScene();
        if (!std::filesystem::exists(host_.options().contentDir / "scenes" / (first + ".json"))) first = "Demo";
    }
    host_.engine().LoadSceneNow(first);
}

void Game::Stop() { host_.engine().Quit(); }

void Game::AddDriverCommands(Driver&) {}

int Game::RunPeerScene() {
    std::fprintf(stderr, "railhop: the peer benchmark scene is not built yet\n");
    return 2;
}

int RunWindow(const Host::Options&, const GameOptions&) {
    std::fprintf(stderr, "railhop: this build has no desktop client; use --headless\n");
    return 2;
}

}  // namespace rh
