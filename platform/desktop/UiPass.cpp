/*
 * Draws a frame's UI as textured and shaded quads from one vertex buffer. Draw sends each visible
 * element to Shape or Text, which convert layout units to pixels and call Quad; Quad appends
 * vertices and groups them into batches by program and texture. The batches are then drawn in list
 * order with blending, so later elements cover earlier ones. Init has to succeed first, and a GL
 * context must be current throughout.
 */
#include "platform/desktop/UiPass.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/Shaders.h"
#include "platform/desktop/UiGlyph.h"

namespace rh::desktop {
namespace {

// A held button sinks and darkens; a disabled one greys out and fades. A label darkens less than its
// button, so it stays readable on it.
glm::vec4 ButtonLook(const UiDraw& e) {
    glm::vec4 c = e.color;
    // Disabled wins over pressed.
    if (e.disabled) {
        const float grey = glm::dot(glm::vec3(c), glm::vec3(0.3f, 0.59f, 0.11f));
        // Keeps a quarter of the hue, then compresses the range: white falls to 0.92 and black
        // rises to 0.12.
        c = glm::vec4(glm::mix(glm::vec3(grey), glm::vec3(c), 0.25f) * 0.8f + 0.12f, c.a * 0.7f);
    } else if (e.pressed) {
        c = glm::vec4(glm::vec3(c) * (e.kind == UiKind::Text ? 0.92f : 0.8f), c.a);
    }
    return c;
}

}  // namespace

UiPass::~UiPass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &buffer_);
}

bool UiPass::Init(const std::string& fontFile, const std::string& fallbackFontFile, std::string& error) {
    for (int i = 0; i < kProgramCount; ++i) {
        // All glyph programs share one UI_SHADER value and differ by GLYPH. That starts at 1
        // because glyph 0, the panel, is drawn by the box program.
        std::string variant = "#define UI_SHADER " + std::to_string(std::min(i, kFirstGlyph)) + "\n";
        if (i >= kFirstGlyph) variant += "#define GLYPH " + std::to_string(i - kFirstGlyph + 1) + "\n";
        if (!programs_[i].Build("ui", shaders::kUiVertex, shaders::kUiFragment, error, variant)) return false;
        programs_[i].Use();
        // Texture unit 0, the one Draw makes active.
        glUniform1i(programs_[i].Uniform("uText"), 0);
    }
    if (!texts_.Open(fontFile, fallbackFontFile, error)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const std::size_t offsets[] = {offsetof(Vertex, pos), offsetof(Vertex, local), offsetof(Vertex, half),
                                   offsetof(Vertex, uv),  offsetof(Vertex, color), offsetof(Vertex, params)};
    // Entry i of both arrays describes attribute i, so a change to Vertex has to be made in both,
    // in the same order.
    const GLint sizes[] = {2, 2, 2, 2, 4, 4};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        // This records the currently bound buffer in the vertex array, so buffer_ must be bound
        // before the loop.
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsets[i]));
    }
    glBindVertexArray(0);
    return true;
}

void UiPass::Quad(glm::vec4 box, glm::vec2 centre, glm::vec2 half, glm::vec4 color, glm::vec4 params,
                  GLuint texture, glm::vec4 uvBox) {
    // The id travels as a float; adding 0.5 rounds it back, and the clamp keeps the program index
    // in range.
    const int glyph = std::clamp(static_cast<int>(params.y + 0.5f), 0, kUiGlyphCount - 1);
    const int program = params.z == static_cast<float>(kText) ? kTexts
                        : glyph == 0                          ? kBoxes
                                                              : kFirstGlyph + glyph - 1;
    // Only the last batch may grow, which preserves the drawing order. A quad without a texture
    // fits any batch of its program, so two quads split only over different programs or two
    // different real textures.
    if (batches_.empty() || batches_.back().program != program ||
        (texture != 0 && batches_.back().texture != 0 && batches_.back().texture != texture)) {
        batches_.push_back({program, texture, static_cast<GLsizei>(vertices_.size()), 0});
    }
    // A batch begun without a texture takes on the first one that arrives.
    if (texture != 0) batches_.back().texture = texture;
    const glm::vec2 corners[4] = {{box.x, box.y}, {box.z, box.y}, {box.z, box.w}, {box.x, box.w}};
    const glm::vec2 uvs[4] = {{uvBox.x, uvBox.y}, {uvBox.z, uvBox.y}, {uvBox.z, uvBox.w}, {uvBox.x, uvBox.w}};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        // The second field is the corner's offset from the shape's centre. half describes the
        // shape itself, which can be smaller than the quad around it.
        vertices_.push_back({corners[i], corners[i] - centre, half, uvs[i], color, params});
    }
    batches_.back().count += 6;
}

