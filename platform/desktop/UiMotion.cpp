/*
 * Animates a frame's UI by comparing it with the previous one. Apply recognises panels and buttons
 * by keys, notes when they appeared, vanished or were let go, then rewrites frame.ui according to
 * the time since. Closing panels and the scene's black cover are appended at the end, so they draw
 * on top. The state carries from frame to frame, so Apply belongs once in each frame, with a clock
 * that does not run backwards.
 */
#include "platform/desktop/UiMotion.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace rh::desktop {
namespace {

int Round(float v) { return static_cast<int>(std::lround(v)); }

// Half a unit of slack keeps contents that touch the edge inside despite rounding.
bool Inside(const UiDraw& outer, const UiDraw& e) {
    return e.x >= outer.x - 0.5f && e.y >= outer.y - 0.5f && e.x + e.w <= outer.x + outer.w + 0.5f &&
           e.y + e.h <= outer.y + outer.h + 0.5f;
}

// Scales an element about a centre and fades it.
void Transform(UiDraw& e, float cx, float cy, float scale, float alpha) {
    // Offsets from the centre shrink along with the sizes, so a group scaled about one centre
    // keeps its arrangement.
    e.x = cx + (e.x - cx) * scale;
    e.y = cy + (e.y - cy) * scale;
    e.w *= scale;
    e.h *= scale;
    e.fontSize *= scale;
    e.cornerRadius *= scale;
    e.color.a *= alpha;
}

// Fast at first, then settling: t = 0.5 already gives 0.75.
float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

}  // namespace

UiMotion::Key UiMotion::KeyOf(const UiDraw& e) {
    // Four bits per channel, for components in 0..1, so tiny colour changes keep the key. Position
    // is left out: a panel that moves is still the same panel.
    const int colour = Round(e.color.r * 15) << 12 | Round(e.color.g * 15) << 8 | Round(e.color.b * 15) << 4 |
                       Round(e.color.a * 15);
    return {static_cast<int>(e.kind), e.image, Round(e.w), Round(e.h), colour};
}

// A button is known by where it is: two buttons of one look are different buttons.
UiMotion::Key UiMotion::ButtonKeyOf(const UiDraw& e) {
    // Width and height share the last field: 100 by 40 packs as 100 * 65536 + 40. Colour is left
    // out, so a button that changes colour while held is still recognised.
    return {static_cast<int>(e.kind), e.image, Round(e.x), Round(e.y), Round(e.w) << 16 | Round(e.h)};
}

bool UiMotion::IsPanel(const UiDraw& e, const RenderFrame& frame) const {
    return e.kind != UiKind::Text && e.w >= kPanelShare * frame.screenWidth &&
           e.h >= kPanelShare * frame.screenHeight;
}

std::size_t UiMotion::GroupEnd(const std::vector<UiDraw>& ui, std::size_t first) {
    // The run ends at the first element outside, so contents must directly follow their container
    // in the list.
    std::size_t end = first + 1;
    while (end < ui.size() && Inside(ui[first], ui[end])) ++end;
    return end;
}

