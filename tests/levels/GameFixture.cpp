/*
 * Gives a test its own running game on a temporary copy of the scenes and levels, so it can
 * rewrite content without touching the source tree. Start sets the stored progress and loads the
 * play scene, and Frames and Bot then move the game on through the host's Tick. What the host
 * prints collects in one list, which HasLine searches. A changed level or scene file has to be
 * written before the load that should read it.
 */
#include "tests/levels/GameFixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"
#include "state/GameManager.h"

namespace levels_test {

namespace fs = std::filesystem;

GameTest::GameTest() {
    static int counter = 0;
    // The process id keeps parallel test processes apart, the counter the tests within one
    // process.
    dir_ = fs::temp_directory_path() /
           ("rh-levels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    const fs::path source = fs::path(RAILHOP_SOURCE_DIR) / "content";
    // A folder left by an earlier run that had this process id (killed before it could tidy up) goes first.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(content());
    fs::copy(source / "scenes", content() / "scenes", fs::copy_options::recursive);
    fs::copy(source / "levels", content() / "levels", fs::copy_options::recursive);
    fs::create_directories(dir_ / "data");
    rh::Host::Options o;
    o.contentDir = content();
    o.dataDir = dir_ / "data";
    host_ = std::make_unique<rh::Host>(o);
    // Cuts each line after its first space, so "12 I Level Win" is kept as "I Level Win". A line
    // without a space stays whole, since npos + 1 wraps to 0.
    host_->out = [this](const std::string& line) { lines.push_back(line.substr(line.find(' ') + 1)); };
    game_ = std::make_unique<rh::Game>(*host_);
    // The run-time state lives as long as the process: each test starts it as a fresh start would.
    GameManager::Instance().Reset();
}

GameTest::~GameTest() {
    // The game was built on a reference to the host, so it goes first.
    game_.reset();
    host_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void GameTest::Start(int level) {
    // Level 14 is the tutorial, reached by marking the demo as not played; the store must say so
    // before the scene loads.
    engine().store().SetInt("DemoPlayed", level == 14 ? 0 : 1);
    engine().store().SetInt("LevelNo", level == 14 ? 0 : level);
    // The time scale outlives a scene, and an earlier run may have left it at zero.
    rh::Time::SetTimeScale(1.0f);
    // A failed load leaves only Start; the calling test goes on.
    ASSERT_TRUE(engine().LoadSceneNow("GamePlay"));
    host_->Tick();
}

void GameTest::Frames(int n) {
    for (int i = 0; i < n; ++i) host_->Tick();
}

// Prefers an active object of that name, then the first inactive one, and gives null when there is
// neither.
rh::GameObject* GameTest::Object(const std::string& name) const {
    rh::GameObject* inactive = nullptr;
    for (auto& o : host_->engine().objects()) {
        if (o->destroyed() || o->name != name) continue;
        if (o->activeInHierarchy()) return o.get();
        if (!inactive) inactive = o.get();
    }
    return inactive;
}

bool GameTest::Active(const std::string& name) const {
    rh::GameObject* o = Object(name);
    return o && o->activeInHierarchy();
}

nlohmann::json GameTest::ReadLevel(const std::string& name) const {
    std::ifstream in(content() / "levels" / (name + ".json"));
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that cannot be opened reads as empty text, on which parse throws.
    return nlohmann::json::parse(ss.str());
}

void GameTest::WriteLevel(const std::string& name, const nlohmann::json& level) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next load.
    std::ofstream(content() / "levels" / (name + ".json"), std::ios::trunc) << level.dump(1);
}

void GameTest::WriteScene(const std::string& name, const nlohmann::json& scene) {
    std::ofstream(content() / "scenes" / (name + ".json"), std::ios::trunc) << scene.dump(1);
}

levels::BotRun GameTest::Bot(int fallPoint) {
    return levels::RunBot(
        engine(), [this] { host_->Tick(); }, fallPoint);
}

bool GameTest::HasLine(const std::string& kindAndText) const {
    // Matches the whole line, not a part of it.
    return std::find(lines.begin(), lines.end(), kindAndText) != lines.end();
}

}  // namespace levels_test
