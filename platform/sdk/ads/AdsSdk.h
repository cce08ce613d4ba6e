#pragma once
// Stand-in for the phone's two ads SDKs in test mode: the primary network (MobileAds, BannerView,
// InterstitialAd, RewardedAd, AppOpenAd) and the fallback network (OrvelAds). One runs per process; those
// classes reach it. It talks to the game's process only through SdkHost.
//
// Behaviour. Every ad is a test creative. Loads answer `latency` seconds after the call (at least the next
// frame) with an ad or an error; offline loads fail with a network error. Primary initialization works on
// a worker thread; its completion callback runs on the SDK's event thread at the booked frame while the
// main thread waits, and what it hands to the event executor runs on the main thread after it. A
// full-screen ad opens at the next frame after its show and puts the game in the background
// (SetGameInForeground(false)) until it closes. Its countdown runs from the opening: when it is
// over the close button works and a rewarded ad is earned. The ad closes when the player presses the close
// button (ClickAt, PressClose, `close`) or, if `autoclose` is set, by itself that long after opening, a
// rewarded ad being earned first. On closing, `resume` chooses whether the game's return to the foreground
// comes before the closed event (raised right after it, still before the next frame) or after it.
//
// While the game is in the background the host must keep its clock, its frame count, posted work and
// booked answers going, or no full-screen ad could close by itself.
//
// Defaults. Headless: loads answer at the next frame, `autoclose 2`, countdowns 5 s for rewarded ads and 0
// for the rest, `resume before`. Window: loads take 0.5 s, initializations 0.3 s, no auto close (the player
// closes ads with the close button), the same countdowns.
//
// Settings: DataDir()/ads.cfg holds `ads` commands, one a line without the word `ads`, applied at start.
// The driver's `ads ...` commands go to HandleCommand (words after `ads`):
//   primary KIND fill | nofill | error [CODE [MESSAGE...]]   how loads of KIND answer (default fill)
//   primary KIND latency SECONDS | countdown SECONDS
//   primary KIND showfail [MESSAGE...] | showok      shows fail to open (code 0) or open again
//       KIND: banner, interstitial, rewarded, appopen or all
//   primary init latency SECONDS
//   primary init stall SECONDS    the init worker takes this much more wall time; headless transcripts must
//                                 not change with it
//   fallback KIND fill | nofill | error [ERROR [MESSAGE...]] | latency S | countdown S
//                 | showfail [MESSAGE...] | showok
//                                 KIND: interstitial, rewarded or all; ERROR a load error word such as
//                                 internal-error or no-fill
//   fallback init ok | fail [ERROR [MESSAGE...]] | latency SECONDS
//   fallback supported on|off
//   fallback placement ID interstitial|rewarded   a placement and its kind (Interstitial_Android and
//                                 Interstitial_iOS, Rewarded_Android and Rewarded_iOS are configured)
//   autoclose SECONDS | off
//   resume before|after
//   close [completed|skipped|unknown]  the player closes the full-screen ad. The state is what the fallback
//                                 network reports; without one it is completed once the countdown is over and
//                                 skipped before. A primary rewarded ad closed before it was earned grants
//                                 nothing.
//   skip                          close skipped
//   earn                          the rewarded ad on screen is earned now (fallback: it will complete)
//   click                         the player taps the full-screen ad
//
// Transcript (kind 'K'), calls and the answers they get:
//   mobileads events-on-main-thread on|off      mobileads initialize      mobileads initialized
//   banner-N create UNIT 320x50|smart|300x250 top|bottom|top-left|top-right|bottom-left|bottom-right|center
//   banner-N load | loaded | load-failed CODE MESSAGE | show | hide | destroy | clicked
//   interstitial-N load UNIT  (also rewarded-N, appopen-N)   interstitial-N loaded | load-failed CODE MESSAGE
//   interstitial-N show | opened | impression | paid MICROS CURRENCY | clicked | closed | destroy
//                | failed-to-open CODE MESSAGE             rewarded-N earned AMOUNT TYPE
//   orvel initialize game=GAMEID test=on|off    orvel initialized | initialize-failed ERROR MESSAGE
//   orvel load PLACEMENT | loaded PLACEMENT | load-failed PLACEMENT ERROR MESSAGE
//   orvel show PLACEMENT | show-start PLACEMENT | show-click PLACEMENT | show-failure PLACEMENT ERROR MESSAGE
//              | show-complete PLACEMENT completed|skipped|unknown
//   game background | game foreground       a full-screen ad took the foreground or gave it back
// Queries (can-show, initialized, supported) are not written.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/SdkHost.h"
#include "platform/sdk/ads/AdsScreen.h"

namespace rh::sdk {

class AdsCore;

class AdsSdk {
public:
    // Applies the defaults for host.Headless(), then DataDir()/ads.cfg, and becomes the process's ads SDK.
    explicit AdsSdk(SdkHost& host);
    // Stops the SDK's threads; answers still due are dropped.
    ~AdsSdk();
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    // The running stand-in, or null. Thread-safe.
    static AdsSdk* Current();

    bool HandleCommand(const std::vector<std::string>& args, std::string& error);

    // For the desktop client: the screen it draws on (default 1280x720), what is on it, and the player.
    void SetScreenSize(int width, int height);
    AdsScreen Screen() const;
    // A click or tap: the close button (once it works) closes the full-screen ad, elsewhere on it or on a
    // banner it is an ad click. True when an ad took the click.
    bool ClickAt(float x, float y);
    // The close button, as the back key presses it; false when there is none or it does not work yet.
    bool PressClose();

private:
    std::shared_ptr<AdsCore> core_;
};

}  // namespace rh::sdk
