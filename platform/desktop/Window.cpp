/*
 * Owns an SDL window with its GL context and game controllers, and turns SDL's event queue into
 * the game's own input events. Open builds everything or returns null with a message, and the
 * destructor undoes whatever was reached. PumpEvents drains the queue through Translate, which
 * updates the shared size, focus and controller state and appends to one reused list. The Push
 * methods feed made-up events into the same queue, so they take effect at the next PumpEvents.
 * ReadPixels copies the back buffer and so belongs between drawing and SwapBuffers.
 */
#include "platform/desktop/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/desktop/Gl.h"
#include "platform/desktop/InputMapping.h"
#include "platform/desktop/StoredBindings.h"
#include "platform/engine/PlayerSettings.h"

namespace rh::desktop {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

// Must run before SDL_CreateWindow, because SDL picks the window's pixel format from these
// attributes. They stay set between tries, so both multisample values are written on every call: 4
// samples give 1 buffer and 4 samples, and the retry with 0 clears both.
void SetContextAttributes(int samples) {
#if RH_GLES
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

// Searches for a substring, since drivers put versions and other details around the name. An empty
// string, which Open stores when GL returns no name, matches nothing and counts as hardware.
bool IsSoftwareRenderer(const std::string& glRenderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // Touch should not also arrive as a synthetic mouse; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A pad works whatever the window manager thinks of focus (Xvfb has none); the client decides what
    // input the game hears while it is in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Failing here returns before a Window exists, so the destructor does not quit subsystems that
    // never started.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("SDL could not start: ") + SDL_GetError();
        return nullptr;
    }
    // From here on an early return destroys self, whose destructor releases what has been created
    // so far.
    std::unique_ptr<Window> self(new Window());
    PlayerSettings::SetNamer(&BindingName);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;

    // Ask for multisampling first; some drivers refuse it, so try once more without. A software renderer
    // would spend half its frame on it, so there the second try is taken as well.
    for (int samples : {settings.msaaSamples, 0}) {
        SetContextAttributes(samples);
        self->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
        if (self->window_ != nullptr) {
            self->context_ = SDL_GL_CreateContext(self->window_);
            if (self->context_ != nullptr) {
                SDL_GL_MakeCurrent(self->window_, self->context_);
                const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
                self->rendererName_ = renderer != nullptr ? renderer : "";
                // The first context that passes this test is kept. Otherwise the window goes as
                // well as the context, because its pixel format was fixed when it was created.
                // With 4 samples on llvmpipe the first round is torn down and the second, with 0,
                // reaches the break.
                if (samples == 0 || settings.msaaOnSoftware || !IsSoftwareRenderer(self->rendererName_))
                    break;
                SDL_GL_DeleteContext(self->context_);
                self->context_ = nullptr;
            }
            SDL_DestroyWindow(self->window_);
            self->window_ = nullptr;
        }
        if (samples == 0) break;
    }
    // Covers a failed window too, since without one no context is made. The error text is read
    // before self is destroyed, as the SDL calls in the destructor could replace it.
    if (self->context_ == nullptr) {
        error = std::string("no OpenGL 3.3 core window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(self->window_, self->context_);
#if !RH_GLES
    // epoxy reports major times ten plus minor, so 3.3 reads as 33. It needs the current context
    // set above.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version());
        return nullptr;
    }
#endif
    // The swap interval needs a current context, so this follows SDL_GL_MakeCurrent. vsyncOn_
    // stays false when both requests are refused.
    if (settings.vsync) {
        // Adaptive vsync where the driver has it, else plain vsync; neither exists under Xvfb.
        self->vsyncOn_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Asks what the framebuffer really got, as the driver may grant another number than the one
    // requested.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    self->msaaSamples_ = samples;
#if !RH_GLES
    if (samples > 0) glEnable(GL_MULTISAMPLE);  // always on where there is only ES
#endif
    self->UpdateSize();
    // Controllers already plugged in arrive as device-added events on the first pump.
    return self;
}

// Order matters: controllers close while their subsystem still runs, the context goes before its
// window, and the subsystems stop last. The null checks allow for a Window that Open gave up on
// halfway.
Window::~Window() {
    for (auto& c : controllers_) SDL_GameControllerClose(c.handle);
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
}

// SDL gives mouse positions in window units, while the renderer works in drawable pixels. A 1280
// wide window with a 2560 wide drawable gives a pointerScaleX_ of 2, so a mouse at 100 lands on
// pixel 200. width_ and height_ are at least 1, so PushFinger can divide by them even when SDL
// reports 0.
void Window::UpdateSize() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    width_ = std::max(dw, 1);
    height_ = std::max(dh, 1);
    pointerScaleX_ = w > 0 ? static_cast<float>(dw) / w : 1.0f;
    pointerScaleY_ = h > 0 ? static_cast<float>(dh) / h : 1.0f;
}

void Window::SetSize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    UpdateSize();
}

// One SDL event can yield no entry, one or several: pulling out a controller with both sticks
// tilted adds two.
const std::vector<InputEvent>& Window::PumpEvents() {
    events_.clear();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Translate(event);
    return events_;
}

void Window::Translate(const SDL_Event& e) {
    // The returned reference points into events_ and holds only until the next push, which may
    // move the list's storage.
    auto push = [this](InputEventType type) -> InputEvent& {
        InputEvent& ev = events_.emplace_back();
        ev.type = type;
        return ev;
    };
    auto pointer = [&](InputEventType type, float x, float y, std::int64_t id) {
        InputEvent& ev = push(type);
        ev.x = x;
        ev.y = y;
        ev.pointer = id;
    };
    auto key = [&](bool down, std::string name, bool fromPad = false) {
        // A key or button with no game key behind it is dropped here, so callers need not check
        // the lookup's result.
        if (name.empty()) return;
        InputEvent& pushed = push(down ? InputEventType::KeyDown : InputEventType::KeyUp);
        pushed.key = std::move(name);
        pushed.fromPad = fromPad;
    };

    switch (e.type) {
        case SDL_QUIT:
            push(InputEventType::Quit);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    push(InputEventType::FocusLost);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    push(InputEventType::FocusGained);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    push(InputEventType::Minimised);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends this when a maximised window returns to normal size, so it is
                    // reported only after a minimise.
                    if (minimised_) {
                        minimised_ = false;
                        push(InputEventType::Restored);
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // Refreshed first, because the event carries the new size and later mouse
                    // events in the same pump are scaled by it.
                    UpdateSize();
                    InputEvent& ev = push(InputEventType::Resized);
                    ev.width = width_;
                    ev.height = height_;
                    break;
                }
                default:
                    break;
            }
            break;
        // A phone build goes to the background through these rather than through window focus.
        case SDL_APP_DIDENTERBACKGROUND:
            push(InputEventType::Minimised);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            push(InputEventType::Restored);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointer(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp,
                    e.button.x * pointerScaleX_, e.button.y * pointerScaleY_, kMousePointer);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer(InputEventType::PointerMove, e.motion.x * pointerScaleX_, e.motion.y * pointerScaleY_,
                    kMousePointer);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const InputEventType type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                                        : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                                 : InputEventType::PointerMove;
            // Finger positions arrive as fractions of the window, so 0.25 across a 1280 pixel
            // drawable is pixel 320 and the pointer scale plays no part. Clearing the id's top bit
            // keeps finger pointers non-negative: -1 becomes INT64_MAX.
            pointer(type, e.tfinger.x * width_, e.tfinger.y * height_,
                    static_cast<std::int64_t>(e.tfinger.fingerId) & INT64_MAX);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key gives a single KeyDown.
            if (e.key.repeat != 0) break;
            // Only presses are offered to TakeForRemap, and one that it takes does not reach the
            // game as a KeyDown.
            if (e.type == SDL_KEYDOWN && TakeForRemap(false, e.key.keysym.sym)) break;
            key(e.type == SDL_KEYDOWN, GameKeyForSdlKey(SDL_GetKeyName(e.key.keysym.sym), StoredBindings()));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // SDL's which field is a device index here, but an instance id in the removed and axis
            // events.
            OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.type == SDL_CONTROLLERBUTTONDOWN && TakeForRemap(true, e.cbutton.button)) break;
            key(e.type == SDL_CONTROLLERBUTTONDOWN,
                GameKeyForControllerButton(SDL_GameControllerGetStringForButton(
                                               static_cast<SDL_GameControllerButton>(e.cbutton.button)),
                                           StoredBindings()),
                true);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = std::find_if(controllers_.begin(), controllers_.end(),
                                   [&](const Controller& c) { return c.instanceId == e.caxis.which; });
            if (it == controllers_.end()) break;
            const int axis = e.caxis.axis;
            if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
                // Hysteresis so a trigger resting near the threshold does not chatter.
                const bool held = it->triggerHeld[t] ? e.caxis.value > 8000 : e.caxis.value > 16000;
                // A trigger presses above 16000 and releases at 8000 or below. In between it keeps
                // its state: 12000 on the way up still counts as released, 12000 on the way down
                // as held. Only a change of state sends a key event.
                if (held != it->triggerHeld[t]) {
                    it->triggerHeld[t] = held;
                    key(held, GameKeyForControllerTrigger(SDL_GameControllerGetStringForAxis(
                                  static_cast<SDL_GameControllerAxis>(axis))));
                }
                break;
            }
            const int stick = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY ? 0 : 1;
            const bool isY = axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY;
            // SDL's y grows downwards; the game's stick points up for forward.
            const float value = StickAxisValue(e.caxis.value) * (isY ? -1.0f : 1.0f);
            float& slot = it->stick[stick][isY ? 1 : 0];
            // Raw movement that maps to the same value as before sends nothing.
            if (value == slot) break;
            slot = value;
            // SDL reports one axis at a time, so the event takes both from the stored pair;
            // otherwise moving x would lose the last y.
            InputEvent& ev = push(InputEventType::Stick);
            ev.stick = stick;
            ev.x = it->stick[stick][0];
            ev.y = it->stick[stick][1];
            break;
        }
        default:
            break;
    }
}

