#include "levels/LevelExpander.h"

#include <nlohmann/json.hpp>

#include "levels/LevelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"

namespace levels {

std::filesystem::path LevelsDirBeside(const std::filesystem::path& sceneDir) {
    std::filesystem::path dir = sceneDir.lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();  // "content/scenes/"
    return dir.parent_path() / "levels";
}

LoadedLevel FindLevel(const rh::Engine& engine, const std::string& name) {
    LoadedLevel out;
    if (!IsSafeLevelName(name)) {
        out.error = "level name '" + name + "' is not a plain name (letters, digits, '_' and '-')";
        return out;
    }
    for (const auto& dir : engine.settings().sceneDirs) {
        const auto levelsDir = LevelsDirBeside(dir);
        if (std::filesystem::exists(levelsDir / (name + ".json"))) return LoadLevel(levelsDir, name);
    }
    out.error = "no level file " + name + ".json in the levels folder";
    return out;
}

std::string ExpandLevelEntry(const rh::Engine& engine, const std::string& entryJson, std::string& error) {
    using nlohmann::json;
    const json entry = json::parse(entryJson, nullptr, false);
    if (!entry.is_object()) {
        error = "a level entry is an object";
        return {};
    }
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "expand" && it.key() != "file" && it.key() != "origin") {
            error = "a level entry has no key \"" + it.key() + "\" (it takes \"file\" and \"origin\")";
            return {};
        }
    auto file = entry.find("file");
    if (file == entry.end() || !file->is_string()) {
        error = "a level entry needs \"file\": the level's name";
        return {};
    }
    LoadedLevel level = FindLevel(engine, file->get<std::string>());
    if (!level.ok) {
        error = level.error;
        return {};
    }
    glm::vec3 origin = DefaultOrigin(level.spec.index);
    if (auto o = entry.find("origin"); o != entry.end()) {
        if (!o->is_array() || o->size() != 3 || !(*o)[0].is_number() || !(*o)[1].is_number() || !(*o)[2].is_number()) {
            error = "\"origin\" is three numbers [x, y, z]";
            return {};
        }
        origin = {(*o)[0].get<float>(), (*o)[1].get<float>(), (*o)[2].get<float>()};
    }
    return BuildLevelEntries(level.spec, origin);
}

namespace {
const bool registered = [] {
    rh::SceneLoader::RegisterExpander("level", [](const std::string& entryJson, std::string& error) {
        const rh::Engine* engine = rh::Engine::Current();
        if (!engine) {
            error = "levels are built only while an engine runs";
            return std::string();
        }
        return ExpandLevelEntry(*engine, entryJson, error);
    });
    return true;
}();
}  // namespace

}  // namespace levels
