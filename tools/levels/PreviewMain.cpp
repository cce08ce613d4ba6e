// level_preview: draws a level from above at an angle, as it is built into the game, to a PNG: the
// ground, platforms, trolley and decoration in the level's colours under its sky, with the route, the
// start, the jumps and the fall zones drawn over it for designers.
//   level_preview [--size W H] [--no-route] LEVEL.json OUT.png
//   level_preview [--size W H] --all LEVELS_DIR OUT_DIR      (OUT_DIR/<name>.png for each level)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "levels/LevelBuilder.h"
#include "levels/LevelGeometry.h"
#include "levels/LevelPlan.h"
#include "platform/engine/RenderFrame.h"
#include "platform/engine/Transform.h"
#include "tools/levels/Raster.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Options {
    int width = 1280, height = 720;
    bool route = true;
};

// A value that is missing, no array or shorter than three gives the default, and further elements
// are ignored. Callers pass json(), which is null, for an absent field.
glm::vec3 Vec3(const json& v, glm::vec3 def) {
    if (!v.is_array() || v.size() < 3) return def;
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// A name that matches no kind is drawn as a box, so the object still shows in the picture.
rh::MeshKind MeshOf(const std::string& name) {
    for (int k = 0; k < levels::kMeshKinds; ++k)
        if (name == levels::MeshName(static_cast<rh::MeshKind>(k))) return static_cast<rh::MeshKind>(k);
    return rh::MeshKind::Box;
}

// The meshes of the built level, placed as the scene would place them; the screen layer is left out.
void Collect(const json& o, const glm::mat4& parent, bool root, std::vector<rh::MeshDraw>& out) {
    // Walks the object tree depth first, passing each object's world matrix to its children. An
    // inactive object, or one with a Canvas, drops its whole subtree; the root is taken even when
    // inactive.
    if (!root && !o.value("active", true)) return;
    const json comps = o.value("components", json::array());
    for (const json& c : comps)
        if (c.value("type", "") == "Canvas") return;
    // Each glm call multiplies on the right, so a point is scaled first, then rotated, then moved.
    // With scale 2 and position (5, 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), Vec3(o.value("position", json()), glm::vec3(0.0f)));
    local *= glm::mat4_cast(rh::QuatFromEuler(Vec3(o.value("rotation", json()), glm::vec3(0.0f))));
    local = glm::scale(local, Vec3(o.value("scale", json()), glm::vec3(1.0f)));
    const glm::mat4 world = parent * local;
    for (const json& c : comps) {
        if (c.value("type", "") != "MeshRenderer") continue;
        const json f = c.value("fields", json::object());
        rh::MeshDraw d;
        d.kind = MeshOf(f.value("mesh", "Box"));
        const json col = f.value("color", json::array({1, 1, 1, 1}));
        // The file's alpha is ignored: meshes are drawn opaque. Without a usable colour the
        // default of MeshDraw stays.
        if (col.is_array() && col.size() >= 3)
            d.color = glm::vec4(col[0].get<float>(), col[1].get<float>(), col[2].get<float>(), 1.0f);
        // Offset and size shape this mesh only; the children below get world, without them.
        d.model = glm::scale(glm::translate(world, Vec3(f.value("offset", json()), glm::vec3(0.0f))),
                             Vec3(f.value("size", json()), glm::vec3(1.0f)));
        out.push_back(d);
    }
    for (const json& child : o.value("children", json::array())) Collect(child, world, false, out);
}

// A parallel projection: size on screen does not depend on distance. Project returns pixels in x
// and y and the depth along forward in z, larger meaning farther, as Canvas::Fill expects. Screen
// rows grow downwards, so up is subtracted: with scale 10 and centre (640, 388), a point 2 right
// and 1 up lands on (660, 378).
struct View {
    glm::vec3 centre, forward, right, up;
    float scale;
    glm::vec2 screenCentre;
    glm::vec3 Project(glm::vec3 p) const {
        const glm::vec3 d = p - centre;
        return {screenCentre.x + glm::dot(d, right) * scale, screenCentre.y - glm::dot(d, up) * scale,
                glm::dot(d, forward)};
    }
};

// Builds the level, frames it, then paints in layers: sky, meshes, route marks, title. The order
// matters, because only the meshes are depth tested.
bool Render(const levels::LevelPlan& level, const std::string& out, const Options& opt) {
    const glm::vec3 origin(0.0f);
    const json entries = json::parse(levels::BuildLevelEntries(level, origin));
    std::vector<rh::MeshDraw> meshes;
    Collect(entries[0], glm::mat4(1.0f), true, meshes);

    // From the left side, above and a little behind, so the level runs left to right.
    View v;
    v.forward = glm::normalize(glm::vec3(1.0f, -1.15f, 0.45f));
    // The cross product points along (-0.45, 0, 1), so the level's +z runs to the right on screen.
    v.right = glm::normalize(glm::cross(v.forward, glm::vec3(0, 1, 0)));
    v.up = glm::cross(v.right, v.forward);
    // Starts inside out, so the first vertex sets both ends. With no meshes it would stay so,
    // hence the reset to zero below.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& m : meshes)
        for (const auto& t : preview::UnitMesh(m.kind))
            for (const glm::vec3& p : {t.a, t.b, t.c}) {
                const glm::vec3 w = glm::vec3(m.model * glm::vec4(p, 1.0f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
    if (meshes.empty()) lo = hi = glm::vec3(0.0f);
    v.centre = (lo + hi) * 0.5f;
    // Fit the projected corners of the bounds, with a margin and room for the title.
    float extentX = 1e-3f, extentY = 1e-3f;
    // The three bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z. The extents are half
    // sizes about the centre, and their small starting value keeps the division below from being
    // by zero.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        extentX = std::max(extentX, std::abs(glm::dot(c - v.centre, v.right)));
        extentY = std::max(extentY, std::abs(glm::dot(c - v.centre, v.up)));
    }
    // The tighter direction decides. At 1280 by 720 the level may reach 588.8 pixels to either
    // side and 288 up or down from the centre.
    v.scale = std::min(opt.width * 0.46f / extentX, opt.height * 0.40f / extentY);
    // Slightly below the middle: at height 720 the centre is at 388.8, so the level's top is no
    // higher than 100.8, under the start of both title lines.
    v.screenCentre = {opt.width * 0.5f, opt.height * 0.54f};

    preview::Canvas canvas(opt.width, opt.height);
    const rh::SkyView sky;
    const glm::vec3 tint = glm::vec3(level.look.skyTint) * level.look.exposure;
    canvas.Sky(sky.top * tint, sky.horizon * tint);
    const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, -1.0f, 0.3f));
    for (const auto& m : meshes)
        for (const auto& t : preview::UnitMesh(m.kind)) {
            const glm::vec3 a = glm::vec3(m.model * glm::vec4(t.a, 1.0f)),
                            b = glm::vec3(m.model * glm::vec4(t.b, 1.0f)),
                            c = glm::vec3(m.model * glm::vec4(t.c, 1.0f));
            // Taken from the transformed corners, so it holds under uneven scaling too. A triangle
            // without area has no direction to normalize and is skipped.
            const glm::vec3 n = glm::cross(b - a, c - a);
            if (glm::length(n) < 1e-9f) continue;
            // Brightness runs from 0.42, edge on to the light, to 1. The absolute value makes both
            // sides of a triangle equally bright, so its winding does not matter.
            const float lit = 0.42f + 0.58f * std::abs(glm::dot(glm::normalize(n), light));
            canvas.Fill(v.Project(a), v.Project(b), v.Project(c), glm::vec3(m.color) * lit);
        }

    // Lines and dots ignore depth, so the route stays visible where the level would hide it.
    if (opt.route) {
        auto flat = [&](glm::vec3 p) { return glm::vec2(v.Project(p)); };
        // Fall zones: the outline of their tops, dashed.
        for (const auto& f : level.fallZones) {
            const float y = f.at.y + f.size.y * 0.5f;
            // The corners go round the rectangle, so joining each to the next, modulo 4, closes
            // the outline.
            const glm::vec3 c[4] = {{f.at.x - f.size.x / 2, y, f.at.z - f.size.z / 2},
                                    {f.at.x + f.size.x / 2, y, f.at.z - f.size.z / 2},
                                    {f.at.x + f.size.x / 2, y, f.at.z + f.size.z / 2},
                                    {f.at.x - f.size.x / 2, y, f.at.z + f.size.z / 2}};
            for (int i = 0; i < 4; ++i)
                canvas.Line(flat(c[i]), flat(c[(i + 1) % 4]), {0.85f, 0.2f, 0.2f}, 2.0f, 6.0f);
        }
        const auto line = levels::RouteLine(level);
        // Raises the marks a little above the points they stand for.
        const glm::vec3 lift(0.0f, 0.15f, 0.0f);
        // Starting at 1 also covers a route with no points or just one. A segment is dashed when
        // the point it ends at is marked as riding.
        for (size_t i = 1; i < line.size(); ++i)
            canvas.Line(flat(line[i - 1].at + lift), flat(line[i].at + lift), {1.0f, 0.86f, 0.2f}, 3.0f,
                        line[i].riding ? 5.0f : 0.0f);
        // A track gap is marked on the track point where the gap begins. Another fall is marked at
        // the last route point whose step is lower than its own: with steps 0, 1, 2, 3 and a fall
        // at step 3, that is the point of step 2. If there is none, the mark goes to the start.
        for (const auto& f : levels::FallPoints(level)) {
            if (f.kind == levels::FallPoint::TrackGap) {
                const auto& g = level.trolley.gaps[static_cast<size_t>(f.gap)];
                canvas.Dot(flat(level.trolley.track[static_cast<size_t>(g.from)] + lift), 6.0f,
                           {1.0f, 0.45f, 0.1f});
                continue;
            }
            glm::vec3 at = level.startAt;
            for (const auto& p : line)
                if (p.step < f.step) at = p.at;
            canvas.Dot(flat(at + lift), 6.0f, {1.0f, 0.45f, 0.1f});
        }
        canvas.Dot(flat(level.startAt + lift), 8.0f, {0.2f, 0.9f, 0.35f});
    }
    const std::string title = "Level " + std::to_string(level.index) + ": " + level.title;
    canvas.Print({24, 20}, title, 4.0f, glm::vec3(1.0f));
    canvas.Print({26, 78},
                 std::string(levels::KindName(level.kind)) + ", " + std::to_string(level.checkpoints.size()) +
                     " checkpoints",
                 2.5f, glm::vec3(0.95f));
    return canvas.WritePng(out);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: level_preview [--size W H] [--no-route] LEVEL.json OUT.png\n"
                 "       level_preview [--size W H] [--no-route] --all LEVELS_DIR OUT_DIR\n");
    return 2;
}

