#pragma once
// The desktop client around a running game: the window, the renderer, the controls, the mixer and the
// controller's rumble, and the frame loop that feeds the host the real clock. The game goes to the
// background when the window loses focus or is minimised, and comes back with it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/Controls.h"
#include "platform/desktop/EffectDirector.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/desktop/Quality.h"
#include "platform/desktop/Renderer.h"
#include "platform/desktop/SdkBridges.h"
#include "platform/desktop/UiMotion.h"
#include "platform/desktop/Window.h"

namespace rh {
class Host;
class CommandTable;
}  // namespace rh

namespace rh::desktop {

class ControllerRumble;

struct ClientSettings {
    WindowSettings window;
    RendererSettings renderer;
    MixerAudioSettings audio;
    ControlsSettings controls;
    // Without vsync (or where the driver has none, as under Xvfb) frames are paced to this rate; 0 runs
    // as fast as the machine goes.
    int frameCap = 60;
    bool pauseWhenInactive = true;
    // Outside links go to the system's browser; a scripted run never leaves the game.
    bool openLinks = true;
    // The game's own sounds, synthesised as the window opens (most of a second); a scene that plays none
    // (the benchmark scenes) opens without them.
    bool gameSounds = true;
};

// Where the time of one frame went, in milliseconds.
struct FrameTimes {
    double engine = 0;   // the game's frame without its physics steps
    double physics = 0;  // the physics steps inside it
    double draw = 0;     // collecting the frame, the renderer's work and presenting it
    double total = 0;    // the whole frame, pacing excluded
};

// The stored quality level (0 not chosen yet, 1 Low, 2 Medium, 3 High).
inline constexpr const char* kQualityKey = "RhQuality";

class Client {
public:
    // Opens the window and everything in it for the host's game; null with a message when it cannot.
    static std::unique_ptr<Client> Open(Host& host, const ClientSettings& settings, std::string& error);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // One frame: the window's events, the game for the real time since the last frame, the picture and
    // any screenshot that has come due. False once the player closed the window or the game quit.
    bool Frame();

    // Saves a PNG of the first frame drawn at or after that much real time (the host's clock).
    void ScreenshotAt(double seconds, std::filesystem::path file);
    bool ScreenshotsPending() const { return !shots_.empty(); }
    // Screenshots that could not be written, by file.
    const std::vector<std::string>& FailedScreenshots() const { return failedShots_; }

    // Script commands that act through the window itself (`window key down Space`, `window mouse ...`).
    void AddCommands(CommandTable& table);

    const FrameTimes& LastFrame() const { return times_; }
    Window& window() { return *window_; }
    Renderer& renderer() { return *renderer_; }
    Controls& controls() { return *controls_; }
    MixerAudio& audio() { return *audio_; }

private:
    struct Shot {
        double at;
        std::filesystem::path file;
    };
    Client(Host& host, const ClientSettings& settings);
    void HandleWindowEvent(const InputEvent& e);
    void ApplyForeground();
    void SetScreenSize(int width, int height);
    void TakeDueShots();
    bool WindowCommand(const std::vector<std::string>& args, std::string& error);

    // The stored quality level, or the first run's measured choice of one.
    void ApplyQuality();

    Host& host_;
    ClientSettings settings_;
    QualityProbe probe_;
    UiMotion uiMotion_;
    EffectDirector effects_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<Controls> controls_;
    std::unique_ptr<ControllerRumble> rumble_;
    std::vector<std::unique_ptr<ScreenOverlay>> overlays_;
    std::unique_ptr<HapticsBridge> haptics_;
    RenderFrame frame_;
    std::vector<Shot> shots_;
    std::vector<std::filesystem::path> shotsNow_;
    std::vector<std::string> failedShots_;
    FrameTimes times_;
    double lastFrameStart_ = -1;
    bool quit_ = false;
    bool focused_ = true, minimised_ = false;
};

}  // namespace rh::desktop
