#pragma once
// The haptics library the game plays its pulses through: Haptics::Success(), Warning() and Failure().
// The process installs the implementation that fits the device (the transcript one below headless, a
// controller rumble in the window); with none installed a pulse does nothing. Whether the player wants
// pulses at all is the game's own setting, tested by the caller.
#include <string_view>

#include "platform/engine/SdkHost.h"

namespace rh::sdk {

enum class HapticTypes { Success, Warning, Failure };

// "success", "warning", "failure".
std::string_view HapticTypeName(HapticTypes type);

class Haptics {
public:
    virtual ~Haptics() = default;
    // One pulse. defaultToRegularVibrate: on a device without haptic support, vibrate plainly instead.
    virtual void Play(HapticTypes type, bool defaultToRegularVibrate) = 0;

    // What the game calls.
    static void Success() { Haptic(HapticTypes::Success); }
    static void Warning() { Haptic(HapticTypes::Warning); }
    static void Failure() { Haptic(HapticTypes::Failure); }
    // Plays the pulse on the installed implementation; nothing when none is.
    static void Haptic(HapticTypes type, bool defaultToRegularVibrate = false);
    // Installs an implementation (not owned; null uninstalls). Main thread.
    static void Install(Haptics* haptics);
    static Haptics* Installed();
};

// Writes each pulse as a transcript line of kind 'H': "success", "warning" or "failure", followed by
// " +vibrate" when a plain vibration was allowed as fallback.
class TranscriptHaptics final : public Haptics {
public:
    explicit TranscriptHaptics(SdkHost& host) : host_(host) {}
    void Play(HapticTypes type, bool defaultToRegularVibrate) override;

private:
    SdkHost& host_;
};

}  // namespace rh::sdk
