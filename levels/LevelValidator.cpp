/*
 * Checks levels before they are played and reports what it finds as lines of text, where an empty
 * list means no problem was found. One level is checked by turning its route into a line, sampling
 * that line closely and asking at each sample what ground, fall zone, checkpoint or pickup is
 * there. The set of levels is then compared for shared indices, titles and looks, for kinds that
 * differ from the game's rules and for rising difficulty. The scene is searched for the placed
 * levels and for the button clicks they depend on. Route steps and track waypoints are used as
 * indices directly, so a plan must have passed the parser's checks first.
 */
#include "levels/LevelValidator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "levels/LevelBuilder.h"
#include "levels/LevelGeometry.h"
#include "state/LevelRules.h"

namespace levels {

namespace {

// Points on the route are the player's feet, so the body reaches from p.y to p.y + 1.8 and its
// middle is 0.9 above the point.
constexpr float kRadius = 0.35f;  // the player's capsule
constexpr float kHeight = 1.8f;
constexpr float kEdgeMargin = 0.8f;  // how far off an edge a falling player may drift
constexpr float kSample = 0.25f;     // metres between the points a line is checked at
constexpr float kHopRise = 1.0f;     // seconds the trolley's hop rises, and as long again to land
constexpr float kBoardDelay = 0.2f;  // the trolley starts this long after boarding

// Rounds to two decimals so that messages stay readable: 1.2345 is written as 1.23 and 2.0 as 2.
std::string Fmt(float v) {
    std::ostringstream o;
    o << std::round(v * 100.0f) / 100.0f;
    return o.str();
}
std::string Fmt(glm::vec3 v) { return "[" + Fmt(v.x) + ", " + Fmt(v.y) + ", " + Fmt(v.z) + "]"; }

float Top(const Block& b) { return b.at.y + b.size.y * 0.5f; }
float Bottom(const Block& b) { return b.at.y - b.size.y * 0.5f; }
// Seen from above only, heights are ignored. The comparison is strict, so two blocks 4 wide with
// centres 4 apart merely touch and do not overlap.
bool OverlapXZ(const Block& a, const Block& b) {
    return std::abs(a.at.x - b.at.x) < (a.size.x + b.size.x) * 0.5f &&
           std::abs(a.at.z - b.at.z) < (a.size.z + b.size.z) * 0.5f;
}
// A point exactly on a face counts as outside, so something resting on a block is not taken to be
// in it.
bool Inside(const Block& b, glm::vec3 p) {
    return std::abs(p.x - b.at.x) < b.size.x * 0.5f && std::abs(p.y - b.at.y) < b.size.y * 0.5f &&
           std::abs(p.z - b.at.z) < b.size.z * 0.5f;
}

// Runs the checks on one plan and gathers their complaints. The route line is worked out once, in
// the constructor, and shared by the checks that follow the route.
class Checker {
public:
    Checker(const LevelPlan& l, std::string label) : l_(l), label_(std::move(label)), line_(RouteLine(l)) {}

    // A failed check does not stop the later ones, so one run shows as many problems as it can, in
    // the order of the calls. The fall point test comes last and looks at the route as a whole.
    std::vector<std::string> Run() {
        Kind();
        Start();
        CheckPoints();
        Marking();
        Gaps();
        Edges();
        FallZonesLow();
        Platforms();
        Trolley();
        Pickups();
        Route();
        if (FallPoints(l_).empty())
            Problem("route",
                    "the route has no fall point (a jump over a gap, a ride over a gap or a fallHere step) "
                    "to test "
                    "the fall zones with");
        return problems_;
    }

private:
    // Builds "<label>: <place>: <what>"; a problem with no place of its own is shown at "(top)".
    void Problem(const std::string& place, const std::string& what) {
        problems_.push_back(label_ + ": " + (place.empty() ? "(top)" : place) + ": " + what);
    }

    // Every point along the route line, a sample apart, with the step and whether it is walked.
    template <class F>
    void AlongRoute(F&& visit) const {
        // A line with fewer than two points has no stretch to follow, so visit is not called at
        // all and checks that wait for a hit report a miss.
        for (size_t i = 1; i < line_.size(); ++i) {
            const RoutePoint& a = line_[i - 1];
            const RoutePoint& b = line_[i];
            // Rounding up keeps samples at most 0.25 apart: a stretch of 1.1 gives 5 intervals of
            // 0.22. At least one interval is needed, or two equal points would divide zero by zero
            // below.
            const int n = std::max(1, static_cast<int>(std::ceil(glm::distance(a.at, b.at) / kSample)));
            // Both ends are visited, so a point shared by two stretches comes up twice, the second
            // time with the next stretch's number. The visitor is given the stretch's end point,
            // whose step and riding flag stand for the whole stretch.
            for (int k = 0; k <= n; ++k) visit(glm::mix(a.at, b.at, static_cast<float>(k) / n), b, i);
        }
    }

