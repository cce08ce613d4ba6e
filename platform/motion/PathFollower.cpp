/*
 * Moves an object along a spline by distance and calls events as it reaches waypoints. StartMoving
 * copies the waypoints into the spline, resets the distance and the next waypoint, and places the
 * object. Each Update then adds speed times frame time, places the object and only after that
 * fires events, so handlers see it at its new position. Stop and Resume switch moving_ and leave
 * the distance alone.
 */
#include "platform/motion/PathFollower.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace rh {

RH_REGISTER(PathFollower);

void ReadField(const FieldSource& s, WaypointEvent& out) {
    auto wp = s.Member("waypoint");
    if (!wp) s.Fail("a waypoint event needs \"waypoint\"");
    ReadField(*wp, out.waypoint);
    if (out.waypoint < 0) wp->Fail("a waypoint index cannot be negative");
    out.calls.clear();
    if (auto calls = s.Member("calls")) ReadField(*calls, out.calls);
}

void PathFollower::Bind(Binder<PathFollower>& b) {
    b.Field("path", &PathFollower::path)
        .Field("points", &PathFollower::points)
        .Field("speed", &PathFollower::speed)
        .Field("playOnStart", &PathFollower::playOnStart)
        .Field("loop", &PathFollower::loop)
        .Field("orientToPath", &PathFollower::orientToPath)
        .Field("events", &PathFollower::events)
        .Op("StartMoving", &PathFollower::StartMoving)
        .Op("Stop", &PathFollower::Stop)
        .Op("Resume", &PathFollower::Resume);
}

void PathFollower::Start() {
    if (playOnStart) StartMoving();
}

void PathFollower::BuildPath() {
    std::vector<glm::vec3> pts;
    // With path set, points is not consulted, even if path has no children. Positions are copied,
    // so waypoints moved later count only at the next StartMoving.
    if (GameObject* p = path.get()) {
        for (GameObject* child : p->children()) pts.push_back(child->transform.position());
    } else {
        pts = points;
    }
    spline_.SetPoints(std::move(pts));
}

void PathFollower::StartMoving() {
    BuildPath();
    distance_ = 0.0f;
    nextWaypoint_ = 0;
    if (spline_.empty()) {
        gameObject().engine().LogError("PathFollower on '" + gameObject().name + "' has no waypoints");
        moving_ = false;
        return;
    }
    moving_ = true;
    Place();
}

void PathFollower::Stop() { moving_ = false; }

void PathFollower::Resume() {
    if (!spline_.empty()) moving_ = true;
}

void PathFollower::OnDestroy() { moving_ = false; }

void PathFollower::Place() {
    Transform& t = transform();
    t.SetPosition(spline_.PointAt(distance_));
    if (!orientToPath) return;
    glm::vec3 dir = spline_.TangentAt(distance_);
    // The zero tangent of a degenerate path ends here too; quatLookAtLH needs a direction that is
    // not parallel to up.
    if (glm::length(glm::vec2(dir.x, dir.z)) < 1e-4f) return;  // straight up or down: keep the heading
    t.SetRotation(glm::quatLookAtLH(dir, glm::vec3(0.0f, 1.0f, 0.0f)));
}

// Calls the events of every waypoint between the last one reached and `to`, in order. A handler may stop
// the follower (or remove it); the remaining waypoints then wait.
void PathFollower::FireEvents(float, float to) {
    const int count = static_cast<int>(spline_.points().size());
    while (moving_ && nextWaypoint_ < count && spline_.WaypointDistance(nextWaypoint_) <= to + 1e-4f) {
        // Counted before the calls, so a handler that stops the follower does not get this
        // waypoint again after Resume. Stopping takes effect between waypoints: the other calls
        // for this one still run.
        const int reached = nextWaypoint_++;
        for (const WaypointEvent& e : events)
            if (e.waypoint == reached)
                for (const Binding& call : e.calls) CallBinding(call);
    }
}

void PathFollower::Update() {
    if (!moving_) return;
    const float before = distance_;
    distance_ += speed * Time::deltaTime();
    const float length = spline_.Length();
    if (distance_ >= length) {
        // Overshoot is dropped: at length 10, a step from 9.9 to 10.2 gives 10, and a looping run
        // goes on from 0 next frame.
        distance_ = length;
        Place();
        FireEvents(before, length);
        if (!moving_) return;
        // A single waypoint has length 0, so its run ends here even with loop set.
        if (loop && length > 0.0f) {
            distance_ = 0.0f;
            nextWaypoint_ = 0;
        } else {
            moving_ = false;
        }
        return;
    }
    Place();
    FireEvents(before, distance_);
}

}  // namespace rh
