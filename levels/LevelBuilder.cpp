/*
 * Turns a level plan into the JSON text of two scene entries: the level's object tree and, beside
 * it, the point where the player starts. BuildLevelEntries makes a Builder, and Build fills the
 * root's components, then appends the children kind by kind, with the trolley, the tutorial and
 * the screen layer added in their own methods. Objects are tied together by name alone: the naming
 * functions at the end supply the same string where an object is made and where it is pointed at,
 * so a reference may be written before its target. Children are placed relative to the level's
 * origin, which the root carries.
 */
#include "levels/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "levels/LevelGeometry.h"

namespace levels {

namespace {

using nlohmann::json;

constexpr float kTrolleyScale = 0.004f;

// "Fall", "Fall1", "Fall2": the first of a kind goes by its plain name, which is what the scene's own
// scripts reach most levels' single fall zone and pickup by.
std::string Numbered(const char* kind, size_t i) {
    return i == 0 ? std::string(kind) : kind + std::to_string(i);
}

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
json Colour(const glm::vec4& c) { return json::array({c.r, c.g, c.b, c.a}); }
// Holds just the target's name, with no check that such an object exists. A misspelt name goes
// unnoticed here, so build it with the shared naming functions where there is one.
json Ref(const std::string& name) { return json{{"ref", name}}; }
json Yaw(float degrees) { return json::array({0.0f, degrees, 0.0f}); }

// The "fields" key is left out when there is nothing to set, so a component such as
// CharacterfallCollide is written as its type alone.
json Component(const char* type, json fields = json::object()) {
    json c{{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}
json Mesh(const char* mesh, const glm::vec4& colour, const glm::vec3& size, const char* surface = "Plain") {
    return Component("MeshRenderer",
                     {{"mesh", mesh}, {"color", Colour(colour)}, {"size", Vec(size)}, {"surface", surface}});
}
// One entry of an event's call list, without an argument. Calls that pass one, such as Jump with
// true or ShowNextBtn with a step number, are written out where they are used because they need an
// "arg" key as well.
json Call(const std::string& target, const char* type, const char* op) {
    return json{{"target", Ref(target)}, {"component", type}, {"op", op}};
}
json Trigger(const glm::vec3& size, const glm::vec3& centre) {
    return Component("BoxCollider", {{"isTrigger", true}, {"size", Vec(size)}, {"center", Vec(centre)}});
}
json Object(const std::string& name, const glm::vec3& at) {
    return json{{"name", name}, {"position", Vec(at)}};
}

// A user-interface rectangle: anchored at one point of its canvas, offset and sized in canvas units.
json Rect(glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
    // Both anchors are the same point, so the rectangle does not stretch with its canvas and
    // sizeDelta is its whole size.
    return Component("RectTransform", {{"anchorMin", {anchor.x, anchor.y}},
                                       {"anchorMax", {anchor.x, anchor.y}},
                                       {"anchoredPosition", {offset.x, offset.y}},
                                       {"sizeDelta", {size.x, size.y}}});
}
// The anchors span the parent from corner to corner and sizeDelta is zero, so the text covers
// whatever it is put on and needs no size of its own.
json Label(const std::string& name, const std::string& text, float fontSize, const char* colour) {
    return json{
        {"name", name},
        {"components",
         {Component("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}),
          Component("Text", {{"text", text}, {"fontSize", fontSize}, {"color", colour}})}}};
}

class Builder {
public:
    Builder(const LevelPlan& l, const glm::vec3& origin) : l_(l), origin_(origin), p_(LevelPrefix(l.index)) {}

    // Returns an array of two entries, the level's root and its start point. The order of the
    // children follows the calls below; references between them go by name and do not depend on
    // it.
    json Build() {
        // The root is written inactive, and its position is the level's origin, so all that hangs
        // under it uses level coordinates.
        json root{{"name", LevelObjectName(l_.index)},
                  {"id", LevelObjectName(l_.index)},
                  {"position", Vec(origin_)},
                  {"active", false}};
        // Both references stay valid while keys are added to the root because nlohmann's default
        // json keeps objects in a std::map, whose insertions do not move existing values. With
        // ordered_json, which stores them in a vector, adding "children" could leave comps
        // dangling.
        json& comps = root["components"] = json::array();
        json& kids = root["children"] = json::array();
        comps.push_back(
            Component("LevelInfo", {{"title", l_.title}, {"file", l_.file}, {"kind", KindName(l_.kind)}}));
        comps.push_back(LookComponent());
        // The tutorial gets no LevelManager: its checkpoint list goes to the DemoLevelManager that
        // Tutorial() builds instead.
        if (l_.kind != LevelKind::Tutorial) {
            json points = json::array();
            for (size_t k = 0; k < l_.checkpoints.size(); ++k)
                points.push_back(Ref(CheckPointId(l_.index, static_cast<int>(k))));
            comps.push_back(Component("LevelManager", {{"CheckPoints", points}}));
        }
        // Level 6 rides without the action and sprint buttons from its start.
        if (l_.kind == LevelKind::RideOnly)
            comps.push_back(Component("LevelControls", {{"hidden", {Ref("ActionBtn"), Ref("SprintBtn")}}}));

        for (size_t i = 0; i < l_.ground.size(); ++i) kids.push_back(Ground(i));
        for (size_t i = 0; i < l_.fallZones.size(); ++i) kids.push_back(FallZone(i));
        for (size_t i = 0; i < l_.pickups.size(); ++i) kids.push_back(Pickup(i));
        for (const auto& p : l_.platforms) kids.push_back(Platform(p));
        if (l_.trolley.present) Trolley(kids);
        for (size_t i = 0; i < l_.decor.size(); ++i) kids.push_back(Decor(i));
        if (l_.kind == LevelKind::Tutorial) Tutorial(kids);
        for (size_t k = 0; k < l_.checkpoints.size(); ++k) kids.push_back(CheckPoint(k));
        kids.push_back(Interface());

        // The start point stands beside the root, not under it, so it does not share the root's
        // inactive state. For the same reason the origin has to be added here, while the children
        // leave it out: an origin of x 1500 and a startAt of x 2 give x 1502.
        json start{{"name", StartPointName(l_.index)},
                   {"id", StartPointName(l_.index)},
                   {"position", Vec(origin_ + l_.startAt)},
                   {"rotation", Yaw(l_.startFacing)}};
        return json::array({root, start});
    }

private:
    std::string N(const std::string& rest) const { return p_ + rest; }

    json LookComponent() const {
        const LookPlan& k = l_.look;
        return Component("LevelLook", {{"skyTint", Colour(k.skyTint)},
                                       {"exposure", k.exposure},
                                       {"skyRotation", k.skyRotation},
                                       {"fogColor", Vec(k.fog)},
                                       {"fogStart", k.fogStart},
                                       {"fogEnd", k.fogEnd},
                                       {"backdrop", k.backdrop}});
    }

    json Ground(size_t i) const {
        const Block& b = l_.ground[i];
        // A block's own colour wins if its alpha is above zero. Otherwise the blocks alternate by
        // index, even ones in ground and odd ones in groundAlt, so inserting a block in the plan
        // swaps the shades of those after it.
        const glm::vec4 colour = b.color.a > 0 ? b.color : (i % 2 ? l_.look.groundAlt : l_.look.ground);
        json o = Object(N("Ground" + std::to_string(i)), b.at);
        o["components"] = {Component("BoxCollider", {{"size", Vec(b.size)}}),
                           Mesh("Box", colour, b.size, "Grass")};
        return o;
    }

    json FallZone(size_t i) const {
        const Block& b = l_.fallZones[i];
        json o = Object(N(Numbered("Fall", i)), b.at);
        o["components"] = {Component("BoxCollider", {{"isTrigger", true}, {"size", Vec(b.size)}}),
                           Component("CharacterfallCollide")};
        return o;
    }

    json Pickup(size_t i) const {
        json o = Object(N(Numbered("Health", i)), l_.pickups[i].at);
        // The trigger's radius comes from the shared constant while the drawn sphere is 0.8
        // across, so changing the one does not change the other.
        o["components"] = {Component("SphereCollider", {{"isTrigger", true}, {"radius", kPickupRadius}}),
                           Component("HealthPicked"),
                           Mesh("Sphere", glm::vec4(1.0f, 0.23f, 0.42f, 1.0f), glm::vec3(0.8f))};
        return o;
    }

    // Builds a solid box moved by a looping position curve, with the deck as its child so that the
    // trigger travels along. The plan must give at least one key, since the first key is also the
    // resting position and front() on an empty list is undefined.
    json Platform(const PlatformPlan& p) const {
        json keys = json::array();
        for (const auto& k : p.keys) keys.push_back({{"t", k.t}, {"v", Vec(k.at)}});
        // The empty path makes the curve move the platform object itself. The key positions are in
        // level coordinates, like the object's own.
        json clip{{"state", "Move"},
                  {"loop", true},
                  {"curves", {{{"property", "position"}, {"path", ""}, {"keys", keys}}}}};
        const std::string name = PlatformName(l_.index, p.id);
        json o = Object(name, p.keys.front().at);
        o["components"] = {
            Component("KeyframeAnimator", {{"states", {"Move"}}, {"clips", json::array({clip})}}),
            Component("BoxCollider", {{"size", Vec(p.size)}}),
            Mesh("Box", l_.look.platform, p.size, "Planks")};
        // The deck: a trigger over the top that hands the rider to the platform while it stands there.
        json deck{{"name", name + "_Deck"}};
        // The deck is drawn in by 0.2 on each side, so a character just touching the edge is not
        // yet a rider. Its underside lies on the platform's top: for a height of 0.5 the centre is
        // at 0.25 + 0.75 = 1.0 and the trigger reaches from 0.25 to 1.75.
        deck["components"] = {Trigger(glm::vec3(p.size.x - 0.4f, 1.5f, p.size.z - 0.4f),
                                      glm::vec3(0.0f, p.size.y * 0.5f + 0.75f, 0.0f)),
                              Component("AnimationCollider", {{"Player", Ref("Character")}})};
        o["children"] = json::array({deck});
        return o;
    }

    // Adds three children of the level: the track with its waypoints, the trolley that follows it,
    // and the controller that the events call, besides the pieces of rail bed. The track needs at
    // least two points, because the first two give the trolley its heading.
    void Trolley(json& kids) const {
        const TrolleyPlan& t = l_.trolley;
        const int last = static_cast<int>(t.track.size()) - 1;
        json track = Object(N("TrackPath"), glm::vec3(0.0f));
        track["children"] = json::array();
        // The waypoints are appended in track order, and the events below name them by that same
        // index, so neither may be reordered alone.
        for (int k = 0; k <= last; ++k)
            track["children"].push_back(Object(N("W" + std::to_string(k)), t.track[static_cast<size_t>(k)]));
        kids.push_back(track);

        // The rail bed, solid, so that a rider put back on the track stands on it.
        int bed = 0;
        for (const RailBed& r : RailBeds(t)) {
            const glm::vec3 d = r.b - r.a;
            // Yaw is measured from +Z towards +X, so a piece running along +X gets 90 degrees.
            // Pitch is negated because a positive turn about X tips +Z downwards: a piece that
            // climbs as far as it runs needs -45 to point up.
            const float yaw = glm::degrees(std::atan2(d.x, d.z));
            const float pitch = -glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z))));
            // The centre lies half the depth below the middle of the piece, which puts the top of
            // a level piece on the track line itself.
            json rail = Object(N("RailBed" + std::to_string(bed++)),
                               (r.a + r.b) * 0.5f - glm::vec3(0.0f, kRailBedDepth * 0.5f, 0.0f));
            rail["rotation"] = {pitch, yaw, 0.0f};
            // The extra 0.05 makes each piece stick out 0.025 at both ends, which closes the seam
            // where two pieces meet.
            const glm::vec3 size(kRailBedWidth, kRailBedDepth, glm::length(d) + 0.05f);
            rail["components"] = {Component("BoxCollider", {{"size", Vec(size)}}),
                                  Mesh("Box", l_.look.rail, size, "Metal")};
            kids.push_back(rail);
        }

        const std::string trolley = TrolleyName(l_.index), ride = RideName(l_.index),
                          hop = RideButtonName(l_);
        // Each gap gives two events: one from waypoint 3 to 4 calls JumpStartWayPoint at 3 and
        // JumpEndPoint at 4. The closing event at the last waypoint tells the controller that the
        // ride is over and hides the hop button.
        json events = json::array();
        for (const auto& g : t.gaps) {
            events.push_back({{"waypoint", g.from},
                              {"calls", json::array({Call(ride, "TrollyContoller", "JumpStartWayPoint")})}});
            events.push_back({{"waypoint", g.to},
                              {"calls", json::array({Call(ride, "TrollyContoller", "JumpEndPoint")})}});
        }
        events.push_back(
            {{"waypoint", last},
             {"calls", {Call(ride, "TrollyContoller", "lastPoint"), Call(hop, "PanelSwitch", "Hide")}}});

        // Scaled down so the ride's 500-unit hop is two metres; the body scales back up to metres.
        const float s = kTrolleyScale;
        const glm::vec3 d = t.track[1] - t.track[0];
        json o = Object(trolley, t.track[0]);
        o["rotation"] = Yaw(glm::degrees(std::atan2(d.x, d.z)));
        o["scale"] = Vec(glm::vec3(s));
        // The boarding area: over the body, so the player is aboard when it triggers.
        const glm::vec3 board(kBodySize.x - 0.4f, 2.0f, kBodySize.z - 0.8f);
        // The trigger's size and centre are divided by the scale because they are read in the
        // trolley's shrunken space. In metres it is 2 high with its centre 1 above the body's top,
        // so it begins where the rider's feet are. Entering it shows the hop button, which the
        // event at the last waypoint hides again.
        o["components"] = {
            Component("Rigidbody", {{"isKinematic", true}, {"mass", 40}}),
            Trigger(board / s, glm::vec3(0.0f, kBodySize.y + 1.0f, 0.0f) / s),
            Component("TrollerChildCollider",
                      {{"Player", Ref("Character")}, {"PlayerCamera", Ref("CameraInGame")}}),
            Component("PlayerTrigger", {{"onEnter", json::array({Call(hop, "PanelSwitch", "Show")})}}),
            Component("PathFollower",
                      {{"path", Ref(N("TrackPath"))}, {"speed", t.speed}, {"events", events}}),
        };
        // Child 0, the body that hops and carries the rider on its top.
        json body{{"name", trolley + "Body"}, {"scale", Vec(glm::vec3(1.0f / s))}};
        // Raised by half its height, so the body's origin is on its underside and the trolley sits
        // on the track line instead of being sunk halfway into it. Collider and mesh take the same
        // offset and must keep matching.
        const glm::vec3 centre(0.0f, kBodySize.y * 0.5f, 0.0f);
        body["components"] = {Component("BoxCollider", {{"size", Vec(kBodySize)}, {"center", Vec(centre)}}),
                              Component("MeshRenderer", {{"mesh", "Trolley"},
                                                         {"color", Colour(l_.look.platform)},
                                                         {"size", Vec(kBodySize)},
                                                         {"offset", Vec(centre)},
                                                         {"surface", "Metal"}})};
        o["children"] = json::array({body});
        kids.push_back(o);

        json controller{{"name", ride}};
        controller["components"] =
            json::array({Component("TrollyContoller", {{"Player", Ref("Character")},
                                                       {"PlayerCamera", Ref("CameraInGame")},
                                                       {"Trolley", Ref(trolley)},
                                                       {"HopButton", Ref(hop)}})});
        kids.push_back(controller);
    }

