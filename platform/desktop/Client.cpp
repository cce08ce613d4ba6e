/*
 * Runs the game in a desktop window: it joins the engine host to the window, renderer, mixer,
 * controls and rumble. Open builds these in the order they depend on each other, and the
 * destructor hands back what the engine was given. Frame is then called until it returns false;
 * each call handles input, ticks the host, draws and paces the loop. Commands from WindowCommand
 * mostly push events to the window, so scripted input is handled by the same code as real input.
 */
#include "platform/desktop/Client.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/desktop/ControllerRumble.h"
#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Host.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Service.h"
#include "platform/engine/Ui.h"

namespace rh::desktop {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The whole string must be a number: "12" passes, "12px" and an empty string fail. The output is
// written even on failure, so use it only after true.
bool ParseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

}  // namespace

Client::Client(Host& host, const ClientSettings& settings) : host_(host), settings_(settings) {}

// Returns null with the reason in error when the window or the renderer cannot be made. The window
// comes first because the renderer needs its GL context.
std::unique_ptr<Client> Client::Open(Host& host, const ClientSettings& settings, std::string& error) {
    std::unique_ptr<Client> c(new Client(host, settings));
    c->window_ = Window::Open(settings.window, error);
    if (!c->window_) return nullptr;
    c->renderer_ = Renderer::Create(settings.renderer, error);
    if (!c->renderer_) return nullptr;

    Engine& engine = host.engine();
    MixerAudioSettings audio = settings.audio;
    if (!audio.log) audio.log = [&engine](const std::string& line) { engine.LogInfo(line); };
    c->audio_ = std::make_unique<MixerAudio>(audio);
    if (settings.gameSounds)
        for (const auto& [clip, seconds] : c->audio_->AddGameClips())
            engine.audio().SetClipLength(clip, seconds);
    // The engine gets a plain pointer here while the Client keeps ownership, which is why the
    // destructor has to take it back.
    engine.audio().SetOutput(c->audio_.get());

    c->controls_ = std::make_unique<Controls>(engine, settings.controls);
    c->overlays_ = SdkOverlays();
    for (auto& o : c->overlays_) c->controls_->AddOverlay(o.get());
    c->rumble_ = std::make_unique<ControllerRumble>();
    c->haptics_ = BridgeHaptics(*c->rumble_, [&host] { return host.RealTime(); });
    if (settings.openLinks) {
        engine.app().urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
    }
    c->SetScreenSize(c->window_->Width(), c->window_->Height());
    return c;
}

Client::~Client() {
    // This also runs for a Client that Open gave up on, when audio_, haptics_ and perhaps
    // renderer_ are still null; resetting those does nothing.
    Engine& engine = host_.engine();
    // Everything the game was given goes back before the window and the mixer go.
    if (engine.audio().output() == audio_.get()) engine.audio().SetOutput(nullptr);
    engine.app().urlOpener = nullptr;
    // Goes before rumble_, which it was built on.
    haptics_.reset();
    renderer_.reset();  // before the window takes its GL context away
}

void Client::SetScreenSize(int width, int height) {
    host_.engine().ui().SetScreenSize(width, height);
    for (auto& o : overlays_) o->SetScreenSize(width, height);
}

void Client::ApplyForeground() {
    // With this setting off, losing focus still lets go of held input, but the host is not told
    // and the game plays on.
    if (!settings_.pauseWhenInactive) return;
    host_.SetUserForeground(focused_ && !minimised_);
}

void Client::HandleWindowEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::Quit:
            quit_ = true;
            return;
        case InputEventType::Resized:
            SetScreenSize(e.width, e.height);
            return;
        case InputEventType::FocusLost:
        case InputEventType::FocusGained:
            focused_ = e.type == InputEventType::FocusGained;
            break;
        case InputEventType::Minimised:
        case InputEventType::Restored:
            minimised_ = e.type == InputEventType::Minimised;
            break;
        default:
            controls_->Handle(e);
            return;
    }
    // Away from the window nothing stays held: keys and fingers let go, without a click.
    if (!focused_ || minimised_) controls_->ReleaseAll();
    ApplyForeground();
}

void Client::ScreenshotAt(double seconds, std::filesystem::path file) {
    shots_.push_back({seconds, std::move(file)});
}

