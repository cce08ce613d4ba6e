/*
 * Measures text with SDL_ttf alone. Open starts the library and proves the font file can be read;
 * Measure then opens a font per pixel size on first use, keeps it in Fonts, and combines the lines
 * into one extent. Open has to succeed first.
 */
#include "platform/desktop/TextMeasure.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/desktop/Renderer.h"

namespace rh::desktop {

struct TextMeasure::Fonts {
    std::string file;
    bool started = false;
    std::map<int, TTF_Font*> bySize;
    // Fonts are closed while the library is still running.
    ~Fonts() {
        for (auto& [size, font] : bySize) TTF_CloseFont(font);
        if (started) TTF_Quit();
    }
};

TextMeasure::TextMeasure() : fonts_(std::make_unique<Fonts>()) {}
// Defined here because unique_ptr needs the complete Fonts to delete it.
TextMeasure::~TextMeasure() = default;

bool TextMeasure::Open(std::string& error, const std::string& fontFile) {
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    fonts_->started = true;
    fonts_->file = fontFile.empty() ? RendererSettings{}.fontFile : fontFile;
    TTF_Font* probe = TTF_OpenFont(fonts_->file.c_str(), 12);
    if (probe == nullptr) {
        error = "font " + fonts_->file + " cannot be opened: " + TTF_GetError();
        return false;
    }
    fonts_->bySize[12] = probe;
    return true;
}

TextExtent TextMeasure::Measure(const std::string& text, int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    // A reference into the map, so a newly opened font is stored by the assignment below.
    TTF_Font*& font = fonts_->bySize[pixelSize];
    if (font == nullptr) font = TTF_OpenFont(fonts_->file.c_str(), pixelSize);
    if (font == nullptr) return {};
    TextExtent out;
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int w = 0, h = 0;
        // An empty line adds height but no width. An empty text has no lines and measures 0 by 0.
        if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
        out.width = std::max(out.width, w);
        ++count;
    }
    out.height = count * TTF_FontLineSkip(font);
    return out;
}

}  // namespace rh::desktop
