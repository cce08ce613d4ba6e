/*
 * Works out a level's shape from its plan alone, without a running scene. RailBeds turns the
 * trolley track into solid pieces, SolidTopUnder searches those and the ground blocks, and
 * RouteLine flattens the route steps into points. FallPoints builds on both: it takes the line's
 * points around each jump and samples the ground between them. Nothing is kept between calls, so
 * each SolidTopUnder call builds the rail beds anew.
 */
#include "levels/LevelGeometry.h"

#include <algorithm>
#include <cmath>

#include "levels/LevelBuilder.h"

namespace levels {

namespace {

bool Covers(const Block& b, float x, float z) {
    return std::abs(x - b.at.x) <= b.size.x * 0.5f && std::abs(z - b.at.z) <= b.size.z * 0.5f;
}

// Where a platform stands when the route meets it: the last place the route waited for it, else its start.
glm::vec3 PlatformPlace(const LevelPlan& level, const PlatformPlan& p, int beforeStep) {
    glm::vec3 at = p.keys.front().at;
    for (int i = 0; i < beforeStep && i < static_cast<int>(level.route.size()); ++i) {
        const RouteStep& s = level.route[static_cast<size_t>(i)];
        if (s.kind == StepKind::WaitPlatform && s.name == p.id) at = s.at;
    }
    return at;
}

}  // namespace

std::vector<RailBed> RailBeds(const TrolleyPlan& trolley) {
    std::vector<RailBed> beds;
    if (!trolley.present) return beds;
    for (size_t k = 0; k + 1 < trolley.track.size(); ++k) {
        const int seg = static_cast<int>(k);
        // Segment k runs from waypoint k to k + 1, so a gap from 2 to 4 removes segments 2 and 3.
        const bool gap = std::any_of(trolley.gaps.begin(), trolley.gaps.end(),
                                     [&](const TrackGap& g) { return seg >= g.from && seg < g.to; });
        if (gap) continue;
        const bool beforeGap = std::any_of(trolley.gaps.begin(), trolley.gaps.end(),
                                           [&](const TrackGap& g) { return seg + 1 == g.from; });
        glm::vec3 a = trolley.track[k], b = trolley.track[k + 1];
        const float length = glm::distance(a, b);
        // Pulls the end back along the segment: at length 10 the bed keeps 0.8 of it, 8 units. A
        // segment shorter than the cut shrinks to its start point.
        if (beforeGap) b = a + (b - a) * std::max(0.0f, (length - kRailBedCutBeforeGap) / length);
        RailBed bed{a, b, {}};
        // The centre is lowered by half the depth so that the bed's top, not its middle, follows
        // the track.
        bed.box.at = (a + b) * 0.5f - glm::vec3(0.0f, kRailBedDepth * 0.5f, 0.0f);
        // The box around the bed, its width across the segment's direction.
        const glm::vec2 along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z) + glm::vec2(1e-6f));
        // A track running along z has `along` (0, 1) and gets the full 3.0 of width in x and none
        // in z; a diagonal one gets a share in both. The tiny offset above keeps the direction
        // defined when the piece has no length on the ground plane.
        bed.box.size = glm::vec3(std::abs(b.x - a.x) + kRailBedWidth * std::abs(along.y),
                                 std::abs(b.y - a.y) + kRailBedDepth,
                                 std::abs(b.z - a.z) + kRailBedWidth * std::abs(along.x));
        bed.box.place = trolley.place + ".track[" + std::to_string(k) + "]";
        beds.push_back(bed);
    }
    return beds;
}

std::optional<float> SolidTopUnder(const LevelPlan& level, float x, float z, float below) {
    std::optional<float> best;
    auto consider = [&](const Block& b) {
        if (!Covers(b, x, z)) return;
        const float top = b.at.y + b.size.y * 0.5f;
        if (top <= below + 1e-4f && (!best || top > *best)) best = top;
    };
    for (const Block& b : level.ground) consider(b);
    for (const RailBed& b : RailBeds(level.trolley)) consider(b.box);
    return best;
}