    // Decor is drawn, and stands in the cameras' way only: the rider runs through it as the bot's proven
    // routes expect, and the play and victory cameras keep clear of it.
    json Decor(size_t i) const {
        const DecorPlan& d = l_.decor[i];
        json o = Object(N("Decor" + std::to_string(i)), d.at);
        o["rotation"] = Yaw(d.yaw);
        // The explicit json::array matters: in plain braces a single element may be taken as a
        // copy of the object rather than a list of one, and the push_back below would then fail on
        // it.
        o["components"] = json::array(
            {Mesh(MeshName(d.mesh), d.color, d.size, d.mesh == rh::MeshKind::Cylinder ? "Stone" : "Plain")});
        if (d.mesh == rh::MeshKind::Ring)
            o["children"] = RingSegments(o["name"].get<std::string>(), d.size);
        else
            o["components"].push_back(CameraObstacle(d.mesh, d.size));
        return o;
    }

    // The collider closest to a decor mesh of this size: round things as spheres and capsules, the rest as
    // their box.
    static json CameraObstacle(rh::MeshKind mesh, const glm::vec3& size) {
        const float across = std::max(size.x, size.z);
        if (mesh == rh::MeshKind::Sphere)
            return Component("SphereCollider",
                             {{"cameraOnly", true}, {"radius", std::max(across, size.y) * 0.5f}});
        // A capsule cannot be lower than its own width, so the low ones fall through to the box. A
        // cylinder of size 1 x 3 x 1 becomes a capsule of radius 0.5 and height 3, while one of 4
        // x 1 x 4 becomes a box of that size.
        if ((mesh == rh::MeshKind::Cylinder || mesh == rh::MeshKind::Capsule) && size.y >= across)
            return Component("CapsuleCollider",
                             {{"cameraOnly", true}, {"radius", across * 0.5f}, {"height", size.y}});
        return Component("BoxCollider", {{"cameraOnly", true}, {"size", Vec(size)}});
    }