void UiMotion::Apply(RenderFrame& frame, double now) {
    std::vector<UiDraw>& ui = frame.ui;
    // Keys and centres below come from this copy, because ui changes while the loops run.
    const std::vector<UiDraw> laidOut = ui;
    const bool newScene = frame.scene != scene_;
    if (newScene) {
        // The very first scene has no predecessor and does not fade. Clearing last_ with the rest
        // keeps the old scene's panels from closing over the new one.
        if (!scene_.empty()) sceneSince_ = now;
        scene_ = frame.scene;
        opened_.clear();
        popped_.clear();
        wasPressed_.clear();
        closing_.clear();
        last_.clear();
    }

    // Panels: those new this frame open; those gone since the last close.
    std::set<Key> present;
    for (std::size_t i = 0; i < ui.size(); ++i) {
        if (!IsPanel(ui[i], frame)) continue;
        const Key key = KeyOf(ui[i]);
        // A start far in the past counts as fully open. The same applies after a frame without any
        // UI.
        present.insert(key);
        // Those on screen when the scene came up are simply there.
        if (opened_.find(key) == opened_.end()) opened_[key] = newScene || last_.empty() ? -1e9 : now;
    }
    for (std::size_t i = 0; i < last_.size(); ++i) {
        if (!IsPanel(last_[i], frame) || present.count(KeyOf(last_[i])) > 0) continue;
        Closing c;
        c.elements.assign(last_.begin() + static_cast<std::ptrdiff_t>(i),
                          last_.begin() + static_cast<std::ptrdiff_t>(GroupEnd(last_, i)));
        // Otherwise a panel closed by a press would shrink away with its button still drawn as
        // held.
        for (UiDraw& e : c.elements) e.pressed = false;
        c.since = now;
        closing_.push_back(std::move(c));
    }
    // Forgetting absent panels lets them animate again when they return.
    for (auto it = opened_.begin(); it != opened_.end();)
        it = present.count(it->first) ? std::next(it) : opened_.erase(it);

    // Buttons: one held in the last frame and let go now pops.
    std::map<Key, bool> pressedNow;
    for (const UiDraw& e : ui) {
        if (e.kind == UiKind::Text || IsPanel(e, frame)) continue;
        const Key key = ButtonKeyOf(e);
        pressedNow[key] = e.pressed;
        auto was = wasPressed_.find(key);
        // Needs a held state in the previous frame and a released one now; a button that became
        // disabled meanwhile does not pop.
        if (was != wasPressed_.end() && was->second && !e.pressed && !e.disabled) popped_[key] = now;
    }
    wasPressed_ = std::move(pressedNow);

    for (std::size_t i = 0; i < ui.size(); ++i) {
        UiDraw& e = ui[i];
        if (IsPanel(e, frame)) {
            const double t = (now - opened_[KeyOf(laidOut[i])]) / kOpenSeconds;
            if (t >= 1.0 - 1e-6) continue;
            const float k = EaseOut(static_cast<float>(std::max(0.0, t)));
            // A panel over the whole screen (a dimmer) only fades; a window grows into place.
            const bool whole = e.w >= 0.98f * frame.screenWidth && e.h >= 0.98f * frame.screenHeight;
            // Halfway through, k is 0.75 and the scale 0.965; k is also the opacity.
            const float scale = whole ? 1.0f : 0.86f + 0.14f * k;
            const float cx = laidOut[i].x + laidOut[i].w * 0.5f, cy = laidOut[i].y + laidOut[i].h * 0.5f;
            for (std::size_t j = i, end = GroupEnd(laidOut, i); j < end; ++j)
                Transform(ui[j], cx, cy, scale, k);
        } else if (e.kind != UiKind::Text) {
            auto pop = popped_.find(ButtonKeyOf(laidOut[i]));
            if (pop == popped_.end()) continue;
            const double t = (now - pop->second) / kPopSeconds;
            if (t >= 1.0 - 1e-6) continue;
            // Half a sine wave: normal size at both ends, 1.09 times in the middle.
            const float scale = 1.0f + 0.09f * static_cast<float>(std::sin(3.14159265 * std::max(0.0, t)));
            const float cx = laidOut[i].x + laidOut[i].w * 0.5f, cy = laidOut[i].y + laidOut[i].h * 0.5f;
            for (std::size_t j = i, end = GroupEnd(laidOut, i); j < end; ++j)
                Transform(ui[j], cx, cy, scale, 1.0f);
        }
    }
    for (auto it = popped_.begin(); it != popped_.end();)
        it = now - it->second > kPopSeconds ? popped_.erase(it) : std::next(it);

    // Closing panels, drawn over the rest as they shrink away.
    std::erase_if(closing_, [&](const Closing& c) { return now - c.since >= kCloseSeconds; });
    for (const Closing& c : closing_) {
        // Runs from 0 to 1. Halfway, a window is at 0.95 of its size and a quarter of its opacity.
        const float k = static_cast<float>((now - c.since) / kCloseSeconds);
        const UiDraw& panel = c.elements.front();
        const bool whole = panel.w >= 0.98f * frame.screenWidth && panel.h >= 0.98f * frame.screenHeight;
        const float scale = whole ? 1.0f : 1.0f - 0.1f * k;
        const float cx = panel.x + panel.w * 0.5f, cy = panel.y + panel.h * 0.5f;
        // Copied by value: the stored elements stay as laid out, so scaling does not build up over
        // frames.
        for (UiDraw e : c.elements) {
            Transform(e, cx, cy, scale, (1.0f - k) * (1.0f - k));
            ui.push_back(std::move(e));
        }
    }

    // A new scene comes up out of black, over everything.
    const double fade = 1.0 - (now - sceneSince_) / kSceneFadeSeconds;
    // The cover's opacity falls evenly from 1, reaching 0.5 after 0.175 seconds.
    if (fade > 1e-3) {
        UiDraw black;
        black.kind = UiKind::Rect;
        black.w = static_cast<float>(frame.screenWidth);
        black.h = static_cast<float>(frame.screenHeight);
        black.color = {0, 0, 0, static_cast<float>(std::min(1.0, fade))};
        ui.push_back(black);
    }
    // Keeps the untouched layout, since animated sizes would give other keys in the next frame.
    last_ = laidOut;
}

}  // namespace rh::desktop