    // A negative step has no entry in the route and stands for the start.
    std::string StepPlace(int step) const {
        return step < 0 ? "start" : l_.route[static_cast<size_t>(step)].place;
    }

    void Kind() {
        const bool tutorial = l_.kind == LevelKind::Tutorial;
        if (tutorial && l_.tutorial.empty())
            Problem("tutorial", "the tutorial level needs the steps it teaches");
        if (tutorial) {
            // Movement first, then the camera, the action button and sprint, in that order.
            static const char* order[] = {"stick", "camera", "ActionBtn", "SprintBtn"};
            // Control steps are listed by what they teach and button steps by the button's name,
            // so a single comparison covers the count, the names and the order. A missing, extra
            // or swapped step fails it.
            std::vector<std::string> taught;
            for (const auto& t : l_.tutorial) taught.push_back(t.teach == "button" ? t.button : t.teach);
            if (taught != std::vector<std::string>(std::begin(order), std::end(order)))
                Problem("tutorial",
                        "the tutorial teaches the stick, the camera, ActionBtn and SprintBtn, in that order");
        }
        if (l_.kind == LevelKind::RideOnly && !l_.trolley.present)
            Problem(
                "kind",
                "a level played without the action and sprint buttons needs a trolley to carry the player");
        if (l_.kind == LevelKind::NoLives && !l_.pickups.empty())
            Problem("pickups", "a level without lives has no use for health pickups");
    }

    void Start() {
        const glm::vec3 s = l_.startAt;
        // The search begins 0.3 above the feet, so ground slightly higher than the start is still
        // found. Ground up to 0.3 lower passes as well: for a start at y 1, a top at 0.8 is
        // accepted and one at 0.6 is not.
        const auto top = SolidTopUnder(l_, s.x, s.z, s.y + 0.3f);
        if (!top || s.y - *top > 0.3f) {
            Problem("start.at", "the start " + Fmt(s) + " does not stand on solid ground");
            // With nothing to stand on, the start has to be moved anyway, so the test against the
            // blocks is left out.
            return;
        }
        for (const Block& b : l_.ground)
            if (Inside(b, s + glm::vec3(0.0f, kHeight * 0.5f, 0.0f)))
                Problem("start.at", "the start is inside " + b.place);
    }

    // Whether a player at p (feet) touches checkpoint c's trigger.
    static bool Touches(const CheckPointPlan& c, glm::vec3 p) {
        // Turns the offset into the checkpoint's own axes, lx across its width and lz through its
        // depth. With facing 90 a player 2 further along x gets lx 0 and lz 2, so the trigger is
        // crossed along x.
        const float yaw = glm::radians(c.facing);
        const glm::vec3 d = p - c.at;
        const float lx = d.x * std::cos(yaw) - d.z * std::sin(yaw);
        const float lz = d.x * std::sin(yaw) + d.z * std::cos(yaw);
        // The trigger is widened by the player's radius, so touching with the side of the body
        // counts: a width of 5 reaches 2.85 to each side. In height, the feet must be below the
        // trigger's top and the head above its base.
        return std::abs(lx) <= c.width * 0.5f + kRadius &&
               std::abs(lz) <= kCheckPointDepth * 0.5f + kRadius && p.y < c.at.y + kCheckPointHeight &&
               p.y + kHeight > c.at.y;
    }

    void CheckPoints() {
        const size_t n = l_.checkpoints.size();
        if (n < 3 || n > 8)
            Problem("checkpoints", "a level has 3 to 8 checkpoints, this one " + std::to_string(n));
        // Each is revealed when the one before is collected, so the route must pass them in their order.
        size_t next = 0;
        AlongRoute([&](glm::vec3 p, const RoutePoint&, size_t) {
            if (next < n && Touches(l_.checkpoints[next], p)) ++next;
        });
        // Only the first missed checkpoint is named: those after it were not looked for, so
        // nothing is known about them.
        if (next < n)
            Problem(l_.checkpoints[next].place,
                    next == 0 ? "the route does not pass through this checkpoint"
                              : "the route does not pass through this checkpoint after " +
                                    l_.checkpoints[next - 1].place);
        // Starting inside the first trigger would collect it without a step taken; the tutorial is
        // allowed to do so.
        if (n > 0 && Touches(l_.checkpoints[0], l_.startAt) && l_.kind != LevelKind::Tutorial)
            Problem(l_.checkpoints[0].place, "the first checkpoint stands on the start");
    }

