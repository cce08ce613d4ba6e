/*
 * Replaces the posed riders and the trolleys in a frame's mesh list with simple shapes; other
 * meshes pass through unchanged. For a rider, the animation state and its time or run phase give a
 * set of joint angles, mixed with the previous state's angles while a change is blending. Those
 * angles are then walked outwards from the hips and the neck to find the ends of each limb, and a
 * stretched capsule or a ball is placed there. Nothing is kept between calls: the same input gives
 * the same shapes, and even the trolley's wheels take their angle from its position.
 */
#include "platform/desktop/RiderRig.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace rh::desktop {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTau = 2.0f * kPi;

const glm::vec4 kSkin{1.0f, 0.80f, 0.64f, 1};
const glm::vec4 kJeans{0.20f, 0.28f, 0.52f, 1};
const glm::vec4 kShoes{0.16f, 0.14f, 0.16f, 1};
const glm::vec4 kHair{0.30f, 0.19f, 0.11f, 1};
const glm::vec4 kEyes{0.08f, 0.08f, 0.12f, 1};

// Proportions of the unit figure.
constexpr float kHipY = -0.02f, kHipX = 0.075f;
constexpr float kThigh = 0.23f, kShin = 0.22f, kAnkleToSole = 0.04f;
constexpr float kTorso = 0.27f, kShoulderX = 0.14f;
constexpr float kUpperArm = 0.16f, kForearm = 0.15f;

float Rad(float degrees) { return degrees * kPi / 180.0f; }

// A limb hanging down, swung forward by pitch degrees and out sideways by roll degrees.
glm::vec3 Limb(float pitch, float roll, float side) {
    // The result has length 1, so callers scale it by a bone's length. Pitch 0 and roll 0 give (0,
    // -1, 0) and pitch 90 gives (0, 0, 1); side is -1 or 1 and mirrors the roll.
    const float p = Rad(pitch), r = Rad(roll) * side;
    return {std::sin(r) * std::cos(p), -std::cos(r) * std::cos(p), std::sin(p)};
}

// The placement of a unit mesh stretched from a to b with the given thickness.
glm::mat4 Between(glm::vec3 a, glm::vec3 b, float width, float depth, float overlap) {
    glm::vec3 y = b - a;
    const float length = glm::length(y);
    y = length > 1e-5f ? y / length : glm::vec3(0, 1, 0);
    // The reference must not run parallel to the limb, or the cross product is zero and
    // normalising it gives NaN; limbs nearly along z use x instead.
    const glm::vec3 ref = std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(y, ref));
    const glm::vec3 z = glm::cross(x, y);
    glm::mat4 m(1);
    m[0] = glm::vec4(x * width, 0);
    // The centre stays at the midpoint, so the overlap reaches half its amount past each end and
    // covers the gap at a bent joint.
    m[1] = glm::vec4(y * (length + overlap), 0);
    m[2] = glm::vec4(z * depth, 0);
    m[3] = glm::vec4((a + b) * 0.5f, 1);
    return m;
}

glm::mat4 Ball(glm::vec3 centre, glm::vec3 size) {
    return glm::scale(glm::translate(glm::mat4(1), centre), size);
}

float Wave(float cycles) { return std::sin(cycles * kTau); }

RiderJoints Run(float phase, float speed, bool sprint) {
    RiderJoints j;
    const float s = Wave(phase);
    // The stride grows with speed from 0.55 up to 1.0, reached at speed 5 (0.55 + 5 * 0.09); a
    // sprint uses 1.35 whatever the speed.
    const float amp = sprint ? 1.35f : std::clamp(0.55f + speed * 0.09f, 0.55f, 1.0f);
    for (int i = 0; i < 2; ++i) {
        const float sw = i == 0 ? s : -s;
        // The knee folds during half of the cycle only. For leg 0 that is phase 0.35 to 0.85, with
        // the peak at 0.6, where a full stride gives 12 + 70 = 82 degrees; leg 1 is half a cycle
        // apart.
        const float lift = std::max(0.0f, -Wave(phase + (i == 0 ? 0.0f : 0.5f) + 0.15f));
        j.hip[i] = 34.0f * amp * sw;
        j.knee[i] = 12.0f + 70.0f * amp * lift;
        j.shoulder[i] = -38.0f * amp * sw;
        j.shoulderOut[i] = 10.0f;
        j.elbow[i] = sprint ? 95.0f : 80.0f;
    }
    j.lean = sprint ? 18.0f : 9.0f;
    j.twist = 7.0f * amp * s;
    j.headPitch = -j.lean * 0.6f;
    return j;
}

}  // namespace

