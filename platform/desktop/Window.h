#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context, its input turned into plain
// InputEvents, and screenshots. The GL context is current on the creating thread for the window's life.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/Image.h"
#include "platform/desktop/InputEvent.h"

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace rh::desktop {

struct WindowSettings {
    std::string title = "Railhop";
    int width = 1280;  // landscape, as on a phone held sideways
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    int msaaSamples = 4;          // 0 for none; falls back to none when the driver refuses
    bool msaaOnSoftware = false;  // a software renderer (Mesa's llvmpipe) gets none unless asked
};

// Mesa's software renderers, by the driver's GL_RENDERER string.
bool IsSoftwareRenderer(const std::string& glRenderer);

class Window {
public:
    // Opens the window; null with a message in error when SDL or GL cannot.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The drawable size in pixels (what the renderer fills and pointer coordinates refer to).
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool VsyncOn() const { return vsyncOn_; }
    int MsaaSamples() const { return msaaSamples_; }
    // The driver's GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)", ...).
    const std::string& RendererName() const { return rendererName_; }
    bool Focused() const { return focused_; }
    bool Minimised() const { return minimised_; }

    // Drains SDL's queue into the returned list, valid until the next call.
    const std::vector<InputEvent>& PumpEvents();
    void SwapBuffers();
    void SetSize(int width, int height);

    // Input as if the player gave it, through SDL's own queue, so it takes the same way as real input to the
    // next PumpEvents (scripts in the window, tests). Positions are drawable pixels; keys SDL's key names
    // ("Space", "W", "Left Shift"); false for a key SDL does not know.
    bool PushKey(const std::string& sdlKeyName, bool down);
    void PushMouseButton(bool down, float x, float y);
    void PushMouseMotion(float x, float y);
    void PushFinger(InputEventType type, std::int64_t finger, float x, float y);
    // FocusLost, FocusGained, Minimised, Restored or Quit (the close button), as the system reports them.
    void PushWindowEvent(InputEventType type);

    // The frame drawn so far (call before SwapBuffers).
    Image ReadPixels() const;
    bool SaveScreenshot(const std::filesystem::path& file) const;

private:
    Window() = default;
    void Translate(const SDL_Event& event);
    void UpdateSize();
    void SetTrigger(int axis, bool held);
    void OpenController(int deviceIndex);
    void CloseController(std::int32_t instanceId);

    struct Controller {
        std::int32_t instanceId = -1;
        _SDL_GameController* handle = nullptr;
        bool triggerHeld[2] = {false, false};
        float stick[2][2] = {{0, 0}, {0, 0}};
    };

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    int width_ = 0, height_ = 0;
    float pointerScaleX_ = 1, pointerScaleY_ = 1;  // window coordinates to drawable pixels
    bool vsyncOn_ = false;
    int msaaSamples_ = 0;
    std::string rendererName_;
    bool focused_ = true;
    bool minimised_ = false;
    std::vector<Controller> controllers_;
    std::vector<InputEvent> events_;
};

}  // namespace rh::desktop
