#pragma once
// Questions about a level's shape that the validator and the bot share: what stands under a point, where
// the route goes, which of its steps cross a gap.
#include <optional>
#include <vector>

#include "levels/LevelPlan.h"

namespace levels {

// The top of the highest solid thing under (x, z) that is not above `below`: ground blocks and the
// trolley's rail bed. Moving platforms are left out: they are not always there.
std::optional<float> SolidTopUnder(const LevelPlan& level, float x, float z, float below = 1e9f);
// Whether a fall zone lies under (x, z), lower than `above`.
bool FallZoneUnder(const LevelPlan& level, float x, float z, float above);

// The solid bed under the trolley track: a piece per track segment outside the gaps, its top along the
// segment from a to b. Before a gap the bed stops short, so a trolley that derails there drops with its
// rider. `box` is the box around it.
struct RailBed {
    glm::vec3 a, b;
    Block box;
};
std::vector<RailBed> RailBeds(const TrolleyPlan& trolley);

// The route as a walked line: the start, then each point the player heads for (a platform's boarding
// and riding, and the trolley's track, put in where the route takes them). `step` is the route step
// that leads to the point (-1 for the start).
struct RoutePoint {
    glm::vec3 at;
    int step;
    bool riding;  // carried (platform or trolley), not walked
};
std::vector<RoutePoint> RouteLine(const LevelPlan& level);

// A place where a fall test leaves the route: a jump across a gap (the player walks on instead), a
// "fallHere" step, or a gap of the trolley track (the player does not hop).
struct FallPoint {
    enum Kind { GapJump, Edge, TrackGap } kind;
    int step;  // the route step (for TrackGap, the ride step)
    int gap;   // for TrackGap, which gap of the track
};
std::vector<FallPoint> FallPoints(const LevelPlan& level);

}  // namespace levels
