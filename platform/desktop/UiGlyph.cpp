#include "platform/desktop/UiGlyph.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace rh::desktop {
namespace {

// Checked in order, so the more specific words come first: "stickbase" is a ring before "stick" is a knob
// (and before "tick" is a check mark), "replay" comes before "play", "restart" before "star".
constexpr std::array<std::pair<std::string_view, UiGlyph>, 36> kHints{{
    {"dead", UiGlyph::HeartOutline}, {"lost", UiGlyph::HeartOutline}, {"empty", UiGlyph::HeartOutline},
    {"stickbase", UiGlyph::Ring},    {"stickbg", UiGlyph::Ring},      {"stick", UiGlyph::Circle},
    {"knob", UiGlyph::Circle},       {"panel", UiGlyph::Panel},       {"background", UiGlyph::Panel},
    {"heart", UiGlyph::Heart},       {"life", UiGlyph::Heart},        {"lives", UiGlyph::Heart},
    {"health", UiGlyph::Heart},      {"replay", UiGlyph::Replay},     {"restart", UiGlyph::Replay},
    {"retry", UiGlyph::Replay},      {"star", UiGlyph::Star},         {"pause", UiGlyph::Pause},
    {"play", UiGlyph::Play},         {"resume", UiGlyph::Play},       {"next", UiGlyph::Play},
    {"back", UiGlyph::Back},         {"arrow", UiGlyph::Back},        {"close", UiGlyph::Close},
    {"cross", UiGlyph::Close},       {"check", UiGlyph::Check},       {"tick", UiGlyph::Check},
    {"coin", UiGlyph::Coin},         {"setting", UiGlyph::Gear},      {"gear", UiGlyph::Gear},
    {"music", UiGlyph::Note},        {"sound", UiGlyph::Note},        {"home", UiGlyph::Home},
    {"menu", UiGlyph::Home},         {"lock", UiGlyph::Lock},         {"circle", UiGlyph::Circle},
}};

}  // namespace

UiGlyph GlyphForImage(std::string_view imageName) {
    std::string name;
    for (unsigned char c : imageName) {
        if (std::isalnum(c)) name += static_cast<char>(std::tolower(c));
    }
    for (const auto& [hint, glyph] : kHints) {
        if (name.find(hint) != std::string::npos) return glyph;
    }
    return UiGlyph::Panel;
}

}  // namespace rh::desktop
