/*
 * Builds simple triangle meshes of unit size and paints triangles, dots, lines and text into a
 * picture in memory, which is saved as a PNG. Fill alone reads and updates the depth buffer, so
 * triangles may come in any order, while the sky and the marks simply cover what is there. A
 * caller therefore paints the sky first, then the triangles, then the marks. Lines are rows of
 * dots, and dots and text go through Put, which clips them to the picture. Colours stay floating
 * point until WritePng turns them into bytes.
 */
#include "tools/levels/Raster.h"

#include <algorithm>
#include <cmath>
#include <map>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace preview {

namespace {

constexpr float kPi = 3.14159265f;

// Splits along the diagonal from a to c, so the corners must be given in order around the edge.
void Quad(std::vector<Triangle>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

std::vector<Triangle> Box() {
    std::vector<Triangle> t;
    const float h = 0.5f;
    // 0 to 3 go round the face at -z, and 4 to 7 are the same corners at +z. The sides are 1 long,
    // so a draw's size is the size of the box.
    const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                            {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    Quad(t, p[0], p[3], p[2], p[1]);  // -z
    Quad(t, p[4], p[5], p[6], p[7]);  // +z
    Quad(t, p[0], p[4], p[7], p[3]);  // -x
    Quad(t, p[1], p[2], p[6], p[5]);  // +x
    Quad(t, p[3], p[7], p[6], p[2]);  // +y
    Quad(t, p[0], p[1], p[5], p[4]);  // -y
    return t;
}

std::vector<Triangle> Sphere() {
    std::vector<Triangle> t;
    const int rings = 8, segs = 14;
    // th runs from the top pole to the bottom one, ph around the y axis. s = segs is a full turn
    // and meets s = 0, which closes the seam.
    auto at = [](int r, int s) {
        const float th = kPi * r / rings, ph = 2 * kPi * s / segs;
        return 0.5f * glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) Quad(t, at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
    return t;
}

std::vector<Triangle> Cylinder() {
    std::vector<Triangle> t;
    const int segs = 16;
    for (int s = 0; s < segs; ++s) {
        const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
        const glm::vec3 p0(0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)),
            p1(0.5f * std::cos(a1), 0, 0.5f * std::sin(a1));
        const glm::vec3 up(0, 0.5f, 0);
        // Each segment adds its strip of the side and one slice of each cap, meeting at the cap's
        // centre.
        Quad(t, p0 - up, p1 - up, p1 + up, p0 + up);
        t.push_back({up, p1 + up, p0 + up});
        t.push_back({-up, p0 - up, p1 - up});
    }
    return t;
}

// A ring facing +z: a flat band between two radii, with a little depth.
std::vector<Triangle> Ring() {
    std::vector<Triangle> t;
    const int segs = 24;
    // The outer radius is 0.5, as for the other round meshes; the band is 0.12 wide.
    const float ro = 0.5f, ri = 0.38f, d = 0.5f;
    for (int s = 0; s < segs; ++s) {
        const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
        auto p = [](float r, float a, float z) { return glm::vec3(r * std::cos(a), r * std::sin(a), z); };
        Quad(t, p(ri, a0, -d), p(ro, a0, -d), p(ro, a1, -d), p(ri, a1, -d));
        Quad(t, p(ri, a0, d), p(ri, a1, d), p(ro, a1, d), p(ro, a0, d));
        Quad(t, p(ro, a0, -d), p(ro, a0, d), p(ro, a1, d), p(ro, a1, -d));
    }
    return t;
}

// Lies in y = 0, so the y of a draw's size does not affect it.
std::vector<Triangle> Plane() {
    std::vector<Triangle> t;
    Quad(t, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
    return t;
}

}  // namespace

const std::vector<Triangle>& UnitMesh(rh::MeshKind kind) {
    // Built once, on first use, and kept until the program ends, so the returned reference stays
    // valid. Several kinds share a simpler shape. at() throws for a kind that has no entry, so a
    // new MeshKind needs one here.
    static const std::map<rh::MeshKind, std::vector<Triangle>> meshes = [] {
        std::map<rh::MeshKind, std::vector<Triangle>> m;
        m[rh::MeshKind::Box] = m[rh::MeshKind::Trolley] = m[rh::MeshKind::Arrow] = Box();
        m[rh::MeshKind::Sphere] = Sphere();
        m[rh::MeshKind::Cylinder] = m[rh::MeshKind::Capsule] = m[rh::MeshKind::Character] = Cylinder();
        m[rh::MeshKind::Ring] = Ring();
        m[rh::MeshKind::Plane] = Plane();
        return m;
    }();
    return meshes.at(kind);
}

// Pixels are stored row by row from the top, at y * w_ + x. The starting depth is far beyond real
// scene depths, so the first triangle on a pixel wins.
Canvas::Canvas(int width, int height)
    : w_(width),
      h_(height),
      rgb_(static_cast<size_t>(width * height)),
      depth_(static_cast<size_t>(width * height), 1e30f) {}

void Canvas::Put(int x, int y, glm::vec3 c, float alpha) {
    // This check lets Dot and Print run over the edges without clipping of their own.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    glm::vec3& p = rgb_[static_cast<size_t>(y * w_ + x)];
    p = glm::mix(p, c, alpha);
}

void Canvas::Sky(glm::vec3 top, glm::vec3 bottom) {
    for (int y = 0; y < h_; ++y) {
        // Row 0 gets top and the last row bottom. The division needs a height of at least 2.
        const glm::vec3 c = glm::mix(top, bottom, static_cast<float>(y) / static_cast<float>(h_ - 1));
        for (int x = 0; x < w_; ++x) rgb_[static_cast<size_t>(y * w_ + x)] = c;
    }
}

void Canvas::Fill(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 colour) {
    // Twice the signed area, negative for one winding. Dividing the weights by it cancels the
    // sign, so both windings are filled; a value near zero is an edge-on triangle with nothing to
    // fill.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-8f) return;
    // The bounding box is cut to the picture, so a triangle wholly outside gives loops that do not
    // run.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // The weights of a, b and c at the pixel's centre; a negative one means outside. For a
            // = (0, 0), b = (4, 0), c = (0, 4), area is 16 and pixel (0, 0) gets 0.75, 0.125 and
            // 0.125.
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Plain interpolation is exact here because the projection is parallel. Smaller is
            // nearer, and at equal depth the triangle drawn first stays.
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            float& d = depth_[static_cast<size_t>(y * w_ + x)];
            if (z >= d) continue;
            d = z;
            rgb_[static_cast<size_t>(y * w_ + x)] = colour;
        }
}

void Canvas::Dot(glm::vec2 at, float radius, glm::vec3 colour) {
    for (int y = static_cast<int>(at.y - radius - 1); y <= static_cast<int>(at.y + radius + 1); ++y)
        for (int x = static_cast<int>(at.x - radius - 1); x <= static_cast<int>(at.x + radius + 1); ++x) {
            // The rim is softened: with radius 3 a pixel is solid up to distance 2.5, has alpha
            // 0.7 at 2.8 and 0.5 at 3.
            const float d = glm::distance(glm::vec2(x + 0.5f, y + 0.5f), at);
            if (d <= radius) Put(x, y, colour, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
}

void Canvas::Line(glm::vec2 a, glm::vec2 b, glm::vec3 colour, float thickness, float dash) {
    const float len = glm::distance(a, b);
    // About one dot per pixel of length. At least one step keeps a line of no length from dividing
    // by zero; it is drawn as a dot.
    const int n = std::max(1, static_cast<int>(len));
    for (int i = 0; i <= n; ++i) {
        const float along = len * i / n;
        // With dash 6, lengths 0 to 6 are drawn, those up to 12 skipped, and so on. The pattern
        // starts afresh with each call.
        if (dash > 0 && std::fmod(along, 2 * dash) > dash) continue;
        Dot(glm::mix(a, b, static_cast<float>(i) / n), thickness * 0.5f, colour);
    }
}

void Canvas::Print(glm::vec2 at, const std::string& text, float scale, glm::vec3 colour) {
    // Shared by all calls, so Print must not run on two threads at once. It holds 3125 quads of 64
    // bytes, and text beyond that is cut off.
    static char buffer[200000];
    // stb_easy_font_print takes a pointer to writable characters, hence the copy.
    std::string copy = text;
    const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer, sizeof(buffer));
    auto draw = [&](glm::vec2 offset, glm::vec3 c) {
        for (int q = 0; q < quads; ++q) {
            // Four vertices a quad, each x, y, z and a colour: 16 bytes.
            const float* v = reinterpret_cast<const float*>(buffer + q * 64);
            // A vertex is four floats long, so v[8] and v[9] are the third vertex, the corner
            // opposite the first.
            const float qx0 = v[0], qy0 = v[1], qx1 = v[8], qy1 = v[9];
            for (int y = static_cast<int>(qy0 * scale); y < static_cast<int>(qy1 * scale); ++y)
                for (int x = static_cast<int>(qx0 * scale); x < static_cast<int>(qx1 * scale); ++x)
                    Put(static_cast<int>(at.x + offset.x) + x, static_cast<int>(at.y + offset.y) + y, c);
        }
    };
    // A dark copy, shifted by 0.6 of the scale, goes first as a shadow and keeps the text readable
    // on a bright sky.
    draw({scale * 0.6f, scale * 0.6f}, glm::vec3(0.05f));
    draw({0, 0}, colour);
}

bool Canvas::WritePng(const std::string& path) const {
    std::vector<unsigned char> bytes(static_cast<size_t>(w_ * h_ * 3));
    // Clamping comes before the conversion, since a tint or exposure can push a colour past 1.
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    for (size_t i = 0; i < rgb_.size(); ++i)
        for (int k = 0; k < 3; ++k)
            bytes[i * 3 + static_cast<size_t>(k)] =
                static_cast<unsigned char>(std::clamp(rgb_[i][k], 0.0f, 1.0f) * 255.0f + 0.5f);
    // Rows are packed without padding, so the stride is w_ * 3 bytes. stb returns 0 when the file
    // cannot be written.
    return stbi_write_png(path.c_str(), w_, h_, 3, bytes.data(), w_ * 3) != 0;
}

}  // namespace preview
