/*
 * Turns a scene's level entry into the JSON text of that level's scene entries. ExpandLevelEntry
 * checks the entry, finds the level file beside the engine's scene folders and returns the kept
 * result if the same file and origin were built before; otherwise FindLevel loads the file and
 * BuildLevelEntries writes the entries. Kept results are shared by the whole process behind one
 * mutex, held for the lookup and the store but not during the build. A registration at static
 * initialisation hooks this into the scene loader as "level".
 */
#include "levels/LevelExpander.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "levels/LevelBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneLoader.h"

namespace levels {

std::filesystem::path LevelsDirBeside(const std::filesystem::path& sceneDir) {
    std::filesystem::path dir = sceneDir.lexically_normal();
    // A trailing slash leaves an empty file name, and parent_path below would then strip only the
    // slash: "content/scenes/" would give "content/scenes/levels".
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

namespace {

// Every attempt at a level loads the gameplay scene again: a level file that has not changed since it
// was last built gives the same entries, so they are kept, keyed by the file's path, size and time.
struct Built {
    std::string entries;
};
// path, size, time, whether the scene gives the origin, the origin
using BuildKey =
    std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type, bool, float, float, float>;
std::mutex builtMutex;
std::map<BuildKey, Built>& BuiltLevels() {
    static std::map<BuildKey, Built> built;
    return built;
}

}  // namespace

std::string ExpandLevelEntry(const rh::Engine& engine, const std::string& entryJson, std::string& error) {
    using nlohmann::json;
    // With exceptions off, malformed text gives a discarded value, which is not an object, so it
    // ends in the same error as a wrong type.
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
    // Stays empty when the entry names no origin: the default depends on the level's index, known
    // only once the file is read.
    std::optional<glm::vec3> origin;
    if (auto o = entry.find("origin"); o != entry.end()) {
        if (!o->is_array() || o->size() != 3 || !(*o)[0].is_number() || !(*o)[1].is_number() ||
            !(*o)[2].is_number()) {
            error = "\"origin\" is three numbers [x, y, z]";
            return {};
        }
        origin = glm::vec3((*o)[0].get<float>(), (*o)[1].get<float>(), (*o)[2].get<float>());
    }
    const std::string name = file->get<std::string>();
    // Stays empty when the name is not plain or no file gives its size and time; the cache is then
    // skipped and FindLevel words the error.
    std::optional<BuildKey> key;
    if (IsSafeLevelName(name))
        for (const auto& dir : engine.settings().sceneDirs) {
            const auto path = LevelsDirBeside(dir) / (name + ".json");
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            if (ec) continue;
            const auto time = std::filesystem::last_write_time(path, ec);
            if (ec) continue;
            // The flag stored beside it keeps an entry without an origin apart from one that asks
            // for [0, 0, 0].
            const glm::vec3 o = origin.value_or(glm::vec3(0.0f));
            key = BuildKey{path.string(), size, time, origin.has_value(), o.x, o.y, o.z};
            break;
        }
    if (key) {
        std::lock_guard lock(builtMutex);
        if (auto it = BuiltLevels().find(*key); it != BuiltLevels().end()) return it->second.entries;
    }
    LoadedLevel level = FindLevel(engine, name);
    if (!level.ok) {
        error = level.error;
        return {};
    }
    std::string entries = BuildLevelEntries(level.plan, origin.value_or(DefaultOrigin(level.plan.index)));
    if (key) {
        std::lock_guard lock(builtMutex);
        BuiltLevels()[*key] = Built{entries};
    }
    return entries;
}

namespace {
// The initialiser runs the registration while the program's statics are set up; the value itself
// is not read.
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
