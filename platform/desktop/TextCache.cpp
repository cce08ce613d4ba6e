/*
 * Turns strings into GL textures and hands out pointers to them. Get looks a text up by its key;
 * on a miss it picks a font through Font and DisplayFaceCovers, renders with SDL_ttf, uploads the
 * pixels and stores the entry. frame_ is the clock: Get stamps entries with it, and EndFrame
 * advances it and deletes the stale ones. Open has to succeed before Get, and Get, EndFrame and
 * the destructor need the GL context current.
 */
#include "platform/desktop/TextCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <vector>

namespace rh::desktop {
namespace {

// A text unseen for this many frames is dropped; a changing countdown makes a new entry each second.
constexpr std::uint64_t kKeepFrames = 120;
// A soft limit: EndFrame drops idle texts sooner above it, but Get never refuses one.
constexpr std::size_t kMaxEntries = 600;

}  // namespace

// Fonts must be closed before TTF_Quit, which runs only if Open got the library started.
TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

bool TextCache::Open(const std::string& fontFile, const std::string& fallbackFontFile, std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return false;
    }
    ttfStarted_ = true;
    fontFile_ = fontFile;
    fallbackFile_ = fallbackFontFile;
    // The probe stays in fonts_ for later use at size 24.
    if (Font(24, true) == nullptr) {
        error = "font " + fallbackFontFile + " cannot be opened: " + TTF_GetError();
        return false;
    }
    // Equal file names are also the signal that lets DisplayFaceCovers skip its check.
    if (fontFile_.empty() || Font(24, false) == nullptr) fontFile_ = fallbackFile_;
    return true;
}

bool TextCache::DisplayFaceCovers(const std::string& text, TTF_Font* font) const {
    if (fontFile_ == fallbackFile_) return true;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // The mask strips the length bits of the lead byte. For the bytes C3 A9, length is 2, the
        // lead leaves 3, and 3 << 6 | 0x29 gives E9.
        Uint32 code = length == 1 ? c : c & (0x7f >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += length;
        if (code == '\n' || code == ' ') continue;
        if (TTF_GlyphIsProvided32(font, code) == 0) return false;
    }
    return true;
}

TTF_Font* TextCache::Font(int pixelSize, bool fallback) {
    // Callers pass sizes of 6 or more, so the sign alone separates the two faces.
    const int key = fallback ? -pixelSize : pixelSize;
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // A failed open is not stored, so the next call tries again.
    TTF_Font* font = TTF_OpenFont((fallback ? fallbackFile_ : fontFile_).c_str(), pixelSize);
    if (font != nullptr) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        fonts_.emplace(key, font);
    }
    return font;
}

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, TextAlign align) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 6, 256);
    const bool multiLine = text.find('\n') != std::string::npos;
    // Alignment changes the pixels of multi-line texts only, so a single line shares one texture
    // across alignments. The two key forms cannot collide, since only the multi-line one contains
    // a line break.
    std::string key =
        std::to_string(pixelSize) + (multiLine ? "|" + std::to_string(int(align)) : "") + "|" + text;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.texture;
    }
    TTF_Font* font = Font(pixelSize, false);
    // One missing letter moves the whole text to the fallback, so faces are not mixed within a
    // text.
    if (font != nullptr && !DisplayFaceCovers(text, font)) font = Font(pixelSize, true);
    if (font == nullptr) return nullptr;
    // White glyphs; the element's colour tints them when drawn, so one texture serves every colour.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = nullptr;
    if (multiLine) {
        // The alignment is stored in the shared font, so it is set before each wrapped render.
        // Wrap width 0 breaks at line breaks only.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
        rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, 0);
    } else {
        rendered = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (rendered == nullptr) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return nullptr;

    Entry entry;
    entry.lastUsed = frame_;
    entry.texture.width = rgba->w;
    entry.texture.height = rgba->h;
    glGenTextures(1, &entry.texture.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The surface's rows may be padded, so GL is told their true length in pixels. It is reset
    // after the upload because the setting would distort later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    SDL_LockSurface(rgba);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    SDL_UnlockSurface(rgba);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(rgba);
    SampleLinearClamped();
    // unordered_map does not move its elements when it grows, so the pointer holds until EndFrame
    // drops this entry.
    return &entries_.emplace(std::move(key), entry).first->second.texture;
}

void TextCache::EndFrame() {
    ++frame_;
    // A text used in the frame just ended is 1 old after the increment, so it survives even the
    // short limit. Otherwise a text last used at frame 10 goes when frame_ reaches 131.
    const std::uint64_t keep = entries_.size() > kMaxEntries ? 1 : kKeepFrames;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > keep) {
            glDeleteTextures(1, &it->second.texture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace rh::desktop