// Phase and speed matter only to Run and Sprint, which ignore t; the other states depend on t
// alone. Fields that a case does not set keep the defaults of RiderJoints.
RiderJoints JointsFor(RiderState state, float t, float phase, float speed) {
    RiderJoints j;
    switch (state) {
        case RiderState::Idle: {
            const float b = Wave(t * 0.28f);
            j.breath = 0.5f + 0.5f * b;
            j.shoulderOut[0] = j.shoulderOut[1] = 9.0f + 2.0f * b;
            j.elbow[0] = j.elbow[1] = 14.0f;
            j.headPitch = 2.0f * Wave(t * 0.14f);
            j.knee[0] = j.knee[1] = 4.0f;
            j.hip[0] = j.hip[1] = 2.0f;
            break;
        }
        case RiderState::Run:
            return Run(phase, speed, false);
        case RiderState::Sprint:
            return Run(phase, speed, true);
        case RiderState::TakeOff: {
            // Legs pushing off straight, arms thrown up.
            const float k = std::clamp(t / 0.2f, 0.0f, 1.0f);
            j.hip[0] = 25.0f * k;
            j.hip[1] = -15.0f;
            j.knee[0] = 50.0f * k;
            j.knee[1] = 10.0f;
            j.shoulder[0] = j.shoulder[1] = 40.0f + 100.0f * k;
            j.shoulderOut[0] = j.shoulderOut[1] = 20.0f;
            j.elbow[0] = j.elbow[1] = 20.0f;
            j.lean = 6.0f;
            // Stops AppendRider from pulling the lower foot to the ground line, so the body keeps
            // its height while the legs tuck.
            j.grounded = 0.0f;
            break;
        }
        case RiderState::Air: {
            const float w = 3.0f * Wave(t * 1.2f);
            j.hip[0] = 45.0f + w;
            j.knee[0] = 70.0f;
            j.hip[1] = -18.0f - w;
            j.knee[1] = 40.0f;
            j.shoulder[0] = 70.0f;
            j.shoulder[1] = 110.0f;
            j.shoulderOut[0] = j.shoulderOut[1] = 45.0f;
            j.elbow[0] = j.elbow[1] = 25.0f;
            j.lean = 4.0f;
            j.grounded = 0.0f;
            break;
        }
        case RiderState::Land: {
            // Squashed on impact, springing back up.
            const float k = std::clamp(t / 0.22f, 0.0f, 1.0f);
            const float give = 1.0f - k;
            j.hip[0] = j.hip[1] = 45.0f * give;
            j.knee[0] = j.knee[1] = 85.0f * give;
            j.shoulder[0] = j.shoulder[1] = 35.0f * give;
            j.shoulderOut[0] = j.shoulderOut[1] = 25.0f;
            j.elbow[0] = j.elbow[1] = 30.0f;
            j.lean = 16.0f * give;
            // The square makes the squash fade faster than the bend: at t 0.11 give is 0.5, so the
            // knees still hold 42.5 of 85 degrees while the squash is down to 0.04 of 0.16.
            j.squash = 0.16f * give * give;
            break;
        }
        case RiderState::Fall: {
            // Flailing: arms wheel overhead, legs kick.
            const float f = t * 2.4f;
            j.shoulder[0] = 150.0f + 25.0f * Wave(f);
            j.shoulder[1] = 150.0f - 25.0f * Wave(f);
            j.shoulderOut[0] = j.shoulderOut[1] = 35.0f;
            j.elbow[0] = j.elbow[1] = 20.0f;
            j.hip[0] = 30.0f * Wave(f * 1.3f);
            j.hip[1] = -30.0f * Wave(f * 1.3f);
            j.knee[0] = j.knee[1] = 35.0f;
            j.lean = -12.0f;
            j.headPitch = -15.0f;
            j.grounded = 0.0f;
            break;
        }
        case RiderState::Ride: {
            // Crouched in the cart, hands forward on its rim, swaying with the track.
            const float sway = Wave(t * 0.7f);
            j.hip[0] = j.hip[1] = 75.0f;
            j.knee[0] = j.knee[1] = 100.0f;
            j.shoulder[0] = j.shoulder[1] = 55.0f;
            j.shoulderOut[0] = j.shoulderOut[1] = 14.0f;
            j.elbow[0] = j.elbow[1] = 25.0f;
            j.lean = 22.0f + 2.0f * sway;
            j.twist = 3.0f * sway;
            j.headPitch = -14.0f;
            break;
        }
        case RiderState::Victory: {
            // A little dance: hopping from foot to foot, arms up and waving, turning to and fro.
            const float beat = t * 2.0f;
            // One sine drives both feet: its positive half lifts leg 0, its negative half leg 1,
            // and its absolute value raises the body once for each.
            const float hop = std::abs(Wave(beat * 0.5f));
            for (int i = 0; i < 2; ++i) {
                const float sw = i == 0 ? 1.0f : -1.0f;
                j.shoulder[i] = 160.0f + 12.0f * sw * Wave(beat);
                j.shoulderOut[i] = 28.0f + 14.0f * Wave(beat + (i == 0 ? 0.0f : 0.5f));
                j.elbow[i] = 18.0f;
                j.hip[i] = 18.0f * std::max(0.0f, sw * Wave(beat * 0.5f));
                j.knee[i] = 35.0f * std::max(0.0f, sw * Wave(beat * 0.5f));
            }
            j.lift = 0.05f * hop;
            j.spin = 25.0f * Wave(beat * 0.25f);
            j.headPitch = -8.0f;
            break;
        }
    }
    return j;
}