    // A hoop is open in its middle, so it stands in the way as eight boxes along its rim (the Ring mesh:
    // a tube of radius 0.08 round a circle of radius 0.42, in the XY plane of its unit size).
    static json RingSegments(const std::string& name, const glm::vec3& size) {
        constexpr int kSegments = 8;
        constexpr float kMajor = 0.42f, kMinor = 0.08f;
        const float step = 2.0f * 3.14159265f / kSegments;
        const auto rim = [&](float t) {
            return glm::vec3(std::cos(t) * kMajor * size.x, std::sin(t) * kMajor * size.y, 0.0f);
        };
        const float tube = 2.0f * kMinor * std::max(size.x, size.y);
        json parts = json::array();
        for (int k = 0; k < kSegments; ++k) {
            const float t = step * static_cast<float>(k);
            // The chord joins the rim points half a step, 22.5 degrees, to either side of this
            // one, and so gives the box its length and its tilt. At k = 0 it runs straight up,
            // which makes the tilt 90 degrees.
            const glm::vec3 chord = rim(t + step * 0.5f) - rim(t - step * 0.5f);
            json part = Object(name + "_Rim" + std::to_string(k), rim(t));
            part["rotation"] = {0.0f, 0.0f, glm::degrees(std::atan2(chord.y, chord.x))};
            // For a hoop of size 2 x 2 the chord is about 0.64 and the tube 0.32, so each box is
            // about 0.96 long. The added tube width makes neighbours overlap at the corners and
            // leaves no gap between them.
            part["components"] = json::array({Component(
                "BoxCollider",
                {{"cameraOnly", true},
                 {"size", Vec(glm::vec3(glm::length(chord) + tube, tube, 2.0f * kMinor * size.z))}})});
            parts.push_back(part);
        }
        return parts;
    }

