#pragma once
// A small software rasterizer for level previews: flat-shaded triangles with a depth buffer, lines and
// bitmap text over them, written out as PNG. No window, no GL: it runs wherever the tools build.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace preview {

struct Triangle {
    glm::vec3 a, b, c;
};

// The unit meshes of the game (1x1x1 about the origin) as triangles, roughly as the renderer shapes them.
const std::vector<Triangle>& UnitMesh(rh::MeshKind kind);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }

    // A vertical gradient from `top` to `bottom`.
    void Sky(glm::vec3 top, glm::vec3 bottom);
    // Screen-space triangle (x, y in pixels, z the depth: smaller is nearer), one colour.
    void Fill(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 colour);
    // A line of `thickness` pixels over everything, optionally dashed.
    void Line(glm::vec2 a, glm::vec2 b, glm::vec3 colour, float thickness, float dash = 0.0f);
    void Dot(glm::vec2 at, float radius, glm::vec3 colour);
    // Text in the stb easy font, scaled, with a shadow.
    void Print(glm::vec2 at, const std::string& text, float scale, glm::vec3 colour);

    bool WritePng(const std::string& path) const;

private:
    void Put(int x, int y, glm::vec3 c, float alpha = 1.0f);
    int w_, h_;
    std::vector<glm::vec3> rgb_;
    std::vector<float> depth_;
};

}  // namespace preview