// A weight of 0 gives a and 1 gives b. A joint left out here would jump to its default during a
// blend, so a new field of RiderJoints has to be mixed too.
RiderJoints MixJoints(const RiderJoints& a, const RiderJoints& b, float w) {
    w = std::clamp(w, 0.0f, 1.0f);
    auto m = [w](float x, float y) { return x + (y - x) * w; };
    RiderJoints r;
    for (int i = 0; i < 2; ++i) {
        r.hip[i] = m(a.hip[i], b.hip[i]);
        r.knee[i] = m(a.knee[i], b.knee[i]);
        r.shoulder[i] = m(a.shoulder[i], b.shoulder[i]);
        r.shoulderOut[i] = m(a.shoulderOut[i], b.shoulderOut[i]);
        r.elbow[i] = m(a.elbow[i], b.elbow[i]);
    }
    r.lean = m(a.lean, b.lean);
    r.twist = m(a.twist, b.twist);
    r.headPitch = m(a.headPitch, b.headPitch);
    r.spin = m(a.spin, b.spin);
    r.lift = m(a.lift, b.lift);
    r.squash = m(a.squash, b.squash);
    r.breath = m(a.breath, b.breath);
    r.grounded = m(a.grounded, b.grounded);
    return r;
}

RiderJoints JointsOf(const RiderPoseSample& s) {
    const RiderJoints now = JointsFor(s.state, s.stateTime, s.phase, s.speed);
    if (s.blend >= 1.0f) return now;
    // Both poses use the same phase, so a change between Run and Sprint keeps the legs in step.
    const RiderJoints before = JointsFor(s.previous, s.previousTime, s.phase, s.speed);
    const float w = s.blend * s.blend * (3.0f - 2.0f * s.blend);  // eases in and out of the change
    return MixJoints(before, now, w);
}