void Window::OpenController(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (handle == nullptr) return;
    // The instance id stays with a connected device, so it shows whether this pad is open already,
    // which the device index could not.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    for (const auto& c : controllers_) {
        if (c.instanceId == id) {
            SDL_GameControllerClose(handle);  // already open; SDL counts opens
            return;
        }
    }
    controllers_.push_back(Controller{.instanceId = id, .handle = handle});
}

void Window::CloseController(std::int32_t instanceId) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    if (it == controllers_.end()) return;
    // A pad pulled out mid-move must not leave the character walking.
    for (int stick = 0; stick < 2; ++stick) {
        // A stick at rest needs no event. The others go straight into events_, so the game hears
        // of them in the pump that reports the removal.
        if (it->stick[stick][0] != 0 || it->stick[stick][1] != 0) {
            InputEvent& ev = events_.emplace_back();
            ev.type = InputEventType::Stick;
            ev.stick = stick;
        }
    }
    SDL_GameControllerClose(it->handle);
    controllers_.erase(it);
}

// The event starts zeroed, so its repeat count is 0 and it gets past the repeat filter in
// Translate.
bool Window::PushKey(const std::string& sdlKeyName, bool down) {
    const SDL_Keycode key = SDL_GetKeyFromName(sdlKeyName.c_str());
    if (key == SDLK_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
    return true;
}

// Undoes the scaling that Translate applies. Rounding to whole window units can shift the
// position: at a scale of 2, pixel 301 becomes 150.5, is sent as 151 and comes back as 302. The
// zeroed which field differs from SDL_TOUCH_MOUSEID, so the touch filter lets the event pass.
void Window::PushMouseButton(bool down, float x, float y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window_);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(x / pointerScaleX_));
    e.button.y = static_cast<Sint32>(std::lround(y / pointerScaleY_));
    SDL_PushEvent(&e);
}

