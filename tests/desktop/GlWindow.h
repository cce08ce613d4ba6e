#pragma once
// A window and renderer for tests that draw: SDL's offscreen video driver gives a real GL context with no
// display (ctest sets SDL_VIDEODRIVER=offscreen), so pictures can be read back and measured.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/desktop/Renderer.h"
#include "platform/desktop/Window.h"

namespace rh::desktop::testing {

// 640x360 without vsync, so tests never wait for a display.
inline std::unique_ptr<Window> OpenTestWindow(std::string& error) {
    WindowSettings w;
    w.width = 640;
    w.height = 360;
    w.vsync = false;
    return Window::Open(w, error);
}

class GlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = OpenTestWindow(error);
        ASSERT_TRUE(window) << error;
        renderer = Renderer::Create(RendererSettings{}, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }
    // Draws the frame at the window's size and reads it back.
    Image Draw(RenderFrame frame) {
        frame.screenWidth = window->Width();
        frame.screenHeight = window->Height();
        renderer->Draw(frame, window->Width(), window->Height());
        Image image = window->ReadPixels();
        window->SwapBuffers();
        return image;
    }
    static glm::vec3 Pixel(const Image& image, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return glm::vec3(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]) / 255.0f;
    }
    static float Luma(const Image& image, int x, int y) {
        return glm::dot(Pixel(image, x, y), glm::vec3(0.3f, 0.59f, 0.11f));
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace rh::desktop::testing