// The rider must not be an element of out: a push_back can move the storage it refers to, and its
// colour is read again for each part.
void AppendRider(const MeshDraw& rider, std::vector<MeshDraw>& out) {
    const RiderJoints j = JointsOf(rider.pose);
    const glm::vec4 shirt = rider.color;

    // Legs from the hips, in the figure's space before the body is lifted onto the ground line.
    glm::vec3 hipAt[2], kneeAt[2], ankleAt[2];
    float lowest = 1.0f;
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        hipAt[i] = {side * kHipX, kHipY, 0};
        kneeAt[i] = hipAt[i] + Limb(j.hip[i], 3.0f, side) * kThigh;
        // The knee's bend is taken off the hip's pitch, so the shin folds back: in the cart 75 -
        // 100 gives -25.
        ankleAt[i] = kneeAt[i] + Limb(j.hip[i] - j.knee[i], 1.0f, side) * kShin;
        lowest = std::min(lowest, ankleAt[i].y - kAnkleToSole);
    }
    // Planted feet: the lower foot stands on the ground line, so bent knees crouch the body down.
    const float rest = kHipY - kThigh - kShin - kAnkleToSole;  // where a standing sole is
    // Blends two offsets by grounded. At 0 the body gets a constant -0.5 + 0.51 = 0.01; at 1 it
    // moves until the lower sole is at -0.5. At the start of a landing (hips 45, knees 85) lowest
    // is about -0.39, so the body sinks by about 0.11.
    const float drop = (-0.5f - lowest) * j.grounded + (-0.5f - rest) * (1.0f - j.grounded);
    const glm::vec3 body(0, drop + j.lift, 0);

    // The upper body leans and twists about the hips.
    const glm::mat4 upper =
        glm::rotate(glm::rotate(glm::mat4(1), Rad(j.twist), {0, 1, 0}), Rad(-j.lean), {1, 0, 0});
    // The rotation is about the origin, so this takes offsets, not positions; the caller adds the
    // joint they start from.
    auto up = [&](glm::vec3 p) { return glm::vec3(upper * glm::vec4(p, 1)); };
    const glm::vec3 pelvis(0, kHipY + 0.02f, 0);
    const glm::vec3 neck = pelvis + up({0, kTorso, 0});

    // Whole-figure placement: the dance's turn, the landing's squash about the soles, then the model.
    const float s = j.squash;
    const glm::mat4 squash = glm::translate(glm::mat4(1), {0, -0.5f, 0}) *
                             glm::scale(glm::mat4(1), {1 + s * 0.5f, 1 - s, 1 + s * 0.5f}) *
                             glm::translate(glm::mat4(1), {0, 0.5f, 0});
    // Applied right to left: the lift onto the ground line, the spin, the squash, then the model.
    // The squash has to come after the lift, since it holds y = -0.5 still and the soles are there
    // only once the body is placed.
    const glm::mat4 place = rider.model * squash * glm::rotate(glm::mat4(1), Rad(j.spin), {0, 1, 0}) *
                            glm::translate(glm::mat4(1), body);
    auto add = [&](MeshKind kind, const glm::mat4& m, glm::vec4 colour) {
        out.push_back({kind, place * m, {glm::vec3(colour), rider.color.a}, false, false, {}});
    };

    for (int i = 0; i < 2; ++i) {
        add(MeshKind::Capsule, Between(hipAt[i], kneeAt[i], 0.115f, 0.12f, 0.07f), kJeans);
        add(MeshKind::Capsule, Between(kneeAt[i], ankleAt[i], 0.1f, 0.1f, 0.06f), kJeans);
        // The foot points forward, square to the shin.
        const float shin = Rad(j.hip[i] - j.knee[i]);
        const glm::vec3 toe = ankleAt[i] + glm::vec3(0, -std::sin(shin), std::cos(shin)) * 0.1f +
                              glm::vec3(0, -std::cos(shin), -std::sin(shin)) * 0.015f;
        add(MeshKind::Capsule, Between(ankleAt[i] - glm::vec3(0, 0.015f, 0.03f), toe, 0.1f, 0.075f, 0.05f),
            kShoes);
    }
    const float chest = 1.0f + 0.025f * j.breath;
    add(MeshKind::Sphere, Ball(pelvis, {0.25f, 0.13f, 0.17f}), kJeans);
    add(MeshKind::Capsule, Between(pelvis, neck + up({0, 0.03f, 0}), 0.3f * chest, 0.2f * chest, 0.02f),
        shirt);

    // Both pitches share the x axis, so the added lean cancels the one in upper: the head keeps
    // the twist and its own pitch, whatever the body's lean.
    const glm::mat4 headTurn = glm::rotate(upper, Rad(j.lean - j.headPitch), {1, 0, 0});
    const glm::vec3 head = neck + glm::vec3(headTurn * glm::vec4(0, 0.125f, 0, 0));
    auto headAt = [&](glm::vec3 p) { return head + glm::vec3(headTurn * glm::vec4(p, 0)); };
    add(MeshKind::Capsule, Between(neck - up({0, 0.03f, 0}), head, 0.07f, 0.07f, 0.0f), kSkin);
    add(MeshKind::Sphere, Ball(head, glm::vec3(0.25f)), kSkin);
    add(MeshKind::Sphere,
        glm::translate(glm::mat4(1), headAt({0, 0.025f, -0.012f})) * glm::mat4(glm::mat3(headTurn)) *
            glm::scale(glm::mat4(1), {0.265f, 0.24f, 0.265f}),
        kHair);
    for (float side : {-1.0f, 1.0f})
        add(MeshKind::Sphere, Ball(headAt({side * 0.048f, 0.005f, 0.112f}), glm::vec3(0.04f)), kEyes);
    // The hair's cap would cover the face; a skin disc in front of it keeps the face clear.
    add(MeshKind::Sphere,
        glm::translate(glm::mat4(1), headAt({0, -0.02f, 0.035f})) * glm::mat4(glm::mat3(headTurn)) *
            glm::scale(glm::mat4(1), {0.22f, 0.2f, 0.2f}),
        kSkin);

    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const glm::vec3 shoulder = neck + up({side * kShoulderX, -0.035f, 0});
        const glm::vec3 elbow =
            shoulder +
            glm::vec3(upper * glm::vec4(Limb(j.shoulder[i], j.shoulderOut[i], side), 0)) * kUpperArm;
        // The elbow's bend adds to the shoulder's pitch, so the forearm folds the opposite way to
        // the shin; taking 0.6 of the outward roll brings the hand in closer.
        const glm::vec3 wrist =
            elbow +
            glm::vec3(upper * glm::vec4(Limb(j.shoulder[i] + j.elbow[i], j.shoulderOut[i] * 0.6f, side), 0)) *
                kForearm;
        add(MeshKind::Capsule, Between(shoulder, elbow, 0.09f, 0.09f, 0.06f), shirt);
        add(MeshKind::Capsule, Between(elbow, wrist, 0.075f, 0.075f, 0.05f), kSkin);
        add(MeshKind::Sphere, Ball(wrist + glm::normalize(wrist - elbow) * 0.02f, glm::vec3(0.085f)), kSkin);
    }
}

