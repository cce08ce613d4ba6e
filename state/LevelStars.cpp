#include "state/LevelStars.h"

#include <algorithm>

#include "platform/engine/PlayerPrefs.h"
#include "state/LevelRules.h"

int StarsForFalls(int falls) {
    if (falls <= 0) return 3;
    if (falls <= 2) return 2;
    return 1;
}

std::string BestStarsKey(int level) { return "RhStars" + std::to_string(level); }

int BestStars(int level) {
    if (level < 0 || level >= kLevelCount) return 0;
    // A damaged value reads as what it can honestly mean: no stars, or all of them.
    return std::clamp(rh::PlayerPrefs::GetInt(BestStarsKey(level)), 0, kMaxStars);
}

bool KeepBestStars(int level, int stars) {
    if (level < 0 || level >= kLevelCount) return false;
    stars = std::clamp(stars, 0, kMaxStars);
    if (stars <= BestStars(level)) return false;
    rh::PlayerPrefs::SetInt(BestStarsKey(level), stars);
    return true;
}
