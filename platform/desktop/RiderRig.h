#pragma once
// The rider as an articulated figure (head, torso, arms, legs, hands, feet) posed procedurally from its
// animation sample, and the trolley with wheels that turn as it rolls. CPU only, tested without GL.
#include <vector>

#include "platform/engine/RenderFrame.h"

namespace rh::desktop {

// Joint angles in degrees (pitch forward is positive) and whole-body offsets, in the figure's own unit
// space: 1 tall, feet at y = -0.5, facing +Z.
struct RiderJoints {
    float hip[2] = {0, 0}, knee[2] = {0, 0};  // left, right
    float shoulder[2] = {0, 0}, shoulderOut[2] = {8, 8}, elbow[2] = {12, 12};
    float lean = 0, twist = 0, headPitch = 0, spin = 0;
    float lift = 0;      // the body raised off the ground (a jump's height is the physics', this is extra)
    float squash = 0;    // 0 none, 0.2 a fifth shorter and wider
    float breath = 0;    // chest swell
    float grounded = 1;  // 1 feet planted on the ground line, 0 free in the air
};

// The pose of one state at its own clock.
RiderJoints JointsFor(RiderState state, float stateTime, float phase, float speed);
// Mixes two poses; w = 0 gives a, 1 gives b.
RiderJoints MixJoints(const RiderJoints& a, const RiderJoints& b, float w);
// The blended pose of a sample: the previous state fading out over the blend.
RiderJoints JointsOf(const RiderPoseSample& sample);

// Appends the figure's parts, placed by the rider's model matrix.
void AppendRider(const MeshDraw& rider, std::vector<MeshDraw>& out);
// Appends the trolley's body and its four wheels, turned by how far the trolley has rolled along its
// length (its world position along its own forward axis).
void AppendTrolley(const MeshDraw& trolley, std::vector<MeshDraw>& out);

// Copies a frame's meshes with every posed rider and every trolley replaced by their parts.
void ExpandFigures(const std::vector<MeshDraw>& in, std::vector<MeshDraw>& out);

}  // namespace rh::desktop
