// level_validator: checks level files the way the game will play them, without running the game.
//   level_validator [--scene SCENE.json] [--summary] LEVEL.json|DIR...
// Every problem is one line "<file>: <place>: <what>"; the exit code is 1 when there is any. With a
// scene, the rules between the gameplay scene and the levels are checked too, and the set of levels
// as a whole (every index once, the special levels). --summary prints a table of the levels.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/LevelGeometry.h"
#include "levels/LevelValidator.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: level_validator [--scene SCENE.json] [--summary] LEVEL.json|DIR...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene;
    bool summary = false;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (a == "--summary")
            summary = true;
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else if (fs::is_directory(a)) {
            std::vector<fs::path> found;
            for (const auto& e : fs::directory_iterator(a))
                if (e.path().extension() == ".json") found.push_back(e.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else
            files.emplace_back(a);
    }
    if (files.empty()) return Usage();

    std::vector<std::string> problems;
    std::vector<levels::LabelledLevel> loaded;
    for (const fs::path& f : files) {
        const levels::LoadedLevel l = levels::LoadLevel(f.parent_path(), f.stem().string());
        if (!l.ok) {
            problems.push_back(l.error);
            continue;
        }
        for (auto& p : levels::ValidateLevel(l.plan, f.string())) problems.push_back(p);
        loaded.push_back({l.plan, f.string()});
    }
    if (!scene.empty()) {
        for (auto& p : levels::ValidateLevelSet(loaded)) problems.push_back(p);
        std::ifstream in(scene, std::ios::binary);
        if (!in) {
            problems.push_back(scene + ": cannot be read");
        } else {
            std::stringstream ss;
            ss << in.rdbuf();
            for (auto& p : levels::ValidateScene(ss.str(), scene, loaded)) problems.push_back(p);
        }
    }
    if (summary) {
        std::sort(loaded.begin(), loaded.end(), [](auto& a, auto& b) { return a.plan.index < b.plan.index; });
        std::printf("%-5s %-22s %-10s %4s %5s %4s %5s %5s %6s\n", "index", "name", "kind", "cps", "falls",
                    "plat", "hops", "route", "rating");
        for (const auto& l : loaded) {
            const auto line = levels::RouteLine(l.plan);
            float length = 0;
            for (size_t i = 1; i < line.size(); ++i) length += glm::distance(line[i - 1].at, line[i].at);
            std::printf("%-5d %-22s %-10s %4zu %5zu %4zu %5zu %4.0fm %6.1f\n", l.plan.index,
                        l.plan.title.c_str(), levels::KindName(l.plan.kind), l.plan.checkpoints.size(),
                        levels::FallPoints(l.plan).size(), l.plan.platforms.size(),
                        l.plan.trolley.gaps.size(), length, levels::Difficulty(l.plan));
        }
    }
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    if (!problems.empty()) {
        std::printf("%zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%zu level file%s, no problems\n", loaded.size(), loaded.size() == 1 ? "" : "s");
    return 0;
}