    json CheckPoint(size_t k) const {
        const bool last = k + 1 == l_.checkpoints.size();
        const CheckPointPlan& c = l_.checkpoints[k];
        const std::string id = CheckPointId(l_.index, static_cast<int>(k));
        // The last checkpoint goes by the name FinalPoint but keeps its numbered id, because the
        // checkpoint lists refer to it by CheckPointId like the others.
        json o = Object(last ? "FinalPoint" : id, c.at);
        o["id"] = id;
        o["rotation"] = Yaw(c.facing);
        const glm::vec3 size(c.width, kCheckPointHeight, kCheckPointDepth),
            centre(0.0f, kCheckPointHeight * 0.5f, 0.0f);
        o["components"] = {Trigger(size, centre), Component("CheckPointCollected")};
        // Child 0 is what the way-point arrow follows, so it alone carries the tag; child 1 shows once
        // collected.
        json marker = Object(id + "_Marker", glm::vec3(0.0f, 1.3f, 0.0f));
        marker["tag"] = "CheckPoints";
        marker["components"] =
            json::array({Mesh("Ring", last ? glm::vec4(1.0f, 0.82f, 0.25f, 1.0f) : l_.look.checkpoint,
                              glm::vec3(c.width * 0.5f, 2.5f, 0.3f))});
        json flag = Object(id + "_Flag", glm::vec3(c.width * 0.32f, 1.2f, 0.0f));
        flag["active"] = false;
        flag["components"] = json::array(
            {Mesh("Cylinder", glm::vec4(0.3f, 0.85f, 0.39f, 1.0f), glm::vec3(0.15f, 2.4f, 0.15f))});
        // The order of these two is fixed, as they are picked by position. Anything further must
        // go after them, as the tutorial's trigger does.
        o["children"] = {marker, flag};
        if (l_.kind == LevelKind::Tutorial) {
            // The tutorial's own checkpoint list moves on by triggers beside each checkpoint; the last one
            // ends it.
            json next = json{{"name", last ? N("End") : id + "_Next"}};
            // It has the size and centre of the checkpoint's own trigger, so the player enters
            // both at the same place: one collects the checkpoint, the other moves the tutorial
            // on.
            next["components"] = {
                Trigger(size, centre),
                Component("PlayerTrigger",
                          {{"onEnter", json::array({Call("TutorialDriver", "DemoLevelManager",
                                                         last ? "DemoEnd" : "ShowCheckPoints")})}})};
            o["children"].push_back(next);
        }
        return o;
    }