    // The way-point arrow follows the one object tagged "CheckPoints" that is shown: the level as built
    // must show exactly one at every stage of play, and none once the last is collected.
    void Marking() {
        using nlohmann::json;
        // The level is built to text and read back, so the builder's output is examined and not
        // the plan. Exceptions are turned off in the parser: text it cannot read becomes a
        // discarded value, which is no array and ends the check on the next line.
        const json entries = json::parse(BuildLevelEntries(l_, DefaultOrigin(l_.index)), nullptr, false);
        if (!entries.is_array() || entries.empty()) return Problem("", "the level does not build");
        const json& root = entries[0];
        std::map<std::string, size_t> order;  // checkpoint id -> its place in the list
        for (size_t k = 0; k < l_.checkpoints.size(); ++k)
            order[CheckPointId(l_.index, static_cast<int>(k))] = k;
        struct Tagged {
            int checkpoint;  // -1: not under a checkpoint
            bool marker;     // a shown first child of its checkpoint
            std::string name;
        };
        std::vector<Tagged> tagged;
        // Notes each tagged object with the checkpoint it belongs to. The marker flag holds for
        // the object it is passed to and not for its children, so a tag deeper inside a marker is
        // not taken for the marker itself. The function needs a named type to be able to call
        // itself.
        std::function<void(const json&, int, bool)> walk = [&](const json& o, int cp, bool marker) {
            if (o.value("tag", "") == "CheckPoints") tagged.push_back({cp, marker, o.value("name", "")});
            for (const json& child : o.value("children", json::array())) walk(child, cp, false);
        };
        for (const json& child : root.value("children", json::array())) {
            const auto it = order.find(child.value("id", ""));
            // A child of the level's root whose id is no checkpoint's is searched with -1, which
            // keeps its tags out of the count per checkpoint.
            if (it == order.end()) {
                walk(child, -1, false);
                continue;
            }
            // A tag on the checkpoint object itself is recorded as no marker, because the marker
            // has to be its first child.
            if (child.value("tag", "") == "CheckPoints")
                tagged.push_back({static_cast<int>(it->second), false, child.value("name", "")});
            const json kids = child.value("children", json::array());
            // Only the first child can be the marker, and only while it is shown; an object that
            // does not say whether it is active counts as shown.
            for (size_t i = 0; i < kids.size(); ++i)
                walk(kids[i], static_cast<int>(it->second), i == 0 && kids[i].value("active", true));
        }
        std::vector<int> perCheckPoint(l_.checkpoints.size(), 0);
        for (const Tagged& t : tagged)
            if (t.checkpoint >= 0 && t.marker) ++perCheckPoint[static_cast<size_t>(t.checkpoint)];
        for (size_t k = 0; k < perCheckPoint.size(); ++k)
            if (perCheckPoint[k] != 1)
                Problem(l_.checkpoints[k].place,
                        "a checkpoint has exactly one marker tagged \"CheckPoints\", this one " +
                            std::to_string(perCheckPoint[k]));
    }

    // Where the walked route has nothing under it, it crosses a gap: a fall zone must be there.
    void Gaps() {
        // Holds the stretches already complained about. A wide gap covers many samples, and
        // without this each of them would add its own line.
        std::set<size_t> reported;
        AlongRoute([&](glm::vec3 p, const RoutePoint& to, size_t seg) {
            // Riding stretches are left out here, since the trolley crosses its gaps on the track;
            // those are checked separately below.
            if (to.riding || reported.count(seg)) return;
            const auto top = SolidTopUnder(l_, p.x, p.z, p.y + 0.4f);
            // Ground less than 1 below the route still counts as the floor, so a small step down
            // is no gap. For a point at y 2, a top at 1.2 is floor, while one at 0.9 leaves a gap
            // that needs a fall zone.
            if (top && *top > p.y - 1.0f) return;
            if (!FallZoneUnder(l_, p.x, p.z, p.y)) {
                Problem(StepPlace(to.step),
                        "the route crosses a gap at " + Fmt(p) + " with no fall zone under it");
                reported.insert(seg);
            }
        });
        if (l_.trolley.present)
            for (const auto& g : l_.trolley.gaps) {
                const glm::vec3 a = l_.trolley.track[static_cast<size_t>(g.from)],
                                b = l_.trolley.track[static_cast<size_t>(g.to)];
                // Eleven points, both ends included, on the straight line between the gap's two
                // waypoints. The first one without a fall zone is reported and ends the search in
                // this gap.
                for (int k = 0; k <= 10; ++k) {
                    const glm::vec3 p = glm::mix(a, b, k / 10.0f);
                    if (!FallZoneUnder(l_, p.x, p.z, p.y)) {
                        Problem(l_.trolley.place + ".gaps",
                                "the track's gap at " + Fmt(p) + " has no fall zone under it");
                        break;
                    }
                }
            }
    }

