#include "state/LevelRules.h"

#include <array>

namespace {

constexpr std::array<LevelRules, kLevelCount> MakeTable() {
    std::array<LevelRules, kLevelCount> t{};
    // Ridden from start to end: the trolley carries the player, so the buttons stay away after a pause.
    t[6].buttonsOnResume = false;
    // Walked with care: no lives, no action or sprint buttons, a fall fails it, and its own failure panel.
    t[9].livesUsed = false;
    t[9].buttonsAtStart = false;
    t[9].buttonsOnResume = false;
    t[9].ownFailPanel = true;
    t[10].ownWinPanel = true;
    t[11].reportedAs = "0";
    t[kLastRegularLevel].opensNext = false;  // the last level: nothing comes after it to open
    t[kTutorialLevel].tutorial = true;
    t[kTutorialLevel].opensNext = false;
    return t;
}

constexpr std::array<LevelRules, kLevelCount> kTable = MakeTable();
constexpr LevelRules kOutside{.opensNext = false};

}  // namespace

const LevelRules& RulesOf(int level) {
    if (level < 0 || level >= kLevelCount) return kOutside;
    return kTable[static_cast<size_t>(level)];
}

std::string LevelText(int level) {
    const LevelRules& rules = RulesOf(level);
    return rules.reportedAs ? std::string(rules.reportedAs) : std::to_string(level + 1);
}