    // Builds the driver's lists and the start zone. Buttons and hints are filled side by side, one
    // of each per step, so entry k in both belongs to step k, and Interface() passes that same k
    // to ShowNextBtn. Steps for the stick and camera point at objects made there; other steps use
    // the button and hint named in the plan.
    void Tutorial(json& kids) const {
        json buttons = json::array(), hints = json::array(), points = json::array();
        for (const auto& t : l_.tutorial) {
            if (t.teach == "stick") {
                buttons.push_back(Ref("MovementStick"));
                hints.push_back(Ref("HintMove"));
            } else if (t.teach == "camera") {
                buttons.push_back(Ref("CameraArea"));
                hints.push_back(Ref("HintCamera"));
            } else {
                buttons.push_back(Ref(t.button));
                hints.push_back(Ref(t.hint));
            }
        }
        for (size_t k = 0; k < l_.checkpoints.size(); ++k)
            points.push_back(Ref(CheckPointId(l_.index, static_cast<int>(k))));
        json driver{{"name", "TutorialDriver"}};
        driver["components"] = json::array(
            {Component("DemoLevelManager",
                       {{"ControllerBtns", buttons}, {"DemoTextAnim", hints}, {"CheckPoints", points}})});
        kids.push_back(driver);
        // Standing on the start reveals the first checkpoint.
        json zone = Object(N("StartZone"), l_.startAt);
        zone["components"] = {
            Trigger(glm::vec3(8.0f, 3.0f, 4.0f), glm::vec3(0.0f, 1.5f, 0.0f)),
            Component(
                "PlayerTrigger",
                {{"onEnter", json::array({Call("TutorialDriver", "DemoLevelManager", "ShowCheckPoints")})}})};
        kids.push_back(zone);
    }