void Window::PushMouseMotion(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window_);
    e.motion.x = static_cast<Sint32>(std::lround(x / pointerScaleX_));
    e.motion.y = static_cast<Sint32>(std::lround(y / pointerScaleY_));
    SDL_PushEvent(&e);
}

// Types other than PointerDown and PointerUp are sent as motion. Dividing by the drawable size
// gives the fraction SDL uses: on a 1280 wide drawable, 320 goes in as 0.25 and Translate makes it
// 320 again.
void Window::PushFinger(InputEventType type, std::int64_t finger, float x, float y) {
    SDL_Event e{};
    e.type = type == InputEventType::PointerDown ? SDL_FINGERDOWN
             : type == InputEventType::PointerUp ? SDL_FINGERUP
                                                 : SDL_FINGERMOTION;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x / static_cast<float>(width_);
    e.tfinger.y = y / static_cast<float>(height_);
    e.tfinger.pressure = 1.0f;
    SDL_PushEvent(&e);
}

// Imitates only the report: the real window is not minimised or refocused, and focused_ and
// minimised_ change when Translate handles the event. Restored is passed on only if a Minimised
// came before it. Types not listed here send nothing.
void Window::PushWindowEvent(InputEventType type) {
    SDL_Event e{};
    if (type == InputEventType::Quit) {
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
        return;
    }
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_);
    switch (type) {
        case InputEventType::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case InputEventType::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case InputEventType::Minimised:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case InputEventType::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        default:
            return;
    }
    SDL_PushEvent(&e);
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

// Leaves framebuffer 0 bound for reading, GL_BACK as its read buffer and a pack alignment of 1, so
// later GL code must not count on its earlier settings.
Image Window::ReadPixels() const {
    Image image;
    image.width = width_;
    image.height = height_;
    // Casting the first factor makes the whole product std::size_t, so a large drawable does not
    // overflow int. At 1280 by 720 it is 3,686,400 bytes.
    image.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows start at the bottom; pictures start at the top.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from both ends towards the middle. With a height of 5, rows 0 and 4 and then 1
    // and 3 change places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + y * row;
        std::uint8_t* b = image.rgba.data() + (height_ - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    // Blending can leave other alpha values in the back buffer, which would make parts of a saved
    // picture see-through.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window is opaque
    return image;
}

bool Window::SaveScreenshot(const std::filesystem::path& file) const { return WritePng(ReadPixels(), file); }

}  // namespace rh::desktop
