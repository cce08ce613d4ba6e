#pragma once
// A small, correct level with one of everything (jumps over gaps, a pickup after them, a moving
// platform, a trolley ride with a gap) that the tests break one rule at a time.
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

namespace levels_test {

// A table row's description as a test name: letters and digits, the rest '_'.
inline std::string CaseName(std::string what) {
    for (char& c : what)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return what;
}

inline nlohmann::json SampleLevel() {
    return nlohmann::json::parse(R"({
  "index": 2,
  "title": "Sample",
  "look": {"ground": "#808080", "skyTint": "#ffeedd"},
  "start": {"at": [0, 0, 2]},
  "ground": [
    {"at": [0, -0.5, 10], "size": [6, 1, 20]},
    {"at": [0, -0.5, 30], "size": [6, 1, 16]},
    {"at": [0, -0.5, 56], "size": [6, 1, 20]},
    {"at": [0, -0.5, 110], "size": [6, 1, 16]}
  ],
  "fallZones": [{"at": [0, -12, 60], "size": [40, 2, 140]}],
  "checkpoints": [{"at": [0, 0, 8]}, {"at": [0, 0, 30]}, {"at": [0, 0, 60]}, {"at": [0, 0, 112]}],
  "pickups": [{"at": [0, 1, 33]}],
  "platforms": [{"id": "Ferry", "keys": [
    {"t": 0, "at": [0, -0.25, 40.1]}, {"t": 3, "at": [0, -0.25, 40.1]},
    {"t": 6, "at": [0, -0.25, 43.9]}, {"t": 9, "at": [0, -0.25, 43.9]}, {"t": 12, "at": [0, -0.25, 40.1]}]}],
  "trolley": {"track": [[0, -0.6, 67.75], [0, -0.6, 74], [0, -0.6, 82], [0, -0.6, 89], [0, -0.6, 100]],
              "speed": 8, "gaps": [{"from": 2, "to": 3}]},
  "route": [
    {"go": [0, 0, 19.5]}, {"jump": true}, {"go": [0, 0, 24]},
    {"go": [0, 0, 37.6]},
    {"waitPlatform": "Ferry", "near": [0, -0.25, 40.1], "within": 0.05}, {"board": "Ferry"},
    {"waitPlatform": "Ferry", "near": [0, -0.25, 43.9], "within": 0.05},
    {"go": [0, 0, 50]}, {"go": [0, 0, 65.6]}, {"ride": true}, {"go": [0, 0, 113]}
  ]
})");
}

}  // namespace levels_test