    // The level's own screen layer: its name as it starts, the trolley's hop button, the tutorial's
    // stick and camera with their hints. Above the game's controls, under its panels.
    json Interface() const {
        json ui{{"name", N("UI")}};
        ui["components"] = json::array({Component("Canvas", {{"sortingOrder", 1}})});
        json& kids = ui["children"] = json::array();

        json title{{"name", N("Title")}};
        // The title stays fully opaque until t = 2.5, fades to nothing by 3.5, and does not
        // repeat.
        json fade{{"state", "Show"},
                  {"loop", false},
                  {"curves",
                   {{{"property", "alpha"},
                     {"path", ""},
                     {"keys", {{{"t", 0}, {"v", 1}}, {{"t", 2.5}, {"v", 1}}, {{"t", 3.5}, {"v", 0}}}}}}}};
        title["components"] = {
            Rect({0.5f, 1.0f}, {0.0f, -150.0f}, {1200.0f, 110.0f}),
            Component("Text", {{"text", l_.title}, {"fontSize", 72}, {"color", "#ffffff"}}),
            Component("KeyframeAnimator", {{"states", {"Show"}}, {"clips", json::array({fade})}})};
        kids.push_back(title);

        // A hop button is made here if the plan names none; otherwise the ride uses the named one.
        // RideButtonName makes the same choice, so the calls that show and hide the button reach
        // the right object either way.
        if (l_.trolley.present && l_.trolley.button.empty()) {
            // Shown while the trolley carries the player.
            json hop{{"name", RideButtonName(l_)}, {"active", false}};
            // It starts inactive and carries the PanelSwitch that the trolley's Show and Hide
            // calls are addressed to. Without that component they would have nothing to act on.
            hop["components"] = {Rect({1.0f, 0.0f}, {-200.0f, 470.0f}, {220.0f, 150.0f}),
                                 Component("Image", {{"color", "#ff9f0a"}}),
                                 Component("Button", {{"onClick",
                                                       {{{"target", Ref(RideName(l_.index))},
                                                         {"component", "TrollyContoller"},
                                                         {"op", "Jump"},
                                                         {"arg", true}}}}}),
                                 Component("PanelSwitch")};
            hop["children"] = json::array({Label(N("HopLabel"), "HOP", 40, "#202020")});
            kids.push_back(hop);
        }

        for (size_t k = 0; k < l_.tutorial.size(); ++k) {
            const TutorialStep& t = l_.tutorial[k];
            // Button steps are skipped because their button and hint are named in the plan, but k
            // still counts them. With stick, button, camera the camera passes 2, which matches its
            // place in the driver's lists.
            if (t.teach == "button") continue;
            const bool stick = t.teach == "stick";
            json watch =
                Component("ControlUsed", {{"control", t.teach},
                                          {"onUsed", json::array({json{{"target", Ref("TutorialDriver")},
                                                                       {"component", "DemoLevelManager"},
                                                                       {"op", "ShowNextBtn"},
                                                                       {"arg", static_cast<int>(k)}}})}});
            // Drawn only: the presses go through to the stick and the camera beneath.
            json control{{"name", stick ? "MovementStick" : "CameraArea"}};
            // For the stick, the corner radius of 190 is half of the 380 side, which turns the
            // square into a circle; resizing one means resizing the other.
            control["components"] = {stick ? Rect({0.0f, 0.0f}, {300.0f, 300.0f}, {380.0f, 380.0f})
                                           : Rect({0.75f, 0.55f}, {0.0f, 0.0f}, {620.0f, 360.0f}),
                                     Component("Image", {{"color", stick ? "#ffffff40" : "#ffffff26"},
                                                         {"raycastTarget", false},
                                                         {"cornerRadius", stick ? 190 : 40}}),
                                     watch};
            kids.push_back(control);
            json hint{{"name", stick ? "HintMove" : "HintCamera"}, {"active", false}};
            hint["components"] = {stick ? Rect({0.0f, 0.0f}, {420.0f, 560.0f}, {760.0f, 90.0f})
                                        : Rect({0.75f, 0.55f}, {0.0f, 240.0f}, {760.0f, 90.0f}),
                                  Component("Text", {{"text", t.hint}, {"fontSize", 44}}),
                                  Component("DeviceHint", {{"keys", t.keysHint}, {"pad", t.padHint}})};
            kids.push_back(hint);
        }
        return ui;
    }