    // Falling off any side of anything the player stands on lands in a fall zone or on lower ground.
    void EdgesOf(const Block& b, const std::string& what) {
        // Walks a ring of points 0.8 outside the block, where a player drifting off its edge would
        // come down, and asks what lies below each.
        const float top = Top(b);
        const float hx = b.size.x * 0.5f + kEdgeMargin, hz = b.size.z * 0.5f + kEdgeMargin;
        // Keeps the points at most 0.5 apart. A block 4 wide has hx 2.8, so the 5.6 between the
        // outer points is cut into 12 parts of about 0.47.
        const int nx = std::max(2, static_cast<int>(std::ceil(2 * hx / 0.5f)));
        const int nz = std::max(2, static_cast<int>(std::ceil(2 * hz / 0.5f)));
        auto probe = [&](float x, float z) {
            // The extra 0.01 lets neighbouring ground at the same height be found despite
            // rounding, so a seam between two level blocks is no edge to fall from.
            if (SolidTopUnder(l_, x, z, top + 0.01f)) return true;
            if (FallZoneUnder(l_, x, z, top)) return true;
            Problem(what, "falling off its edge at " + Fmt(glm::vec3(x, top, z)) + " lands in no fall zone");
            return false;
        };
        // Takes the two sides along x, then the two along z. The first bad point ends the whole
        // check, so a block gives at most one problem.
        for (int i = 0; i <= nx; ++i) {
            const float x = b.at.x - hx + 2 * hx * i / nx;
            if (!probe(x, b.at.z - hz) || !probe(x, b.at.z + hz)) return;
        }
        for (int i = 0; i <= nz; ++i) {
            const float z = b.at.z - hz + 2 * hz * i / nz;
            if (!probe(b.at.x - hx, z) || !probe(b.at.x + hx, z)) return;
        }
    }

    void Edges() {
        for (const Block& b : l_.ground) EdgesOf(b, b.place);
        for (const RailBed& r : RailBeds(l_.trolley)) EdgesOf(r.box, r.box.place);
        for (const PlatformPlan& p : l_.platforms)
            for (size_t k = 0; k < p.keys.size(); ++k) {
                // A platform is treated as a still block at each of its keys, and the key's number
                // goes into the place so that the message says which position is at fault.
                Block at{p.keys[k].at, p.size, glm::vec4(0.0f), p.place + ".keys[" + std::to_string(k) + "]"};
                EdgesOf(at, at.place);
            }
    }

    // A fall zone lies well below what it catches, and the route never touches one.
    void FallZonesLow() {
        if (l_.fallZones.empty()) Problem("fallZones", "a level needs fall zones");
        for (const Block& f : l_.fallZones) {
            for (const Block& b : l_.ground)
                if (OverlapXZ(f, b) && Top(f) > Bottom(b) - 1.0f)
                    Problem(f.place, "reaches up to " + Fmt(Top(f)) + ", too close under " + b.place);
        }
        std::set<size_t> reported;
        AlongRoute([&](glm::vec3 p, const RoutePoint& to, size_t seg) {
            for (const Block& f : l_.fallZones)
                if (!reported.count(seg) &&
                    Inside(Block{f.at, f.size + glm::vec3(2 * kRadius, kHeight, 2 * kRadius), {}, {}},
                           p + glm::vec3(0.0f, kHeight * 0.5f, 0.0f))) {
                    Problem(StepPlace(to.step), "the route runs into " + f.place + " at " + Fmt(p));
                    reported.insert(seg);
                }
        });
    }

    void Platforms() {
        for (const PlatformPlan& p : l_.platforms) {
            bool moves = false;
            // Every key is measured against the first, so a platform that goes out and comes back
            // still counts as moving. A platform with a single key, or whose keys stay within 0.5
            // of the first, is reported.
            for (const auto& k : p.keys) moves = moves || glm::distance(k.at, p.keys.front().at) > 0.5f;
            if (!moves) Problem(p.place, "a moving platform has to move");
        }
        for (const RouteStep& s : l_.route) {
            if (s.kind != StepKind::WaitPlatform && s.kind != StepKind::Board) continue;
            const PlatformPlan* p = l_.FindPlatform(s.name);
            if (!p) {
                Problem(s.place, "no platform \"" + s.name + "\"");
                continue;
            }
            // Boarding only needs the platform to exist; the distance below matters to the waiting
            // step.
            if (s.kind != StepKind::WaitPlatform) continue;
            // The platform must come within reach of the waited-for place, or the wait never ends.
            float best = 1e9f;
            // The platform loops, so one period covers the positions it takes. It is sampled 60
            // times a second, which makes about 480 samples for a period of 8 seconds, and the
            // time 0 is included even when the period is 0.
            for (float t = 0.0f; t <= p->Period(); t += 1.0f / 60.0f)
                best = std::min(best, glm::distance(p->PositionAt(t), s.at));
            if (best > s.within)
                Problem(s.place, "the platform comes no nearer than " + Fmt(best) + " to " + Fmt(s.at));
        }
    }

