/*
 * Routes each pulse from the static calls to the one installed implementation through a single
 * process-wide pointer, and holds the implementation that writes pulses to the transcript.
 */
#include "platform/sdk/haptics/Haptics.h"

#include <string>

namespace rh::sdk {

namespace {
// Borrowed, so the installed object has to be uninstalled before it is destroyed.
Haptics* installed = nullptr;
}

std::string_view HapticTypeName(HapticTypes type) {
    switch (type) {
        case HapticTypes::Success:
            return "success";
        case HapticTypes::Warning:
            return "warning";
        case HapticTypes::Failure:
            return "failure";
    }
    // Reached only by a value cast from outside the enumerators.
    return "unknown";
}

void Haptics::Haptic(HapticTypes type, bool defaultToRegularVibrate) {
    if (installed) installed->Play(type, defaultToRegularVibrate);
}

void Haptics::Install(Haptics* haptics) { installed = haptics; }

Haptics* Haptics::Installed() { return installed; }

void TranscriptHaptics::Play(HapticTypes type, bool defaultToRegularVibrate) {
    std::string text(HapticTypeName(type));
    if (defaultToRegularVibrate) text += " +vibrate";
    host_.Transcript('H', text);
}

}  // namespace rh::sdk
