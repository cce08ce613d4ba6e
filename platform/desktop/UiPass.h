#pragma once
// The UI layer: shapes as signed-distance quads and texts from the text cache, batched so that only a
// change of program (box, text, each glyph) or of text texture starts a new draw. Internal to the renderer.
#include <string>
#include <vector>

#include "platform/desktop/GlProgram.h"
#include "platform/desktop/RenderCounters.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/UiGlyph.h"

namespace rh::desktop {

class UiPass {
public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool Init(const std::string& fontFile, const std::string& fallbackFontFile, std::string& error);
    void Draw(const RenderFrame& frame, int viewportWidth, int viewportHeight, RenderCounters& counters);
    std::size_t CachedTexts() const { return texts_.Size(); }

private:
    struct Vertex {
        glm::vec2 pos, local, half, uv;
        glm::vec4 color;
        glm::vec4 params;  // corner radius, glyph, mode, blur
    };
    // Which program draws a quad: boxes, texts, then one per glyph. Each holds only its own shading,
    // since a software renderer would otherwise run every shape's code for every pixel of the interface.
    static constexpr int kBoxes = 0, kTexts = 1, kFirstGlyph = 2;
    static constexpr int kProgramCount = kFirstGlyph + kUiGlyphCount - 1;
    struct Batch {
        int program = kBoxes;
        GLuint texture = 0;  // 0: no text yet, any texture will do
        GLsizei first = 0, count = 0;
    };
    enum Mode { kShape = 0, kText = 1, kShadow = 2 };

    // One quad covering box (pixels), its shape centred at centre with half size half.
    void Quad(glm::vec4 box, glm::vec2 centre, glm::vec2 half, glm::vec4 color, glm::vec4 params,
              GLuint texture, glm::vec4 uvBox = {0, 0, 1, 1});
    void Shape(const UiDraw& e, glm::vec2 scale, float unit);
    void Text(const UiDraw& e, glm::vec2 scale, float unit);

    GlProgram programs_[kProgramCount];
    glm::ivec2 screenOf_[kProgramCount]{};  // the screen size each program was last given
    GLuint vao_ = 0, buffer_ = 0;
    TextCache texts_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
};

}  // namespace rh::desktop
