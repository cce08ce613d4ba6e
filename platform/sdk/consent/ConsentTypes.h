#pragma once
// The consent SDK's plain types: statuses, the request with its debug settings, form errors.
#include <string>
#include <vector>

namespace rh::sdk {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

// Where the SDK pretends the device is, for testing. Debug settings count on test devices, and the
// desktop is always one (as phone emulators are).
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;  // 32 upper-case hexadecimal digits each
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
    bool operator==(const FormError&) const = default;
};

// The error codes the stand-in gives.
namespace FormErrorCode {
inline constexpr int Internal = 1;          // an error the driver or a settings file asked for, by default
inline constexpr int Network = 2;           // no network route
inline constexpr int InvalidOperation = 3;  // no form to load, a form shown twice, two forms at once
}  // namespace FormErrorCode

// "unknown", "not-required", "required", "obtained": the words of transcripts and commands.
const char* ConsentStatusName(ConsentStatus status);

}  // namespace rh::sdk
