#pragma once
// Stars for a won level and the best of them kept per level. The keys are the game's own additions to
// the store ("RhStars0" to "RhStars14"), never one of the keys the rest of the game reads.
#include <string>

inline constexpr int kMaxStars = 3;

// Three for a run without a fall, two for one or two falls, one for more.
int StarsForFalls(int falls);
std::string BestStarsKey(int level);
// 0 for a level never won (or one outside the game's levels), else 1 to 3.
int BestStars(int level);
// Keeps stars when they beat the stored best; true when they did (a new best).
bool KeepBestStars(int level, int stars);
