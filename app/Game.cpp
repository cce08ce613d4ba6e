/*
 * Ties a store and a service set to a Host: the constructor opens the store and hands it to the
 * engine before building the services, then Start loads a scene.
 */
#include "app/Game.h"

#include <filesystem>

#include "platform/engine/Service.h"
#include "platform/engine/Store.h"

namespace rh {

struct Game::Services {
    std::shared_ptr<Store> store;
    // Declared after the store, so it is destroyed first.
    std::unique_ptr<ServiceSet> set;
};

Game::Game(Host& host) : host_(host), services_(std::make_unique<Services>()) {
    services_->store =
        Store::Open(Store::FileIn(host.DataDir()), [&host](const std::string& e) { host.LogError(e); });
    host.engine().SetStore(services_->store);
    services_->set = std::make_unique<ServiceSet>(host);
}

Game::~Game() {
    // Scene objects go first: colliders and SDK users still reach their services while they are torn down.
    host_.engine().Clear();
}

void Game::Start(const std::string& scene) {
    std::string first = scene;
    if (first.empty()) {
        first = FirstScene();
        // Only the default scene is looked for on disk; a scene the caller names is loaded as
        // given.
        if (!std::filesystem::exists(host_.options().contentDir / "scenes" / (first + ".json")))
            first = "Demo";
    }
    host_.engine().LoadSceneNow(first);
}

void Game::Stop() { host_.engine().Quit(); }

void Game::AddDriverCommands(Driver& driver) { services_->set->AddCommands(driver); }

}  // namespace rh
