#pragma once
// Moves its object at a constant speed along a smooth path (a Catmull-Rom spline) through waypoints,
// and calls the bound operations of each waypoint's event as the object passes it, once per pass.
// It waits for StartMoving unless playOnStart is set. Removing the component ends all movement. Whoever
// drives a follower reaches it through the object it moves (the trolley), never through a global.
//
// Waypoints are the children of `path` (in child order, world positions taken when movement starts),
// or else the world points in `points`.
//   {"type": "PathFollower", "fields": {"path": {"ref": "Track1"}, "speed": 6,
//     "events": [{"waypoint": 3, "calls": [{"target": {"ref": "Trolley"}, "component": "TrollyContoller",
//                                            "op": "JumpStartWayPoint"}]}]}}
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/motion/Spline.h"

namespace rh {

struct WaypointEvent {
    int waypoint = 0;
    std::vector<Binding> calls;
};
void ReadField(const FieldSource& s, WaypointEvent& out);

class PathFollower : public Component {
public:
    Ref<GameObject> path;
    std::vector<glm::vec3> points;
    float speed = 5.0f;        // world units per second of game time
    bool playOnStart = false;  // start moving by itself before the first frame
    bool loop = false;         // start over at the end instead of stopping
    bool orientToPath = true;  // face along the path, world up kept up
    std::vector<WaypointEvent> events;

    void StartMoving();  // from the path's start
    void Stop();         // halts where it is
    void Resume();       // goes on from where it stopped
    bool isMoving() const { return moving_; }
    float distanceTravelled() const { return distance_; }
    const Spline& spline() const { return spline_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Bind(Binder<PathFollower>& b);

private:
    void BuildPath();
    void Place();
    void FireEvents(float from, float to);
    Spline spline_;
    float distance_ = 0.0f;
    bool moving_ = false;
    int nextWaypoint_ = 0;
};

}  // namespace rh
