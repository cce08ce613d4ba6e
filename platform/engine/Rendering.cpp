/*
 * Registers the drawable components, ages their trails and particles, and gathers the scene into a
 * RenderFrame. The components change their own state in their hooks; CollectFrame then visits each
 * active object, copies what its enabled components show and chooses the camera. The engine's
 * render settings supply the sky and fog, and the user interface is collected last. Since the
 * frame holds copies, drawing it needs no access to the components.
 */
#include "platform/engine/Rendering.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/RiderPose.h"
#include "platform/engine/Ui.h"

namespace rh {

// Being a non-template overload, this is chosen over the general enum reader, so content gives a
// name instead of a number. The index is cast straight to MeshKind, so the list must keep the
// enum's order: "Cylinder" is at 2.
void ReadField(const FieldSource& s, MeshKind& out) {
    static const char* names[] = {"Box",       "Sphere",  "Cylinder", "Capsule", "Plane",
                                  "Character", "Trolley", "Arrow",    "Ring"};
    std::string name;
    if (!s.GetString(name)) s.Fail("expected a mesh name such as \"Box\"");
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) {
            out = static_cast<MeshKind>(i);
            return;
        }
    s.Fail("unknown mesh '" + name + "'");
}

// Works like the mesh reader, and this list must likewise stay in the order of Surface.
void ReadField(const FieldSource& s, Surface& out) {
    static const char* names[] = {"Plain", "Grass", "Planks", "Stone", "Metal", "Hazard"};
    std::string name;
    if (!s.GetString(name)) s.Fail("expected a surface name such as \"Grass\"");
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) {
            out = static_cast<Surface>(i);
            return;
        }
    s.Fail("unknown surface '" + name + "'");
}

// Each registrar runs at start-up, records which update hooks the class overrides and calls its
// Bind below.
RH_REGISTER(Camera);
RH_REGISTER(MeshRenderer);
RH_REGISTER(TrailRenderer);
RH_REGISTER(ParticleBurst);
RH_REGISTER(ScreenFade);

void Camera::Bind(Binder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth);
}
void MeshRenderer::Bind(Binder<MeshRenderer>& b) {
    b.Field("mesh", &MeshRenderer::mesh)
        .Field("color", &MeshRenderer::color)
        .Field("size", &MeshRenderer::size)
        .Field("offset", &MeshRenderer::offset)
        .Field("blobShadow", &MeshRenderer::blobShadow)
        .Field("surface", &MeshRenderer::surface);
}
void TrailRenderer::Bind(Binder<TrailRenderer>& b) {
    b.Field("time", &TrailRenderer::time)
        .Field("width", &TrailRenderer::width)
        .Field("color", &TrailRenderer::color);
}
void ParticleBurst::Bind(Binder<ParticleBurst>& b) {
    b.Field("count", &ParticleBurst::count)
        .Field("speed", &ParticleBurst::speed)
        .Field("lifetime", &ParticleBurst::lifetime)
        .Field("color", &ParticleBurst::color);
}
void ScreenFade::Bind(Binder<ScreenFade>& b) { b.Field("alpha", &ScreenFade::alpha); }

