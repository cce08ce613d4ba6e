#pragma once
// What sets single levels apart, by level index, in one table. Gameplay asks it wherever a level
// behaves differently, and the level validator checks each level file's kind against it, so the two
// can never disagree about which level is the tutorial or which has no lives.
#include <string>

struct LevelRules {
    bool tutorial = false;             // the guided first level, played while "DemoPlayed" is 0
    bool livesUsed = true;             // a fall costs a life; without lives a fall fails the level at once
    bool buttonsAtStart = true;        // the action and sprint buttons show when the level starts
    bool buttonsOnResume = true;       // the pause menu's resume brings them back
    bool ownWinPanel = false;          // the completion panel is the level's own (popups[4], not popups[3])
    bool ownFailPanel = false;         // the failure panel is the level's own (popups[8], not popups[2])
    bool opensNext = true;             // winning it for the first time opens the next level
    const char* reportedAs = nullptr;  // the level text analytics gets; none: the index counted from 1
};

// Level indices run from 0 to kLevelCount - 1; the level selection offers 0 to kLastRegularLevel and the
// tutorial comes after them.
inline constexpr int kLevelCount = 15;
inline constexpr int kLastRegularLevel = 13;
inline constexpr int kTutorialLevel = 14;

// The rules of one level; an index outside the game's levels gets the regular rules, and opens nothing.
const LevelRules& RulesOf(int level);
// The level number reported to analytics: "0" for the level that reports so, otherwise the index plus 1.
std::string LevelText(int level);
