#pragma once
// Scene files: JSON objects with their components and field values. References between objects are
// resolved in a pass after the whole file has been read. Errors name the file and the place.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rh {

class Engine;
class GameObject;

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    struct Parsed {
        bool ok = false;
        std::string error;
        std::string file;  // how errors name it
        std::shared_ptr<void> document;
    };
    struct Built {
        bool ok = false;
        std::string error;
        std::vector<GameObject*> roots;  // created, not yet placed
    };

    // Finds NAME.json in the engine's scene folders and parses it.
    Parsed Read(const std::string& sceneName) const;
    Parsed ReadText(const std::string& text, const std::string& fileLabel) const;
    // Creates the objects without running any hook. On an error nothing is left behind.
    Built Build(Parsed parsed);

    // An expander turns a compact entry {"expand": NAME, ...} into a JSON array of object entries
    // (levels are written this way). It gets the entry's JSON text and returns the array's text, or
    // sets error.
    using Expander = std::function<std::string(const std::string& entryJson, std::string& error)>;
    static void RegisterExpander(const std::string& name, Expander expander);

private:
    Engine& engine_;
};

}  // namespace rh