// Adds the body and three pieces for each of four wheels, 13 in all. A model whose forward axis
// has no length gets the body alone, as the division by scale below would fail.
void AppendTrolley(const MeshDraw& trolley, std::vector<MeshDraw>& out) {
    out.push_back({MeshKind::Trolley, trolley.model, trolley.color, false, false, {}});
    const glm::vec3 forward(trolley.model[2]);
    const float scale = glm::length(forward);
    if (scale < 1e-5f) return;
    const float radius = 0.15f * scale;
    // The distance along the forward axis from the origin sets the wheels' angle, so no state is
    // needed between frames. At scale 1 the radius is 0.15, and moving about 0.94 makes one full
    // turn.
    const float rolled = glm::dot(glm::vec3(trolley.model[3]), forward / scale);
    const float angle = rolled / radius;
    const glm::mat4 alongX = glm::rotate(glm::mat4(1), kPi / 2, {0, 0, 1});
    const glm::vec4 tyre{0.17f, 0.17f, 0.19f, trolley.color.a};
    const glm::vec4 hub{0.62f, 0.63f, 0.66f, trolley.color.a};
    for (float z : {-0.3f, 0.3f}) {
        for (float x : {-0.36f, 0.36f}) {
            const glm::mat4 at = trolley.model * glm::translate(glm::mat4(1), {x, -0.33f, z}) *
                                 glm::rotate(glm::mat4(1), angle, {1, 0, 0});
            out.push_back({MeshKind::Cylinder,
                           at * alongX * glm::scale(glm::mat4(1), {0.3f, 0.08f, 0.3f}),
                           tyre,
                           false,
                           false,
                           {}});
            // Two spokes crossing, so the turning shows.
            for (float a : {0.0f, kPi / 2}) {
                // A spoke is 0.09 wide against the tyre's 0.08, so it stands out by 0.005 on each
                // side.
                out.push_back({MeshKind::Box,
                               at * glm::rotate(glm::mat4(1), a, {1, 0, 0}) *
                                   glm::scale(glm::mat4(1), {0.09f, 0.26f, 0.045f}),
                               hub,
                               false,
                               false,
                               {}});
            }
        }
    }
}

// The two vectors must be different ones, since out is cleared before in is read.
void ExpandFigures(const std::vector<MeshDraw>& in, std::vector<MeshDraw>& out) {
    out.clear();
    // A rider becomes 20 pieces and a trolley 13, so 32 spare places cover the 31 extra of one
    // each; more figures only cost a reallocation.
    out.reserve(in.size() + 32);
    for (const MeshDraw& m : in) {
        if (m.kind == MeshKind::Character && m.posed) {
            AppendRider(m, out);
        } else if (m.kind == MeshKind::Trolley) {
            AppendTrolley(m, out);
        } else {
            out.push_back(m);
        }
    }
}

}  // namespace rh::desktop
