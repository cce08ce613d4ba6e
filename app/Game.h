#pragma once
// The game as one application: the store, the physics world, the SDK stand-ins and the first scene,
// wired to a Host. The headless runner and the window both run through it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Driver.h"
#include "platform/engine/Host.h"

namespace rh {

class Store;

struct GameOptions {
    std::string script;
    std::string scene;
    double seconds = -1;
    std::vector<std::pair<double, std::string>> screenshots;
    bool peerScene = false;
};

class Game {
public:
    explicit Game(Host& host);
    ~Game();
    // Loads the first scene: the one named, or the splash as the application opens with.
    void Start(const std::string& scene = {});
    // The application quits: every live component hears it.
    void Stop();
    void AddDriverCommands(Driver& driver);
    int RunPeerScene();
    static const char* FirstScene() { return "Splash"; }

private:
    struct Services;
    Host& host_;
    std::unique_ptr<Services> services_;
};

// The desktop client: a window, real controls, sound. Returns the process exit code.
int RunWindow(const Host::Options& options, const GameOptions& game);

}  // namespace rh
