/*
 * Compares each frame's meshes with what it remembers of the one before and turns the differences
 * into short-lived particles. Update works out the time step, forgets everything on a new scene,
 * starts bursts for vanished markers, rider changes and trails, then moves the live particles and
 * appends them to the frame. Burst makes the particles and takes its variety from Random. The
 * order inside Update matters: remembered values are compared before they are overwritten.
 */
#include "platform/desktop/EffectDirector.h"

#include <algorithm>
#include <cmath>

namespace rh::desktop {
namespace {

constexpr float kTau = 6.2831853f;
constexpr float kTeleport = 4.0f;  // metres in one frame: a respawn, not a step

bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.05f; }

bool Contains(const std::vector<glm::vec3>& list, glm::vec3 p) {
    return std::any_of(list.begin(), list.end(), [&](glm::vec3 q) { return Near(p, q); });
}

}  // namespace

// A linear congruential step that wraps at 32 bits. Its low bits repeat soonest, so the lowest 8
// are dropped; the other 24 give 0 to 1, both ends included.
float EffectDirector::Random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>((seed_ >> 8) & 0xffffff) / 16777215.0f;
}

void EffectDirector::Burst(glm::vec3 at, int count, const Look& look, float spread) {
    for (int i = 0; i < count; ++i) {
        const float a = Random() * kTau;
        // Between half of look.up and all of it: 0.6 gives 0.3 to 0.6, which leaves 0.7 to 0.4 for
        // the outward part.
        const float up = look.up * (0.5f + 0.5f * Random());
        const glm::vec3 dir =
            glm::normalize(glm::vec3(std::cos(a) * (1.0f - up), up, std::sin(a) * (1.0f - up)) + 1e-4f);
        const glm::vec3 offset(std::cos(a) * spread * Random(), 0.0f, std::sin(a) * spread * Random());
        const float tint = 0.85f + 0.3f * Random();
        particles_.push_back(
            {at + offset, dir * look.speed * (0.5f + Random()), 0.0f, look.life * (0.7f + 0.6f * Random()),
             look.size * (0.7f + 0.6f * Random()), look.gravity,
             glm::vec4(glm::min(glm::vec3(look.color) * tint, glm::vec3(1.0f)), look.color.a)});
    }
}

void EffectDirector::Update(RenderFrame& frame, double now) {
    // The first call has no earlier time, so nothing moves. The clamp cuts a stall to 0.1 s and a
    // clock running backwards to 0.
    const float dt = last_ < 0 ? 0.0f : static_cast<float>(std::clamp(now - last_, 0.0, 0.1));
    last_ = now;
    if (frame.scene != scene_) {
        // A new screen starts clean: what vanished with the old one was not collected.
        scene_ = frame.scene;
        particles_.clear();
        rings_.clear();
        spheres_.clear();
        hadRider_ = false;
    }

    static const Look checkpoint{{1.0f, 0.85f, 0.3f, 1.0f}, 5.5f, 0.9f, 0.16f, 6.0f, 0.6f};
    static const Look sparkle{{1.0f, 0.55f, 0.75f, 1.0f}, 2.5f, 0.7f, 0.12f, -0.5f, 0.7f};
    static const Look dust{{0.78f, 0.72f, 0.64f, 0.55f}, 0.9f, 0.55f, 0.22f, -0.3f, 0.25f};
    static const Look landing{{0.8f, 0.75f, 0.68f, 0.6f}, 2.2f, 0.5f, 0.26f, 0.0f, 0.12f};
    static const Look poof{{0.95f, 0.95f, 1.0f, 0.8f}, 2.0f, 0.6f, 0.34f, -1.0f, 0.45f};
    static const Look sparks{{1.0f, 0.7f, 0.25f, 1.0f}, 4.5f, 0.35f, 0.07f, 9.0f, 0.55f};

    std::vector<glm::vec3> rings, spheres;
    const MeshDraw* rider = nullptr;
    for (const MeshDraw& m : frame.meshes) {
        const glm::vec3 at(m.model[3]);
        if (m.kind == MeshKind::Ring) rings.push_back(at);
        if (m.kind == MeshKind::Sphere) spheres.push_back(at);
        if (m.kind == MeshKind::Character && m.posed && rider == nullptr) rider = &m;
    }
    // What was there a moment ago and is gone now was collected.
    for (glm::vec3 p : rings_)
        if (!Contains(rings, p)) Burst(p, 36, checkpoint, 1.2f);
    // Markers carry no identity here, so a position within 5 cm counts as the same one.
    for (glm::vec3 p : spheres_)
        if (!Contains(spheres, p)) Burst(p, 24, sparkle, 0.3f);
    rings_ = std::move(rings);
    spheres_ = std::move(spheres);

    if (rider != nullptr) {
        const glm::vec3 centre(rider->model[3]);
        const float height = glm::length(glm::vec3(rider->model[1]));
        // The character mesh is one unit tall around its centre, so the length of the model's Y
        // column is the rider's height, and half of it downwards reaches the feet.
        const glm::vec3 feet = centre - glm::normalize(glm::vec3(rider->model[1]) + 1e-6f) * height * 0.5f;
        const RiderPoseSample& s = rider->pose;
        if (hadRider_ && glm::length(centre - riderAt_) > kTeleport) {
            Burst(centre, 26, poof, 0.4f);  // back after a fall
        } else if (hadRider_) {
            if (s.state == RiderState::Land && riderState_ != RiderState::Land)
                Burst(feet, 14, landing, 0.25f);
            // A puff at each footfall: twice a stride.
            const bool running = s.state == RiderState::Run || s.state == RiderState::Sprint;
            // The whole part of the doubled phase changes at each half: 0.48 to 0.52 goes from 0
            // to 1, and a wrap from 0.98 to 0.02 goes from 1 to 0.
            if (running && std::floor(s.phase * 2.0f) != std::floor(riderPhase_ * 2.0f))
                Burst(feet, s.state == RiderState::Sprint ? 4 : 2, dust, 0.15f);
        }
        hadRider_ = true;
        riderAt_ = centre;
        riderState_ = s.state;
        riderPhase_ = s.phase;
    }

    // A trolley's jump trail throws sparks from its head while it flies.
    for (const TrailDraw& t : frame.trails) {
        // One timer serves all trails, so spark bursts start at least 40 ms apart whatever the
        // frame rate.
        if (t.points.empty() || now < sparksDue_) continue;
        Burst(t.points.back(), 3, sparks, 0.2f);
        sparksDue_ = now + 0.04;
    }

    for (Particle& p : particles_) {
        p.age += dt;
        p.vel.y -= p.gravity * dt;
        // Drag; the inner min keeps the factor from going negative, which would turn a particle
        // round.
        p.vel *= 1.0f - std::min(1.0f, 1.6f * dt);
        p.pos += p.vel * dt;
    }
    // Expired particles go before the loop below, so k stays under 1 and alpha cannot turn
    // negative.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    for (const Particle& p : particles_) {
        const float k = p.age / p.life;
        // Dust and puffs swell as they thin; sparks and sparkles shrink.
        const float size = p.gravity <= 0.0f ? p.size * (1.0f + k) : p.size * (1.0f - 0.6f * k);
        frame.particles.push_back({p.pos, size, {glm::vec3(p.color), p.color.a * (1.0f - k)}});
    }
}

}  // namespace rh::desktop
