#include "platform/desktop/SdkBridges.h"

#include "platform/desktop/AdLooks.h"
#include "platform/desktop/ControllerRumble.h"

#if RH_DESKTOP_ADS
#include "platform/sdk/ads/AdsSdk.h"
#endif
#if RH_DESKTOP_CONSENT
#include "platform/sdk/consent/ConsentSdk.h"
#endif
#if RH_DESKTOP_HAPTICS
#include "platform/sdk/haptics/Haptics.h"
#endif

namespace rh::desktop {
namespace {

#if RH_DESKTOP_ADS || RH_DESKTOP_CONSENT
// Guarded by both switches because either overlay needs it; with neither, it would be an unused
// function.
UiRect RectOf(const sdk::ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }
#endif

#if RH_DESKTOP_ADS
// The ads stand-in's banners at their anchors and its full-screen test creative.
class AdsOverlay final : public ScreenOverlay {
public:
    void SetScreenSize(int width, int height) override {
        if (auto* ads = sdk::AdsSdk::Current()) ads->SetScreenSize(width, height);
    }
    void Draw(std::vector<UiDraw>& ui) const override {
        const auto* ads = sdk::AdsSdk::Current();
        if (ads == nullptr) return;
        const sdk::AdsScreen screen = ads->Screen();
        for (const auto& b : screen.banners) AppendBanner({RectOf(b.rect), b.label}, ui);
        // Appended after the banners, so the full-screen ad lies over them.
        if (const auto& f = screen.fullScreen) {
            AppendFullScreenAd(
                {RectOf(f->area), f->label, f->title, f->countdown, RectOf(f->closeButton), f->closeEnabled},
                ui);
        }
    }
    bool Press(float x, float y) override {
        auto* ads = sdk::AdsSdk::Current();
        // Only a press that the SDK reports as taken is kept from the game, so one beside a banner
        // can still reach it.
        return ads != nullptr && ads->ClickAt(x, y);
    }
    bool Back() override {
        auto* ads = sdk::AdsSdk::Current();
        // Banners alone do not claim the back key.
        if (ads == nullptr || !ads->Screen().fullScreen) return false;
        ads->PressClose();
        return true;  // a full-screen ad keeps the back key even while its close button does not work yet
    }
    bool Modal() const override {
        const auto* ads = sdk::AdsSdk::Current();
        return ads != nullptr && ads->Screen().fullScreen.has_value();
    }
};
#endif

#if RH_DESKTOP_CONSENT
// The consent stand-in's form, over everything while it is up.
class ConsentOverlay final : public ScreenOverlay {
public:
    void SetScreenSize(int width, int height) override {
        // The size is kept even when there is no SDK object yet, because Draw hands it to
        // AppendDialog later.
        width_ = static_cast<float>(width);
        height_ = static_cast<float>(height);
        if (auto* consent = sdk::ConsentSdk::Current()) consent->SetScreenSize(width, height);
    }
    void Draw(std::vector<UiDraw>& ui) const override {
        const auto* consent = sdk::ConsentSdk::Current();
        if (consent == nullptr) return;
        const auto form = consent->FormOnScreen();
        if (!form) return;
        DialogLook look{RectOf(form->panel),
                        form->title,
                        form->message,
                        {{RectOf(form->consentButton), form->consentLabel, true},
                         {RectOf(form->declineButton), form->declineLabel, false}}};
        AppendDialog(look, width_, height_, ui);
    }
    bool Press(float x, float y) override {
        auto* consent = sdk::ConsentSdk::Current();
        if (consent == nullptr || !consent->FormOnScreen()) return false;
        consent->ClickAt(x, y);
        return true;  // the form is modal: a press beside its buttons does nothing else either
    }
    bool Back() override {
        auto* consent = sdk::ConsentSdk::Current();
        return consent != nullptr && consent->Answer(sdk::ConsentChoice::Dismiss);
    }
    bool Modal() const override {
        const auto* consent = sdk::ConsentSdk::Current();
        return consent != nullptr && consent->FormOnScreen().has_value();
    }

private:
    float width_ = 1280, height_ = 720;
};
#endif

#if RH_DESKTOP_HAPTICS
// A link in a chain: it takes the installed place, passes each call on to the output it displaced,
// then pulses the controller.
class RumbleHaptics final : public HapticsBridge, public sdk::Haptics {
public:
    // The previous output must be read before Install(this); read afterwards it would be this
    // object, and Play would call itself without end.
    RumbleHaptics(ControllerRumble& rumble, std::function<double()> clock)
        : rumble_(rumble), clock_(std::move(clock)), previous_(sdk::Haptics::Installed()) {
        sdk::Haptics::Install(this);
    }
    ~RumbleHaptics() override {
        // Puts the old output back only if this one is still installed, so a later replacement is
        // not thrown out.
        if (sdk::Haptics::Installed() == this) sdk::Haptics::Install(previous_);
    }
    void Play(sdk::HapticTypes type, bool defaultToRegularVibrate) override {
        if (previous_ != nullptr) previous_->Play(type, defaultToRegularVibrate);
        // Any type other than Success or Warning rumbles as Failure.
        rumble_.Pulse(type == sdk::HapticTypes::Success   ? HapticPulse::Success
                      : type == sdk::HapticTypes::Warning ? HapticPulse::Warning
                                                          : HapticPulse::Failure,
                      clock_());
    }

private:
    // Held by reference, so the rumble must outlive the bridge.
    ControllerRumble& rumble_;
    std::function<double()> clock_;
    sdk::Haptics* previous_;
};
#endif

}  // namespace

std::vector<std::unique_ptr<ScreenOverlay>> SdkOverlays() {
    std::vector<std::unique_ptr<ScreenOverlay>> out;
#if RH_DESKTOP_ADS
    out.push_back(std::make_unique<AdsOverlay>());
#endif
#if RH_DESKTOP_CONSENT
    out.push_back(std::make_unique<ConsentOverlay>());
#endif
    return out;
}

// The caller has to keep the result, since destroying it uninstalls the rumble at once.
std::unique_ptr<HapticsBridge> BridgeHaptics([[maybe_unused]] ControllerRumble& rumble,
                                             [[maybe_unused]] std::function<double()> clock) {
#if RH_DESKTOP_HAPTICS
    return std::make_unique<RumbleHaptics>(rumble, std::move(clock));
#else
    return nullptr;
#endif
}

}  // namespace rh::desktop
