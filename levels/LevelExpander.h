#pragma once
// The scene loader's "level" expander: an entry {"expand": "level", "file": NAME, "origin": [x, y, z]}
// in a scene's object list becomes the level built from content/levels/NAME.json. Only plain names are
// accepted, so a scene can never reach a file outside the levels folder.
#include <filesystem>
#include <string>

#include "levels/LevelPlan.h"

namespace rh {
class Engine;
}

namespace levels {

// The levels folder beside each of the engine's scene folders (content/scenes -> content/levels).
std::filesystem::path LevelsDirBeside(const std::filesystem::path& sceneDir);
// The named level from the first levels folder of the engine that has it.
LoadedLevel FindLevel(const rh::Engine& engine, const std::string& name);
// The expander itself: the entry's JSON text in, the array of scene entries out (or an error).
std::string ExpandLevelEntry(const rh::Engine& engine, const std::string& entryJson, std::string& error);

}  // namespace levels