void UiPass::Shape(const UiDraw& e, glm::vec2 scale, float unit) {
    const glm::vec2 size{e.w * scale.x, e.h * scale.y};
    if (size.x <= 0 || size.y <= 0) return;
    const UiGlyph glyph = e.kind == UiKind::Image ? GlyphForImage(e.image) : UiGlyph::Panel;
    glm::vec2 centre{e.x * scale.x + size.x * 0.5f, e.y * scale.y + size.y * 0.5f};
    glm::vec2 half = size * 0.5f;
    // A held shape shrinks to 95% about its centre and moves down a little.
    if (e.pressed && !e.disabled) {
        half *= 0.95f;
        centre.y += 1.5f * unit;
    }
    const float radius = e.cornerRadius * unit;
    const glm::vec4 color = ButtonLook(e);
    const float glyphId = static_cast<float>(glyph);

    // Raised things (rounded buttons, icons) cast a soft shadow, except while held down.
    const bool raised =
        (glyph != UiGlyph::Panel || radius > 0.5f) && color.a > 0.5f && !e.pressed && !e.disabled;
    if (raised) {
        const float blur = 3.0f * unit;
        const glm::vec2 c = centre + glm::vec2(0, 3.0f * unit);
        // Room for the blur to fade out: at unit 1 the blur is 3, so the quad reaches 6 pixels
        // past the shape on each side. The shape's own half size is still what gets passed on.
        const glm::vec2 grow = half + 2.0f * blur;
        Quad({c - grow, c + grow}, c, half, {0, 0, 0, 0.22f * color.a}, {radius, glyphId, kShadow, blur}, 0);
    }
    // One pixel of margin so the smoothed edge is never clipped by the quad.
    const glm::vec2 grow = half + 1.0f;
    Quad({centre - grow, centre + grow}, centre, half, color, {radius, glyphId, kShape, 0}, 0);
}

void UiPass::Text(const UiDraw& e, glm::vec2 scale, float unit) {
    int pixels = static_cast<int>(std::lround(e.fontSize * unit));
    const TextTexture* tex = texts_.Get(e.text, pixels, e.align);
    if (tex == nullptr) return;
    const float boxW = e.w * scale.x, boxH = e.h * scale.y;
    // Too long for its box: render smaller rather than spill over the button's edge.
    if (boxW > 0 && tex->width > boxW && pixels > 6) {
        pixels = std::max(6, static_cast<int>(pixels * boxW / tex->width));
        tex = texts_.Get(e.text, pixels, e.align);
        if (tex == nullptr) return;
    }
    const float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
    float x = e.x * scale.x;
    if (e.align == TextAlign::Center) x += (boxW - w) * 0.5f;
    if (e.align == TextAlign::Right) x += boxW - w;
    // Centred vertically, or starting at y when the box has no height.
    float y = e.y * scale.y + (boxH > 0 ? (boxH - h) * 0.5f : 0.0f);
    // The quad is exactly as large as the texture, so whole-pixel positions keep the glyphs sharp.
    x = std::round(x);
    y = std::round(y);
    const glm::vec4 color = ButtonLook(e);
    const glm::vec2 half{w * 0.5f, h * 0.5f};
    // Light text gets a drop shadow so it reads on a bright sky or button.
    if (glm::dot(glm::vec3(color), glm::vec3(0.3f, 0.59f, 0.11f)) > 0.6f) {
        // At least one pixel, so the shadow still shows at small scales.
        const float d = std::max(1.0f, std::round(2.0f * unit));
        // Added before the text so that it lies beneath; sharing its texture, both fit one batch.
        Quad({x, y + d, x + w, y + d + h}, {x + half.x, y + d + half.y}, half,
             {0.05f, 0.05f, 0.15f, 0.4f * color.a}, {0, 0, kText, 0}, tex->texture);
    }
    Quad({x, y, x + w, y + h}, {x + half.x, y + half.y}, half, color, {0, 0, kText, 0}, tex->texture);
}

void UiPass::Draw(const RenderFrame& frame, int viewportWidth, int viewportHeight, RenderCounters& counters) {
    vertices_.clear();
    batches_.clear();
    // At least 1 each way, so the division below is valid.
    const glm::vec2 screen{static_cast<float>(std::max(frame.screenWidth, 1)),
                           static_cast<float>(std::max(frame.screenHeight, 1))};
    const glm::vec2 scale = glm::vec2(viewportWidth, viewportHeight) / screen;
    // The smaller scale keeps radii and fonts in proportion when the viewport has another shape:
    // 1280 by 720 shown at 1920 by 1440 scales by 1.5 and 2, and unit is 1.5.
    const float unit = std::min(scale.x, scale.y);
    for (const UiDraw& e : frame.ui) {
        if (e.color.a <= 0.0f) continue;
        if (e.kind == UiKind::Text) {
            Text(e, scale, unit);
        } else {
            Shape(e, scale, unit);
        }
        ++counters.uiElements;
    }
    if (vertices_.empty()) {
        // The cache's clock must advance even when nothing is drawn, or unused texts would not
        // age.
        texts_.EndFrame();
        return;
    }

    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: drawing 0.5 over 1 gives 0.5 +
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(Vertex), vertices_.data(), GL_STREAM_DRAW);
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        const Batch& b = batches_[i];
        // Neighbouring batches can differ by texture alone, and then the program stays in place.
        if (i == 0 || batches_[i - 1].program != b.program) {
            const GlProgram& program = programs_[b.program];
            program.Use();
            // Programs keep their uniforms: the screen's size is set again only when it has changed.
            glm::ivec2& screen = screenOf_[b.program];
            if (screen != glm::ivec2(viewportWidth, viewportHeight)) {
                screen = {viewportWidth, viewportHeight};
                glUniform2f(program.Uniform("uScreen"), static_cast<float>(viewportWidth),
                            static_cast<float>(viewportHeight));
            }
        }
        if (b.texture != 0) glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++counters.drawCalls;
    }
    glBindVertexArray(0);
    // Comes after the draw calls, because EndFrame may delete textures and the batches refer to
    // them by name.
    texts_.EndFrame();
}

}  // namespace rh::desktop
