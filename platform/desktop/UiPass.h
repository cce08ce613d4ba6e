#pragma once
// The UI layer: shapes as signed-distance quads and texts from the text cache, batched so that only a
// change of program (box, text, glyph) or of text texture starts a new draw. Internal to the renderer.
#include <string>
#include <vector>

#include "platform/desktop/GlProgram.h"
#include "platform/desktop/RenderCounters.h"
#include "platform/desktop/TextCache.h"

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
    // Which of the three programs draws a quad: each holds only its own shading, since a software
    // renderer would otherwise run every shape's code for every pixel of the interface.
    enum Program { kBoxes = 0, kTexts = 1, kGlyphs = 2, kProgramCount };
    struct Batch {
        Program program = kBoxes;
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
    GLuint vao_ = 0, buffer_ = 0;
    TextCache texts_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
};

}  // namespace rh::desktop
