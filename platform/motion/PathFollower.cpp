#include "platform/motion/PathFollower.h"

namespace rh {

RH_REGISTER(PathFollower);

void ReadField(const FieldSource&, WaypointEvent&) {}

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

PathFollower* PathFollower::Current() { return current_.get(); }
void PathFollower::StartMoving() { moving_ = true; }
void PathFollower::Stop() { moving_ = false; }
void PathFollower::Resume() { moving_ = true; }
void PathFollower::Awake() { current_ = this; }
void PathFollower::Start() {}
void PathFollower::Update() {}
void PathFollower::OnDestroy() { moving_ = false; }
void PathFollower::BuildPath() {}
void PathFollower::Place() {}
void PathFollower::FireEvents(float, float) {}

}  // namespace rh
