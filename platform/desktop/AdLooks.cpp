/*
 * Turns descriptions of ad banners, full-screen ads and dialogs into flat lists of UiDraw
 * elements. Box fills in the common fields, and Label and Picture start from a Box and change its
 * kind. The Append functions push backgrounds first and text or icons after them, so the order in
 * the vector is the stacking order to keep. They add to what the caller's vector already holds,
 * keep no state between calls, and add nothing when the main rectangle has no area.
 */
#include "platform/desktop/AdLooks.h"

#include <algorithm>
#include <sstream>

namespace rh::desktop {
namespace {

glm::vec4 Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

UiDraw Box(const UiRect& r, glm::vec4 color, float radius = 0) {
    UiDraw d;
    d.kind = UiKind::Rect;
    d.x = r.x, d.y = r.y, d.w = r.w, d.h = r.h;
    d.color = color;
    d.cornerRadius = radius;
    return d;
}

UiDraw Label(const UiRect& r, std::string text, float size, glm::vec4 color,
             TextAlign align = TextAlign::Center) {
    UiDraw d = Box(r, color);
    d.kind = UiKind::Text;
    d.text = std::move(text);
    d.fontSize = size;
    d.align = align;
    return d;
}

UiDraw Picture(const UiRect& r, const char* image, glm::vec4 color) {
    UiDraw d = Box(r, color);
    d.kind = UiKind::Image;
    d.image = image;
    return d;
}

UiRect Inset(const UiRect& r, float dx, float dy) { return {r.x + dx, r.y + dy, r.w - 2 * dx, r.h - 2 * dy}; }

}  // namespace

// Fills each line greedily. With maxChars 5, "aa bb cc" puts "aa bb" on one line (2 + 1 + 2 = 5
// still fits) and "cc" on the next. Reading by words folds runs of spaces, and line breaks already
// in the text, into single spaces. Lengths are counted in bytes, so an accented UTF-8 letter
// counts more than once.
std::string WrapText(const std::string& text, std::size_t maxChars) {
    std::istringstream words(text);
    std::string word, line, out;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > maxChars) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

void AppendBanner(const BannerLook& b, std::vector<UiDraw>& ui) {
    const UiRect& r = b.rect;
    if (r.w <= 0 || r.h <= 0) return;
    ui.push_back(Box(r, Hex(0xffffff), std::min(6.0f, r.h * 0.12f)));
    // The badge every test creative carries, then its label.
    // A small badge in the top left corner, whatever the banner's shape (a strip or a rectangle), and
    // the label beside it or, on a tall one, in the middle.
    const float pad = std::clamp(r.h * 0.1f, 2.0f, 6.0f);
    const float badgeH = std::min(r.h - 2 * pad, 44.0f);
    const UiRect badge{r.x + pad, r.y + pad, badgeH * 1.15f, badgeH};
    ui.push_back(Box(badge, Hex(0xffc928), 4));
    ui.push_back(Label(badge, "Ad", badge.h * 0.45f, Hex(0x17325c)));
    const float textSize = std::min(r.h * 0.36f, 28.0f);
    // A strip has no room below the badge. At height 50 the pad is 5 and the badge 40, and 50 <=
    // 51 makes it a strip; at height 250 they are 6 and 44, so the label goes below. The extra 1
    // absorbs rounding, since for low banners both sides are otherwise equal.
    const bool strip = r.h <= badgeH + 2 * pad + 1;
    const UiRect text =
        strip ? UiRect{badge.x + badge.w + pad * 1.5f, r.y, r.x + r.w - (badge.x + badge.w + pad * 2.5f), r.h}
              : UiRect{r.x + pad, r.y + badgeH + pad, r.w - 2 * pad, r.h - badgeH - 2 * pad};
    ui.push_back(Label(text, b.label, textSize, Hex(0x3a3f4a), strip ? TextAlign::Left : TextAlign::Center));
}

void AppendFullScreenAd(const FullScreenAdLook& ad, std::vector<UiDraw>& ui) {
    const UiRect& a = ad.area;
    if (a.w <= 0 || a.h <= 0) return;
    // Sizes are written for a screen 720 high and scaled by this: at 1080 the unit is 1.5, so a
    // margin of 24 becomes 36 pixels.
    const float unit = a.h / 720.0f;
    ui.push_back(Box(a, Hex(0x161b2e)));
    // A lighter card in the middle, so the creative reads as something shown rather than an empty screen.
    const UiRect card{a.x + a.w * 0.2f, a.y + a.h * 0.2f, a.w * 0.6f, a.h * 0.6f};
    ui.push_back(Box(card, Hex(0x2a3356), 28 * unit));
    ui.push_back(
        Label({card.x, card.y + card.h * 0.18f, card.w, card.h * 0.3f}, ad.title, 56 * unit, Hex(0xffffff)));
    ui.push_back(Label({card.x, card.y + card.h * 0.5f, card.w, card.h * 0.16f}, "A test creative", 28 * unit,
                       Hex(0xaab4d4)));
    const UiRect badge{a.x + 24 * unit, a.y + 24 * unit, 150 * unit, 48 * unit};
    ui.push_back(Box(badge, Hex(0xffc928), 10 * unit));
    ui.push_back(Label(badge, ad.label, 26 * unit, Hex(0x17325c)));

    const UiRect& c = ad.closeButton;
    if (c.w <= 0 || c.h <= 0) return;
    // The number shows only while the button is off. With the countdown at 0 and the button still
    // off, the cross below is drawn but marked disabled.
    if (ad.countdown > 0 && !ad.closeEnabled) {
        // Until it works, the close button's place shows the seconds left.
        ui.push_back(Box(c, Hex(0x000000, 0.55f), std::min(c.w, c.h) * 0.5f));
        ui.push_back(Label(c, std::to_string(ad.countdown), c.h * 0.5f, Hex(0xffffff)));
        return;
    }
    UiDraw back = Box(c, Hex(0xffffff, 0.92f), std::min(c.w, c.h) * 0.5f);
    back.disabled = !ad.closeEnabled;
    ui.push_back(back);
    // Taking 28% off each side leaves the cross 44% of the button: 22 pixels of 50.
    UiDraw cross = Picture(Inset(c, c.w * 0.28f, c.h * 0.28f), "Close", Hex(0x161b2e));
    cross.disabled = !ad.closeEnabled;
    ui.push_back(cross);
}

void AppendDialog(const DialogLook& d, float screenWidth, float screenHeight, std::vector<UiDraw>& ui) {
    const UiRect& p = d.panel;
    if (p.w <= 0 || p.h <= 0) return;
    const float unit = screenHeight / 720.0f;
    ui.push_back(Box({0, 0, screenWidth, screenHeight}, Hex(0x000000, 0.5f)));
    ui.push_back(Box(p, Hex(0xffffff), 24 * unit));
    const float titleSize = 34 * unit, textSize = 22 * unit;
    ui.push_back(Label({p.x, p.y + 16 * unit, p.w, 56 * unit}, d.title, titleSize, Hex(0x17325c)));
    // About half a font size per character of DejaVu Sans Bold.
    const auto perLine = static_cast<std::size_t>(std::max(8.0f, (p.w - 48 * unit) / (textSize * 0.58f)));
    // The box is 48 units narrower than the panel, the same width perLine was worked out from, so
    // change both together. On a 720 high screen a panel 560 wide gives 512 / 12.76, so 40
    // characters a line. The floor of 8 keeps a very narrow panel from casting a negative number
    // to an unsigned one.
    ui.push_back(Label({p.x + 24 * unit, p.y + 80 * unit, p.w - 48 * unit, p.h * 0.45f},
                       WrapText(d.message, perLine), textSize, Hex(0x3a3f4a)));
    // Choice rectangles are used as given, in screen pixels and not relative to the panel.
    for (const DialogChoice& c : d.choices) {
        ui.push_back(Box(c.rect, c.primary ? Hex(0x2fbf71) : Hex(0xd7dbe4), c.rect.h * 0.3f));
        ui.push_back(Label(c.rect, c.label, c.rect.h * 0.42f, c.primary ? Hex(0xffffff) : Hex(0x3a3f4a)));
    }
}

}  // namespace rh::desktop