bool FallZoneUnder(const LevelPlan& level, float x, float z, float above) {
    for (const Block& f : level.fallZones)
        if (Covers(f, x, z) && f.at.y - f.size.y * 0.5f < above) return true;
    return false;
}

std::vector<RoutePoint> RouteLine(const LevelPlan& level) {
    std::vector<RoutePoint> line{{level.startAt, -1, false}};
    std::string onPlatform;  // the platform the player rides, once boarded
    for (size_t i = 0; i < level.route.size(); ++i) {
        const RouteStep& s = level.route[i];
        const int step = static_cast<int>(i);
        switch (s.kind) {
            case StepKind::Go:
                // A walked step ends the platform ride, so a later wait for the same platform no
                // longer counts as being carried.
                onPlatform.clear();
                line.push_back({s.at, step, false});
                break;
            case StepKind::Board:
                if (const PlatformPlan* p = level.FindPlatform(s.name)) {
                    const glm::vec3 at = PlatformPlace(level, *p, step);
                    // A platform's position is its centre, so half the height is added to reach
                    // the top.
                    line.push_back({at + glm::vec3(0.0f, p->size.y * 0.5f, 0.0f), step, false});
                    onPlatform = s.name;
                }
                break;
            case StepKind::WaitPlatform:
                // Only a wait for the platform already boarded moves the player. A wait before
                // boarding adds no point, but PlatformPlace reads it for the boarding position.
                if (s.name == onPlatform)
                    if (const PlatformPlan* p = level.FindPlatform(s.name))
                        line.push_back({s.at + glm::vec3(0.0f, p->size.y * 0.5f, 0.0f), step, true});
                break;
            case StepKind::Ride:
                for (size_t k = 0; k < level.trolley.track.size(); ++k)
                    line.push_back(
                        {level.trolley.track[k] + glm::vec3(0.0f, kBodySize.y, 0.0f), step, k > 0});
                break;
            default:
                break;
        }
    }
    return line;
}

std::vector<FallPoint> FallPoints(const LevelPlan& level) {
    std::vector<FallPoint> out;
    const auto line = RouteLine(level);
    for (size_t i = 0; i < level.route.size(); ++i) {
        const RouteStep& s = level.route[i];
        const int step = static_cast<int>(i);
        if (s.kind == StepKind::FallHere) out.push_back({FallPoint::Edge, step, 0});
        if (s.kind == StepKind::Ride)
            for (size_t g = 0; g < level.trolley.gaps.size(); ++g)
                out.push_back({FallPoint::TrackGap, step, static_cast<int>(g)});
        if (s.kind != StepKind::Jump) continue;
        // The jump crosses a gap when the line from where it is pressed to the next point has no ground
        // under some part of it (a jump up a step does not).
        glm::vec3 from = level.startAt, to{0.0f};
        bool found = false;
        for (const RoutePoint& p : line) {
            // Keeps the last point before the jump. Jump itself adds no point, so `to` comes from
            // the first later step that has one.
            if (p.step < step)
                from = p.at;
            else if (!found) {
                to = p.at;
                found = true;
            }
        }
        if (!found) continue;
        // Samples the 19 inner points of the line; one without ground is enough. For a jump from y
        // 0 to y 2, ground at -1 still counts, while ground at -2 makes a gap.
        for (int k = 1; k < 20; ++k) {
            const glm::vec3 q = glm::mix(from, to, static_cast<float>(k) / 20.0f);
            const auto top = SolidTopUnder(level, q.x, q.z, std::max(from.y, to.y) + 0.01f);
            if (!top || *top < std::min(from.y, to.y) - 1.5f) {
                out.push_back({FallPoint::GapJump, step, 0});
                break;
            }
        }
    }
    return out;
}

}  // namespace levels