    void Trolley() {
        const TrolleyPlan& t = l_.trolley;
        const int rides = static_cast<int>(std::count_if(
            l_.route.begin(), l_.route.end(), [](const RouteStep& s) { return s.kind == StepKind::Ride; }));
        if (!t.present) {
            if (rides > 0) Problem("route", "the route rides a trolley the level does not have");
            return;
        }
        // Exactly one ride is wanted: with none the trolley would stand unused by the route, and
        // more than one does not fit a track that is ridden from its first point to its end.
        if (rides != 1)
            Problem("route",
                    "the route rides the level's trolley once, not " + std::to_string(rides) + " times");
        // Straight lengths along the track (the path is smooth through its points, near enough to them).
        std::vector<float> at{0.0f};
        for (size_t k = 1; k < t.track.size(); ++k)
            at.push_back(at.back() + glm::distance(t.track[k - 1], t.track[k]));
        for (size_t k = 1; k + 1 < t.track.size(); ++k) {
            const glm::vec3 a = t.track[k] - t.track[k - 1], b = t.track[k + 1] - t.track[k];
            // The angle between the directions into and out of the waypoint, 0 on a straight
            // track. Rounding can push the product of two unit vectors just past 1, where acos
            // gives no number, so it is clamped first.
            const float turn = glm::degrees(
                std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
            if (turn > 30.0f)
                Problem(t.place + ".track[" + std::to_string(k) + "]",
                        "the track turns " + Fmt(turn) + " degrees here; at most 30");
        }
        float ready = t.speed * kBoardDelay + 2.0f;  // the hop button must be reachable before the first gap
        for (size_t g = 0; g < t.gaps.size(); ++g) {
            const TrackGap& gap = t.gaps[g];
            const std::string place = t.place + ".gaps[" + std::to_string(g) + "]";
            const float start = at[static_cast<size_t>(gap.from)], end = at[static_cast<size_t>(gap.to)];
            // At speed 8 the first gap may begin at 0.2 * 8 + 2 = 3.6 along the track at the
            // earliest.
            if (start < ready)
                Problem(place, "the gap starts " + Fmt(start) +
                                   " along the track; the hop before it needs it from " + Fmt(ready));
            // The hop is two seconds; the trolley must be over the gap in its high part and land before the
            // next.
            if (end - start > t.speed * 1.5f * kHopRise)
                Problem(place, "the gap is " + Fmt(end - start) + " long; at " + Fmt(t.speed) +
                                   " per second a hop clears " + Fmt(t.speed * 1.5f * kHopRise));
            // The next gap has to leave time for a full hop and 0.4 seconds more, counted from
            // where this gap starts. At speed 8, a gap starting at 10 allows the next from 10 +
            // 19.2 = 29.2. This relies on the gaps being listed in the order of the track.
            ready = start + t.speed * (2.0f * kHopRise + 0.4f);
        }
        // Boarding and leaving: the body's top is flush with the ground behind the start and beyond the end.
        auto flush = [&](size_t k, glm::vec3 along, const char* what) {
            // Looks just past the end of the trolley's body: half its length from the waypoint and
            // 0.4 more, so that the ground is tested where the player steps on or off.
            const glm::vec3 p = t.track[k] + along * (kBodySize.z * 0.5f + 0.4f);
            const auto top = SolidTopUnder(l_, p.x, p.z, t.track[k].y + kBodySize.y + 0.05f);
            // The track lies on the rail top, so the body's height is added to get the surface
            // stood on. The ground may differ from it by 0.05 either way, and the search height
            // above allows for the same amount.
            if (!top || std::abs(*top - (t.track[k].y + kBodySize.y)) > 0.05f)
                Problem(t.place + ".track[" + std::to_string(k) + "]",
                        std::string("the trolley's top (") + Fmt(t.track[k].y + kBodySize.y) +
                            ") is not level with the ground " + what + " it");
        };
        // The directions come from the first and last pieces of the track, so it must have at
        // least two points. The first is turned round to look behind the start.
        flush(0, -glm::normalize(t.track[1] - t.track[0]), "behind");
        const size_t last = t.track.size() - 1;
        flush(last, glm::normalize(t.track[last] - t.track[last - 1]), "beyond");
    }

    void Pickups() {
        const auto falls = FallPoints(l_);
        // The step of the first fall point, which relies on the list beginning with the earliest.
        // With no fall point the limit is so large that every pickup the route reaches is reported
        // as too early.
        const int firstHard = falls.empty() ? 1 << 30 : falls.front().step;
        for (const PickupPlan& p : l_.pickups) {
            int reachedAt = -1;
            AlongRoute([&](glm::vec3 q, const RoutePoint& to, size_t) {
                // The walk along the route cannot be cut short, so samples after the first hit are
                // passed over; otherwise a later pass would replace the step at which the pickup
                // is really taken.
                if (reachedAt >= 0) return;
                const glm::vec3 d = p.at - q;
                // The pickup is reached when the player's body comes within its radius: sideways
                // the two radii are added, and in height it may lie from one radius below the feet
                // to one above the head.
                if (glm::length(glm::vec2(d.x, d.z)) < kPickupRadius + kRadius && d.y > -kPickupRadius &&
                    d.y < kHeight + kPickupRadius)
                    reachedAt = to.step;
            });
            if (reachedAt < 0)
                Problem(p.place, "the route does not pass the pickup");
            else if (reachedAt <= firstHard)
                Problem(p.place, "a pickup comes after a hard part of the route; this one comes before any");
        }
    }

    void Route() {
        const bool noButtons = l_.kind == LevelKind::NoLives || l_.kind == LevelKind::RideOnly;
        for (const RouteStep& s : l_.route) {
            // The bot plays the steps with the player's controls, so in a level without these
            // buttons a jump or a sprint could not be carried out.
            if (noButtons && (s.kind == StepKind::Jump || (s.kind == StepKind::Go && s.sprint)))
                Problem(s.place, std::string("a ") + KindName(l_.kind) +
                                     " level is played without the action and sprint buttons");
            if (s.kind == StepKind::Tap && noButtons && (s.name == "ActionBtn" || s.name == "SprintBtn"))
                Problem(s.place, "that button is hidden in a " + std::string(KindName(l_.kind)) + " level");
            if (s.kind == StepKind::Go) {
                // Every point headed for is on the ground, so the route says where it walks.
                const auto top = SolidTopUnder(l_, s.at.x, s.at.z, s.at.y + 0.05f);
                // The height given must match the ground within 0.05, so a point written at y 1
                // over ground at 0.9 is reported together with the height found there.
                if (!top || std::abs(*top - s.at.y) > 0.05f)
                    Problem(s.place, "the point " + Fmt(s.at) + " is not on the ground" +
                                         (top ? " (the ground there is at " + Fmt(*top) + ")" : ""));
            }
        }
        if (l_.route.empty()) Problem("route", "a level needs a route");
    }

    // A reference, not a copy: the plan has to outlive the checker, which holds here because the
    // checker lasts for one call.
    const LevelPlan& l_;
    std::string label_;
    std::vector<RoutePoint> line_;
    std::vector<std::string> problems_;
};

}  // namespace

// An empty result means that no check complained; the label opens each line so that lines from
// several levels can be told apart.
std::vector<std::string> ValidateLevel(const LevelPlan& level, const std::string& label) {
    return Checker(level, label).Run();
}

// Works out the kind a level must have from the rules the game plays it by. The order decides when
// several hold: a tutorial without lives is still Tutorial, and a level with neither lives nor
// buttons is NoLives. One missing set of buttons, at the start or on resuming, is enough for
// RideOnly.
LevelKind KindPlayed(const LevelRules& rules) {
    if (rules.tutorial) return LevelKind::Tutorial;
    if (!rules.livesUsed) return LevelKind::NoLives;
    if (!rules.buttonsAtStart || !rules.buttonsOnResume) return LevelKind::RideOnly;
    return LevelKind::Regular;
}

// A rating to compare levels by, summed from the route's length, its dangers and its narrow
// ground. A route of 100 gives 2.0, two plain gap jumps add 2.0 and one boarding 1.2, which makes
// 5.2; the same level without lives gets 7.8.
double Difficulty(const LevelPlan& l) {
    double d = 0.0;
    const auto line = RouteLine(l);
    for (size_t i = 1; i < line.size(); ++i) d += glm::distance(line[i - 1].at, line[i].at) * 0.02;
    for (const FallPoint& f : FallPoints(l)) {
        if (f.kind == FallPoint::TrackGap) d += 1.2;
        if (f.kind == FallPoint::Edge) d += 0.5;
        if (f.kind != FallPoint::GapJump) continue;
        // A jump taken at a sprint crosses a wider gap.
        const RouteStep* before = f.step > 0 ? &l.route[static_cast<size_t>(f.step) - 1] : nullptr;
        d += before && before->kind == StepKind::Go && before->sprint ? 1.6 : 1.0;
    }
    for (const RouteStep& s : l.route)
        if (s.kind == StepKind::Board) d += 1.2;  // waiting for the platform and stepping on in time
    for (const Block& b : l.ground)
        if (std::min(b.size.x, b.size.z) < 2.5f) d += 0.03 * std::max(b.size.x, b.size.z);  // narrow ground
    if (l.kind == LevelKind::NoLives) d *= 1.5;
    return d;
}

// Checks what one level cannot show by itself. The map by index holds pointers into the given
// list, so it is valid only while that list is left alone, and its sorted order is what the
// difficulty check further down depends on.
std::vector<std::string> ValidateLevelSet(const std::vector<LabelledLevel>& levels) {
    std::vector<std::string> out;
    std::map<int, const LabelledLevel*> byIndex;
    std::map<std::string, std::string> titles, looks;
    int trolleys = 0, platforms = 0, pickups = 0;
    for (const LabelledLevel& l : levels) {
        // The message names the level that held the index before; the newer one then takes its
        // place and is the one used by the checks below.
        if (byIndex.count(l.plan.index))
            out.push_back(l.label + ": index: index " + std::to_string(l.plan.index) + " is used by " +
                          byIndex[l.plan.index]->label + " too");
        byIndex[l.plan.index] = &l;
        if (titles.count(l.plan.title))
            out.push_back(l.label + ": title: the name is used by " + titles[l.plan.title] + " too");
        titles[l.plan.title] = l.label;
        const LookPlan& k = l.plan.look;
        std::ostringstream look;
        look.precision(5);
        // Two looks are the same when these nine numbers match as written, to five significant
        // digits. Alpha, exposure, the backdrop and the other colours are not compared, so
        // changing only those does not set two levels apart.
        for (const glm::vec3 c : {glm::vec3(k.skyTint), glm::vec3(k.ground), k.fog})
            look << c.r << ' ' << c.g << ' ' << c.b << ' ';
        if (looks.count(look.str()))
            out.push_back(l.label + ": look: the look is the same as " + looks[look.str()] + "'s");
        looks[look.str()] = l.label;
        // A ride without gaps is not counted towards the number of rides asked for at the end.
        trolleys += l.plan.trolley.present && !l.plan.trolley.gaps.empty();
        platforms += !l.plan.platforms.empty();
        pickups += !l.plan.pickups.empty();
    }
    // Compares the kind written in the file with the kind the game's rules give for that index,
    // since a mismatch would have the other checks judge the level by the wrong controls.
    auto expect = [&](int index, LevelKind kind) {
        auto it = byIndex.find(index);
        if (it == byIndex.end()) return;
        if (it->second->plan.kind != kind)
            out.push_back(it->second->label + ": kind: level " + std::to_string(index) + " is played as a " +
                          KindName(kind) + " level, not " + KindName(it->second->plan.kind));
    };
    for (int i = 0; i < kLevelCount; ++i) {
        if (!byIndex.count(i)) {
            out.push_back("levels: no level file has index " + std::to_string(i));
            continue;
        }
        expect(i, KindPlayed(RulesOf(i)));
    }
    for (const auto& [index, l] : byIndex)
        if (index >= kLevelCount)
            out.push_back(l->label + ": index: the game has levels 0 to " + std::to_string(kLevelCount - 1));
    // The regular levels get harder as they go; the ridden level, the careful one and the tutorial stand
    // apart.
    const LabelledLevel* previous = nullptr;
    // Goes through the levels by rising index and compares each regular one with the regular one
    // before it; equal ratings pass. The last level looked at becomes the measure even after a
    // complaint, so ratings of 5, 3 and 4 report only the second.
    for (const auto& [index, l] : byIndex) {
        if (index > kLastRegularLevel || l->plan.kind != LevelKind::Regular) continue;
        if (previous && Difficulty(l->plan) < Difficulty(previous->plan))
            out.push_back(l->label + ": difficulty: rated " + Fmt(static_cast<float>(Difficulty(l->plan))) +
                          ", easier than " + previous->label + " (" +
                          Fmt(static_cast<float>(Difficulty(previous->plan))) +
                          "); the regular levels rise in difficulty");
        previous = l;
    }
    if (trolleys < 4)
        out.push_back("levels: trolley rides with gaps are in " + std::to_string(trolleys) +
                      " levels; at least 4");
    if (platforms < 1) out.push_back("levels: no level has a moving platform");
    if (pickups < 1) out.push_back("levels: no level has a health pickup");
    return out;
}

namespace {

// Searches depth first, an object before its children and those before its next sibling, and
// returns the first match or null. The pointer leads into the given JSON and is good only as long
// as that stays unchanged.
const nlohmann::json* FindNamed(const nlohmann::json& list, const std::string& name) {
    for (const auto& o : list) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children") && o["children"].is_array())
            if (const auto* found = FindNamed(o["children"], name)) return found;
    }
    return nullptr;
}

// Whether a scene object's button click calls this operation with this argument (on this target).
bool Calls(const nlohmann::json& object, const char* component, const char* op, const nlohmann::json& arg,
           const std::string& target = {}) {
    using nlohmann::json;
    for (const json& c : object.value("components", json::array())) {
        if (c.value("type", "") != "Button") continue;
        for (const json& b : c.value("fields", json::object()).value("onClick", json::array())) {
            // With no target given, a call on any object is accepted; otherwise the click must
            // name exactly that one.
            const bool targetOk =
                target.empty() || b.value("target", json::object()).value("ref", "") == target;
            // The argument's presence is tested before it is read, because reading a missing key
            // from constant JSON is undefined. The comparison includes the type, so true does not
            // match 1.
            if (b.value("component", "") == component && b.value("op", "") == op && b.contains("arg") &&
                b["arg"] == arg && targetOk)
                return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> ValidateScene(const std::string& sceneText, const std::string& sceneLabel,
                                       const std::vector<LabelledLevel>& levels) {
    using nlohmann::json;
    std::vector<std::string> out;
    // Text that does not parse gives a discarded value instead of an exception. It is no object,
    // so the test below catches it, and nothing further can be checked without the list of
    // objects.
    const json scene = json::parse(sceneText, nullptr, false);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        return {sceneLabel + ": a scene file is an object with a list \"objects\""};
    std::map<std::string, const LabelledLevel*> byFile;
    for (const auto& l : levels) byFile[l.plan.file] = &l;
    // The files placed so far, filled during the walk. It serves both to spot a second placement
    // and, afterwards, to find the levels that were not placed.
    std::set<std::string> used;
    const LevelPlan* tutorial = nullptr;
    // Goes down through the children at any depth and builds the place along the way, such as
    // "objects[2].children[0]".
    std::function<void(const json&, const std::string&)> walk = [&](const json& list,
                                                                    const std::string& place) {
        for (size_t i = 0; i < list.size(); ++i) {
            const json& o = list[i];
            const std::string at = place + "[" + std::to_string(i) + "]";
            if (o.value("expand", "") == "level") {
                const std::string file = o.value("file", "");
                if (!byFile.count(file))
                    out.push_back(sceneLabel + ": " + at + ": no level file \"" + file + "\"");
                else if (!used.insert(file).second)
                    out.push_back(sceneLabel + ": " + at + ": the level \"" + file + "\" is placed twice");
                else if (byFile[file]->plan.kind == LevelKind::Tutorial)
                    tutorial = &byFile[file]->plan;
            }
            if (o.contains("children") && o["children"].is_array()) walk(o["children"], at + ".children");
        }
    };
    walk(scene["objects"], "objects");
    for (const auto& l : levels)
        if (!used.count(l.plan.file))
            out.push_back(sceneLabel + ": objects: the level \"" + l.plan.file + "\" is not placed");
    // A taught button must tell the tutorial driver its own step, or using it never moves the tutorial on.
    if (tutorial)
        for (size_t k = 0; k < tutorial->tutorial.size(); ++k) {
            const TutorialStep& t = tutorial->tutorial[k];
            // The stick and the camera are taught without a scene button, so they have no click to
            // check. They still take up a number: in the order stick, camera, ActionBtn,
            // SprintBtn, the two buttons must pass 2 and 3.
            if (t.teach != "button") continue;
            const json* button = FindNamed(scene["objects"], t.button);
            if (!button || !Calls(*button, "DemoLevelManager", "ShowNextBtn", json(static_cast<int>(k))))
                out.push_back(sceneLabel + ": " + t.button + ": the tutorial teaches it at step " +
                              std::to_string(k) + ", so its click must call DemoLevelManager.ShowNextBtn " +
                              std::to_string(k));
        }
    // A ride that hops with a button of the scene needs that button to hop this level's trolley.
    for (const auto& l : levels) {
        // A level that is not placed has been reported already, and one with no button named makes
        // its own, so neither needs a button in the scene.
        if (!used.count(l.plan.file) || l.plan.trolley.button.empty()) continue;
        const json* button = FindNamed(scene["objects"], l.plan.trolley.button);
        // The target is checked as well as the call, since a button shared by several rides could
        // hop another level's trolley and leave this one rolling into its gap.
        if (!button || !Calls(*button, "TrollyContoller", "Jump", json(true), RideName(l.plan.index)))
            out.push_back(sceneLabel + ": " + l.plan.trolley.button + ": " + l.plan.file +
                          " hops with it, so its click must call " + RideName(l.plan.index) +
                          "'s TrollyContoller.Jump true");
    }
    return out;
}

}  // namespace levels