// LoadLevel takes the folder and the name without extension, so the path is split here. Paths
// written go to stdout and problems to stderr, which keeps the list usable by scripts.
bool One(const fs::path& file, const fs::path& out, const Options& opt) {
    const levels::LoadedLevel l = levels::LoadLevel(file.parent_path(), file.stem().string());
    if (!l.ok) {
        std::fprintf(stderr, "%s\n", l.error.c_str());
        return false;
    }
    if (!Render(l.plan, out.string(), opt)) {
        std::fprintf(stderr, "%s: cannot be written\n", out.string().c_str());
        return false;
    }
    std::printf("%s\n", out.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    bool all = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 2 < argc) {
            opt.width = std::atoi(argv[++i]);
            opt.height = std::atoi(argv[++i]);
            // std::atoi gives 0 for text that is no number, so the lower bound rejects that too.
            // The upper bound keeps the byte count in Canvas::WritePng within an int: 8192 * 8192
            // * 3 is 201326592.
            if (opt.width < 64 || opt.height < 64 || opt.width > 8192 || opt.height > 8192) return Usage();
        } else if (a == "--no-route")
            opt.route = false;
        else if (a == "--all")
            all = true;
        else
            paths.push_back(a);
    }
    if (paths.size() != 2) return Usage();
    if (!all) return One(paths[0], paths[1], opt) ? 0 : 1;
    std::error_code ec;
    // The error is not looked at here: if the folder cannot be made, writing the pictures into it
    // fails and is reported for each.
    fs::create_directories(paths[1], ec);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(paths[0]))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // A directory is listed in no fixed order; sorting makes the output the same on each run.
    std::sort(files.begin(), files.end());
    // A folder without levels counts as a failure.
    bool ok = !files.empty();
    // One stands left of &&, so the remaining levels are still drawn after one fails.
    for (const auto& f : files) ok = One(f, fs::path(paths[1]) / (f.stem().string() + ".png"), opt) && ok;
    return ok ? 0 : 1;
}
