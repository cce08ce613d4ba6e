#pragma once
// The rules a level file must keep to be playable, checked without running the game: three to eight
// checkpoints, one of them shown at a time; a start on solid ground; a route that passes every checkpoint
// in order and every pickup; fall zones under every gap and every edge; moving platforms and the
// trolley track that the route can use; the special levels' controls. Each problem is one line
// "<file>: <place>: <what>".
#include <string>
#include <vector>

#include "levels/LevelPlan.h"

struct LevelRules;

namespace levels {

// The kind a level file must declare to be played under the game's rules for its index.
LevelKind KindPlayed(const LevelRules& rules);

std::vector<std::string> ValidateLevel(const LevelPlan& level, const std::string& label);

struct LabelledLevel {
    LevelPlan plan;
    std::string label;
};
// The rules about the levels together: every level index once, the special levels where the level
// controller expects them, every mechanism used somewhere, a look and a name of its own for each.
std::vector<std::string> ValidateLevelSet(const std::vector<LabelledLevel>& levels);

// The rules between the gameplay scene and the levels: every level entry names a level file, and the
// tutorial's buttons tell the tutorial driver the step they teach.
std::vector<std::string> ValidateScene(const std::string& sceneText, const std::string& sceneLabel,
                                       const std::vector<LabelledLevel>& levels);

// A rough difficulty figure for the designers' table: gaps, their widths, sprints, platforms, hops, length.
double Difficulty(const LevelPlan& level);

}  // namespace levels
