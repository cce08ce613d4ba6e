#pragma once
// Texts rendered by SDL2_ttf into GL textures, kept while they are in use: a label that shows every frame
// is rendered once. Internal to the renderer.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/desktop/Gl.h"
#include "platform/engine/RenderFrame.h"

typedef struct _TTF_Font TTF_Font;

namespace rh::desktop {

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
};

class TextCache {
public:
    TextCache() = default;
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The display face, and the face for texts with letters it lacks. A display face that cannot be opened
    // leaves the fallback for everything; only a missing fallback is an error.
    bool Open(const std::string& fontFile, const std::string& fallbackFontFile, std::string& error);
    // Null for an empty text or when the font cannot render it. Multi-line texts break at '\n'.
    const TextTexture* Get(const std::string& text, int pixelSize, TextAlign align);
    // Frees textures that have not been asked for in a while.
    void EndFrame();
    std::size_t Size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize, bool fallback);
    // True when the display face has every letter of text.
    bool DisplayFaceCovers(const std::string& text, TTF_Font* font) const;

    struct Entry {
        TextTexture texture;
        std::uint64_t lastUsed = 0;
    };
    std::string fontFile_, fallbackFile_;
    bool ttfStarted_ = false;
    std::unordered_map<int, TTF_Font*> fonts_;  // by pixel size, the fallback's negated
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace rh::desktop
