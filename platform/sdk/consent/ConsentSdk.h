#pragma once
// Stand-in for the phone's consent SDK, in test mode. One runs per process; ConsentInformation and
// ConsentForm reach it. It talks to the game's process only through SdkHost.
//
// How it decides: an information update reports the status the driver forced (`consent status`), or else
// "obtained" once the player has answered a form on this install, "required" when the device counts as in
// the EEA (the request's debug geography decides; without one, `consent region`), and "not required"
// otherwise. Headless runs start with the status forced to not required, so scripts that do not care about
// consent never meet a form; in the window a fresh install meets the form. The status and the player's
// answer are kept in DataDir()/consent.state, as the real SDK keeps them between runs. Answers arrive on
// the main thread, `consent latency` seconds after the call (at least the next frame).
//
// Settings: DataDir()/consent.cfg holds `consent` commands, one a line without the word `consent`, applied
// at start. The driver's `consent ...` commands go to HandleCommand (words after `consent`):
//   status unknown|required|not-required|obtained   set the status now and force it for later updates
//   status auto                      updates decide by stored answer and geography again
//   form available|unavailable       whether updates find a form to load (default available)
//   error update|load|show [CODE [MESSAGE...]]   that call fails with this form error (default 1
//                                    "Internal error.") until `error ... off`
//   error update|load|show off
//   region eea|other                 where the device is when no debug geography is set (default other)
//   latency SECONDS                  from a call to its answer (default 0: the next frame)
//   testdevice HASH                  the hashed test device identifier, 32 upper-case hex digits
//   accept | decline | dismiss       the player answers the form on screen: consent, do not consent
//                                    (both store an answer: status obtained), or closes it unanswered
//   reset                            forget the stored status and answer (a fresh install)
//
// Transcript (kind 'K'): "consent update geography=eea test-devices=0 under-age=off",
// "consent updated status=required form=available", "consent update-failed CODE MESSAGE",
// "consent form load", "consent form-N loaded", "consent form load-failed CODE MESSAGE",
// "consent form-N show", "consent form-N dismissed consent|decline|none",
// "consent form-N show-failed CODE MESSAGE", "consent status STATUS" (forced), "consent reset".
// Queries (status, availability, can-request-ads) are not written.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/SdkHost.h"
#include "platform/sdk/consent/ConsentForm.h"
#include "platform/sdk/consent/ConsentTypes.h"
#include "platform/sdk/consent/ScreenRect.h"

namespace rh::sdk {

// The consent form as the desktop client draws it.
struct ConsentFormOnScreen {
    int formId = 0;
    ScreenRect panel;
    std::string title;
    std::string message;
    ScreenRect consentButton;
    std::string consentLabel;
    ScreenRect declineButton;
    std::string declineLabel;
};

enum class ConsentChoice { Consent, Decline, Dismiss };

class ConsentSdk {
public:
    // Reads consent.state and consent.cfg from DataDir() and becomes the process's consent SDK.
    explicit ConsentSdk(SdkHost& host);
    ~ConsentSdk();
    ConsentSdk(const ConsentSdk&) = delete;
    ConsentSdk& operator=(const ConsentSdk&) = delete;

    // The running stand-in, or null.
    static ConsentSdk* Current();

    bool HandleCommand(const std::vector<std::string>& args, std::string& error);

    // The hashed identifier of the development test device, for a consent request's test device list:
    // the `testdevice` setting, or else this machine's own (as the SDK derives it on a phone).
    std::string TestDeviceHashedId() const;

    // For the desktop client: the screen it draws on, the form on screen, and the player's clicks.
    void SetScreenSize(int width, int height);
    std::optional<ConsentFormOnScreen> FormOnScreen() const;
    // A click on one of the form's buttons answers it; true when the click hit the form.
    bool ClickAt(float x, float y);
    // The player's answer to the form on screen; false when none is showing.
    bool Answer(ConsentChoice choice);

    struct Core;

private:
    friend class ConsentInformation;
    friend class ConsentForm;
    static Core& Running();
    std::shared_ptr<Core> core_;
};

}  // namespace rh::sdk