// The greatest depth wins, the first found wins a tie, and the result is null when no enabled
// camera is found.
Camera* Camera::main() {
    Camera* best = nullptr;
    for (Camera* c : Engine::Get().FindObjectsOfType<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

void Camera::ScreenRay(glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) const {
    const UiSystem& ui = gameObject().engine().ui();
    const float w = static_cast<float>(ui.width()), h = static_cast<float>(ui.height());
    // Maps pixels to -1..1 and flips y, because screen y grows downwards. On a 1280x720 screen
    // (640, 360) becomes (0, 0), straight ahead; x = 1280 becomes 1, which at 60 degrees gives a
    // local x of 0.577 * 1.778, about 1.03, before normalising.
    const float ndcX = 2.0f * screen.x / w - 1.0f, ndcY = 1.0f - 2.0f * screen.y / h;
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Camera space: +Z forward, +X right, +Y up.
    const glm::vec3 local = glm::normalize(glm::vec3(ndcX * t * (w / h), ndcY * t, 1.0f));
    origin = transform().position();
    direction = glm::normalize(transform().rotation() * local);
}

// Adds a point on each call, even when standing still, then drops those older than time. Appending
// keeps the oldest first, as TrailDraw expects.
void TrailRenderer::LateUpdate() {
    const double now = gameObject().engine().time().gameTime;
    points_.push_back({now, transform().position()});
    std::erase_if(points_, [&](auto& p) { return now - p.first > time; });
}

void ParticleBurst::OnEnable() {
    particles_.clear();
    auto rnd = [this] {
        // A linear congruential step; the shift skips the lowest bits, which repeat soonest. The
        // seed is not reset, so the next burst continues the sequence instead of repeating the
        // last one.
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<float>((seed_ >> 8) & 0xffff) / 65535.0f;
    };
    for (int i = 0; i < count; ++i) {
        // up runs from 0.4 to 1 and the sideways part is 1 - up, so directions range from about 34
        // degrees above the horizon to straight up.
        const float a = rnd() * 6.2831853f, up = 0.4f + rnd() * 0.6f;
        const glm::vec3 dir = glm::normalize(glm::vec3(std::cos(a) * (1 - up), up, std::sin(a) * (1 - up)));
        const glm::vec4 tint = glm::mix(color, glm::vec4(rnd(), rnd(), rnd(), 1.0f), 0.5f);
        particles_.push_back({transform().position(), dir * speed * (0.5f + rnd()), 0.0f, tint});
    }
}

void ParticleBurst::Update() {
    const float dt = Time::deltaTime();
    for (auto& p : particles_) {
        p.age += dt;
        p.vel.y -= 9.81f * dt;
        p.pos += p.vel * dt;
    }
    // Particles of one burst start at age 0 and gain the same dt, so they expire together and the
    // next burst starts from the current position.
    std::erase_if(particles_, [&](const P& p) { return p.age > lifetime; });
    if (particles_.empty()) OnEnable();  // keeps celebrating while active
}

// Opacity falls in a straight line with age, replacing the colour's own alpha: at age 1 of
// lifetime 2 it is 0.5.
void ParticleBurst::Collect(RenderFrame& frame) const {
    for (auto& p : particles_)
        frame.particles.push_back({p.pos, 0.15f, glm::vec4(glm::vec3(p.color), 1.0f - p.age / lifetime)});
}

void CollectFrame(Engine& engine, RenderFrame& frame) {
    frame.screenWidth = engine.ui().width();
    frame.screenHeight = engine.ui().height();
    frame.meshes.clear();
    frame.trails.clear();
    frame.particles.clear();
    frame.ui.clear();
    // Must start at zero, since the loop below only ever raises it.
    frame.fadeAlpha = 0.0f;
    frame.scene = engine.activeSceneName();

    const RenderSettings& rs = engine.renderSettings();
    frame.sky.rotationDegrees = rs.skybox.GetFloat("_Rotation");
    frame.sky.tint = glm::vec3(rs.skybox.GetColor("_Tint"));
    // An unset float reads as 0, so without this check a sky with no exposure would turn black.
    if (rs.skybox.HasFloat("_Exposure")) frame.sky.tint *= rs.skybox.GetFloat("_Exposure");
    frame.sky.fogColor = rs.fogColor;
    // The fraction is cut off before clamping: 2.9 gives 2, and 7 gives 3.
    frame.sky.backdrop =
        static_cast<Backdrop>(std::clamp(static_cast<int>(rs.skybox.GetFloat("_Backdrop")), 0, 3));
    // With fog off, its range is pushed far out instead of being flagged to the renderer.
    frame.sky.fogStart = rs.fog ? rs.fogStart : 1e6f;
    frame.sky.fogEnd = rs.fog ? rs.fogEnd : 2e6f;

    Camera* cam = nullptr;
    for (auto& o : engine.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) {
                // The offset is applied in the object's local space before size, so size does not
                // stretch it: an offset of 1 with size 2 still moves the mesh by 1 local unit.
                glm::mat4 model = glm::translate(o->transform.LocalToWorld(), m->offset);
                MeshDraw d{m->mesh, glm::scale(model, m->size), m->color, m->blobShadow};
                d.surface = m->surface;
                // A character without an enabled RiderPose keeps posed false and is drawn in its
                // rest pose.
                if (m->mesh == MeshKind::Character) {
                    if (auto* pose = o->GetComponent<RiderPose>(); pose && pose->enabled()) {
                        d.posed = true;
                        d.pose = pose->Sample();
                    }
                }
                frame.meshes.push_back(d);
            } else if (auto* t = dynamic_cast<TrailRenderer*>(c.get())) {
                // A single point has no length to draw.
                if (t->points().size() >= 2) {
                    TrailDraw d;
                    for (auto& p : t->points()) d.points.push_back(p.second);
                    d.width = t->width;
                    d.color = t->color;
                    frame.trails.push_back(std::move(d));
                }
            } else if (auto* p = dynamic_cast<ParticleBurst*>(c.get())) {
                p->Collect(frame);
            } else if (auto* f = dynamic_cast<ScreenFade*>(c.get())) {
                // The strongest fade wins instead of adding up: 0.3 and 0.8 give 0.8.
                frame.fadeAlpha = std::max(frame.fadeAlpha, std::clamp(f->alpha, 0.0f, 1.0f));
            } else if (auto* k = dynamic_cast<Camera*>(c.get())) {
                if (!cam || k->depth > cam->depth) cam = k;
            }
        }
    }
    // Without a camera the frame keeps its earlier camera values, so has3D must be checked before
    // using them.
    frame.has3D = cam != nullptr;
    if (cam) {
        frame.camera.position = cam->transform().position();
        frame.camera.rotation = cam->transform().rotation();
        frame.camera.fovDegrees = cam->fieldOfView;
        frame.camera.nearPlane = cam->nearClipPlane;
        frame.camera.farPlane = cam->farClipPlane;
    }
    engine.ui().Collect(frame);
}

}  // namespace rh