// Must run between Draw and SwapBuffers, while the finished picture is still in the back buffer.
// All shots due by now save this same frame. One that cannot be written is logged and listed in
// failedShots_, and is not tried again.
void Client::TakeDueShots() {
    const double now = host_.RealTime();
    for (auto it = shots_.begin(); it != shots_.end();) {
        if (it->at <= now) {
            shotsNow_.push_back(it->file);
            it = shots_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& file : shotsNow_) {
        std::error_code ec;
        // The error code is ignored because a missing folder makes the save below fail, and that
        // is reported.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (window_->SaveScreenshot(file)) {
            host_.engine().LogInfo("Screenshot " + file.filename().string());
        } else {
            host_.engine().LogError("Screenshot: cannot write " + file.string());
            failedShots_.push_back(file.string());
        }
    }
    shotsNow_.clear();
}

bool Client::Frame() {
    const auto start = Clock::now();
    const double startSeconds = std::chrono::duration<double>(start.time_since_epoch()).count();
    // The first frame has no earlier start to measure from and counts as a sixtieth of a second.
    const double realDt = lastFrameStart_ < 0 ? 1.0 / 60.0 : startSeconds - lastFrameStart_;
    lastFrameStart_ = startSeconds;
    Engine& engine = host_.engine();

    controls_->SetGameActive(host_.inForeground());
    for (const InputEvent& e : window_->PumpEvents()) HandleWindowEvent(e);
    // Checked once all pending events are handled, and before the tick, so no game step runs after
    // the window is closed.
    if (quit_) {
        engine.Quit();
        return false;
    }
    controls_->Update(realDt);
    rumble_->Update(host_.RealTime());

    const auto tickStart = Clock::now();
    host_.Tick(realDt);
    const auto tickEnd = Clock::now();
    // Set after the tick, so a foreground change made in this frame's events or tick reaches the
    // mixer at once.
    audio_->Suspend(!host_.inForeground());
    if (engine.app().sleepTimeout == SleepTimeout::NeverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
    if (engine.quitRequested()) return false;

    if (!minimised_) {
        CollectFrame(engine, frame_);
        // The game's own UI moves; the SDK overlays and the stick that Decorate adds do not.
        uiMotion_.Apply(frame_, host_.RealTime());
        effects_.Update(frame_, host_.RealTime());
        controls_->Decorate(frame_);
        ApplyQuality();
        renderer_->Draw(frame_, window_->Width(), window_->Height());
        TakeDueShots();
        window_->SwapBuffers();
    }
    const auto end = Clock::now();
    // Zero when the game stood still in the background: no step ran.
    times_.physics = host_.inForeground() ? engine.time().physicsSeconds * 1000.0 : 0.0;
    // Physics runs inside the tick, so it is taken out here: a tick of 6 ms with 2 ms of physics
    // leaves 4 for the engine. The draw time below includes the buffer swap, which may wait for
    // vsync.
    times_.engine = Ms(tickEnd - tickStart) - times_.physics;
    times_.draw = Ms(end - tickEnd);
    times_.total = Ms(end - start);

    // Pace the loop where vsync does not: the game is made for 60 frames a second, and a minimised window
    // has nothing to show.
    const int cap = minimised_ ? 20 : (window_->VsyncOn() ? 0 : settings_.frameCap);
    if (cap > 0) {
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
        std::this_thread::sleep_until(due);
    }
    return true;
}

// Runs before each draw, so a quality stored elsewhere takes effect at the next drawn frame. The
// timings it reads are those of the previous frame.
void Client::ApplyQuality() {
    if (!host_.engine().hasStore()) return;  // Medium, as the renderer starts
    int stored = PlayerPrefs::GetInt(kQualityKey);
    // The first run plays at Medium and measures the frames of play, then keeps the level it chose.
    if (stored == 0 && frame_.has3D && host_.inForeground() && !minimised_) {
        const RenderStats& st = renderer_->Stats();
        // CPU drawing and the GPU overlap, so only the slower one counts: 3 + 1 + max(2, 6) makes
        // 10 ms. times_.draw is not used because a vsync wait would make a fast machine look slow.
        const double cost = times_.engine + times_.physics + std::max(st.drawMs, st.gpuMs);
        // The total is still zero before the first frame has been timed, and that frame is left
        // out.
        if (times_.total > 0 && probe_.Add(cost)) {
            const Quality chosen = probe_.Choice();
            stored = static_cast<int>(chosen);
            // A stored value other than 0 ends the measuring, in later runs too.
            PlayerPrefs::SetInt(kQualityKey, stored);
            // Indexed by the number of the Quality value, with 0 standing for no choice yet, so
            // the names must follow the enum's order.
            static const char* names[] = {"", "Low", "Medium", "High"};
            host_.engine().LogInfo(std::string("Quality: ") + names[stored] + " for this machine");
        }
    }
    renderer_->SetQuality(QualityFromStored(stored));
}

void Client::AddCommands(CommandTable& table) {
    // The command holds this Client's address, so the table must not run it after the Client is
    // gone.
    table.AddCommand("window", [this](const std::vector<std::string>& args, std::string& error) {
        return WindowCommand(args, error);
    });
}

// window key down|up KEY           a key by SDL's name: Space, W, Up, "Left Shift", Escape, P
// window mouse down|up|move X Y    the left mouse button and the mouse, in pixels
// window touch down|up|move FINGER X Y
// window focus lost|gained | window minimise | window restore | window close
// window size WIDTH HEIGHT
// window shot FILE
bool Client::WindowCommand(const std::vector<std::string>& args, std::string& error) {
    auto phase = [](const std::string& word, InputEventType& out) {
        if (word == "down")
            out = InputEventType::PointerDown;
        else if (word == "up")
            out = InputEventType::PointerUp;
        else if (word == "move")
            out = InputEventType::PointerMove;
        else
            return false;
        return true;
    };
    const std::string what = args.empty() ? "" : args[0];
    // A command with a wrong word or count matches none of the branches and ends at the usage
    // text; only an unknown key has an error of its own.
    if (what == "key" && args.size() == 3 && (args[1] == "down" || args[1] == "up")) {
        if (window_->PushKey(args[2], args[1] == "down")) return true;
        error = "window key: SDL knows no key '" + args[2] + "'";
        return false;
    }
    // Left unset on purpose: it is read only after phase has returned true, and phase then has
    // written it.
    InputEventType type;
    float x = 0, y = 0;
    if (what == "mouse" && args.size() == 4 && phase(args[1], type) && ParseFloat(args[2], x) &&
        ParseFloat(args[3], y)) {
        if (type == InputEventType::PointerMove) {
            window_->PushMouseMotion(x, y);
        } else {
            // The pointer is moved to the spot first, so that the press or release happens there.
            window_->PushMouseMotion(x, y);
            window_->PushMouseButton(type == InputEventType::PointerDown, x, y);
        }
        return true;
    }
    float finger = 0;
    if (what == "touch" && args.size() == 5 && phase(args[1], type) && ParseFloat(args[2], finger) &&
        ParseFloat(args[3], x) && ParseFloat(args[4], y) && finger >= 0) {
        // The finger number is read as a float and cut to a whole one, so 2.7 means finger 2.
        window_->PushFinger(type, static_cast<std::int64_t>(finger), x, y);
        return true;
    }
    if (what == "focus" && args.size() == 2 && (args[1] == "lost" || args[1] == "gained")) {
        window_->PushWindowEvent(args[1] == "lost" ? InputEventType::FocusLost : InputEventType::FocusGained);
        return true;
    }
    if ((what == "minimise" || what == "restore" || what == "close") && args.size() == 1) {
        // The state flags are not touched here; quit_, focused_ and minimised_ change in
        // HandleWindowEvent.
        window_->PushWindowEvent(what == "minimise"  ? InputEventType::Minimised
                                 : what == "restore" ? InputEventType::Restored
                                                     : InputEventType::Quit);
        return true;
    }
    // A screenshot of the next frame drawn, for tours of the screens.
    if (what == "shot" && args.size() == 2) {
        // Due at once, so the next drawn frame takes it. While the window is minimised nothing is
        // drawn and the shot waits.
        ScreenshotAt(host_.RealTime(), args[1]);
        return true;
    }
    float w = 0, h = 0;
    if (what == "size" && args.size() == 3 && ParseFloat(args[1], w) && ParseFloat(args[2], h) && w >= 1 &&
        h >= 1) {
        window_->SetSize(static_cast<int>(w), static_cast<int>(h));
        // Uses the size the window reports rather than the one asked for, so the UI and overlays
        // match the real window.
        SetScreenSize(window_->Width(), window_->Height());
        return true;
    }
    error =
        "window key down|up KEY | mouse down|up|move X Y | touch down|up|move FINGER X Y | focus lost|gained "
        "| "
        "minimise | restore | close | size W H | shot FILE";
    return false;
}

}  // namespace rh::desktop