    // Kept by reference, so the plan must outlive the Builder. BuildLevelEntries uses it within a
    // single expression, while the caller's plan is still alive.
    const LevelPlan& l_;
    glm::vec3 origin_;
    std::string p_;
};

}  // namespace

std::string LevelObjectName(int index) { return "Level" + std::to_string(index); }
std::string StartPointName(int index) { return "StartPoint" + std::to_string(index); }
std::string LevelPrefix(int index) { return "L" + std::to_string(index) + "_"; }
// k counts from zero, so the first checkpoint of level 3 is L3_CP0.
std::string CheckPointId(int index, int k) { return LevelPrefix(index) + "CP" + std::to_string(k); }
std::string PlatformName(int index, const std::string& id) { return LevelPrefix(index) + id; }
std::string TrolleyName(int index) { return LevelPrefix(index) + "Trolley"; }
std::string RideName(int index) { return LevelPrefix(index) + "Ride"; }
std::string RideButtonName(const LevelPlan& level) {
    return level.trolley.button.empty() ? LevelPrefix(level.index) + "HopBtn" : level.trolley.button;
}

// Sets the levels 500 apart along x, so level 3 starts at x = 1500. A level that reaches further
// than that in x could run into its neighbour.
glm::vec3 DefaultOrigin(int index) { return glm::vec3(500.0f * static_cast<float>(index), 0.0f, 0.0f); }

// dump() writes compact text without line breaks and throws if a string from the plan, such as the
// title, is not valid UTF-8.
std::string BuildLevelEntries(const LevelPlan& level, const glm::vec3& origin) {
    return Builder(level, origin).Build().dump();
}

}  // namespace levels
