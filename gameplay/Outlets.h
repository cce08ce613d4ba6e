#pragma once
// Where the level's rules reach out of the gameplay layer: the ad manager (through its own outlet, which
// the front end shares), the analytics reporter and the haptics library. Each ad or analytics call goes
// through that component's class-wide reference and is skipped while it does not exist, so a level plays
// the same without them.
#include <string>

#include "ads/AdOutlet.h"

namespace outlets {

void LevelStarted(const std::string& levelNumber);
void LevelCompleted(const std::string& levelNumber);
void LevelFailed(const std::string& levelNumber);
void LevelRestarted(const std::string& levelNumber);

// Haptic pulses, never falling back to a plain vibration. Callers check GameManager.isVibrate.
void SuccessPulse();
void WarningPulse();
void FailurePulse();

// Mobile data or a local network counts as reachable.
bool InternetReachable();

}  // namespace outlets
