/*
 * Reads a level file and turns its JSON into a checked LevelPlan. LoadLevel vets the name and
 * reads the text, ParseLevel parses it, and Read walks the document through Node, which pairs each
 * value with its place in the file and throws BadLevel at the first thing wrong. ParseLevel turns
 * that into an error text, so callers look at `ok` instead of catching. The lookups for platforms,
 * positions and names further down work on the finished plan.
 */
#include "levels/LevelPlan.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/engine/JsonOverflow.h"

namespace levels {

namespace {

using nlohmann::json;

// Carries a message that already names its place from the nested readers up to ParseLevel, which
// puts the file's label in front.
struct BadLevel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One value of the file with the place it sits at ("checkpoints[2].at"), so every error names it.
class Node {
public:
    // Holds a reference to the value, not a copy, so the parsed document must outlive each Node.
    // ParseLevel keeps it in a local for the whole read.
    Node(const json& v, std::string place) : v_(v), place_(std::move(place)) {}
    const json& value() const { return v_; }
    const std::string& place() const { return place_; }
    // Never returns, so readers with a result may end on it without a return statement.
    [[noreturn]] void Fail(const std::string& what) const {
        throw BadLevel((place_.empty() ? std::string("(top)") : place_) + ": " + what);
    }
    bool Has(const char* key) const { return v_.is_object() && v_.contains(key); }
    Node Member(const char* key) const {
        if (!v_.is_object()) Fail("expected an object");
        auto it = v_.find(key);
        if (it == v_.end()) Fail(std::string("needs \"") + key + "\"");
        // The place grows with the path: `at` under "checkpoints[2]" becomes "checkpoints[2].at".
        // At the top, where the place is empty, no dot is put in front.
        return Node(*it, place_.empty() ? key : place_ + "." + key);
    }
    std::vector<Node> Items() const {
        if (!v_.is_array()) Fail("expected a list");
        std::vector<Node> out;
        for (size_t i = 0; i < v_.size(); ++i)
            out.emplace_back(v_[i], place_ + "[" + std::to_string(i) + "]");
        return out;
    }
    // Every key of an object must be one the format knows: a misspelt key is an error, not a silent default.
    void OnlyKeys(std::initializer_list<const char*> known) const {
        if (!v_.is_object()) Fail("expected an object");
        for (auto it = v_.begin(); it != v_.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
                Fail("unknown key \"" + it.key() + "\"");
    }
    double Number() const {
        if (!v_.is_number()) Fail("expected a number");
        const double d = v_.get<double>();
        if (!std::isfinite(d)) Fail("expected a finite number");
        return d;
    }
    float Float(double lo, double hi) const {
        const double d = Number();
        if (d < lo || d > hi) Fail("expected a number from " + Short(lo) + " to " + Short(hi));
        return static_cast<float>(d);
    }
    int Int(int lo, int hi) const {
        // A number written with a decimal point is stored as floating, so 3.0 is refused here just
        // as 3.5 is.
        if (!v_.is_number_integer()) Fail("expected a whole number");
        const long long n = v_.get<long long>();
        if (n < lo || n > hi)
            Fail("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return static_cast<int>(n);
    }
    bool Bool() const {
        if (!v_.is_boolean()) Fail("expected true or false");
        return v_.get<bool>();
    }
    std::string Text() const {
        if (!v_.is_string()) Fail("expected a text");
        return v_.get<std::string>();
    }
    glm::vec3 Vec3(float limit = 5000.0f) const {
        if (!v_.is_array() || v_.size() != 3) Fail("expected three numbers [x, y, z]");
        glm::vec3 out;
        // Each axis goes through a Node of its own, so an error names the exact number, such as
        // "start.at[1]".
        for (int i = 0; i < 3; ++i)
            out[i] = Node(v_[i], place_ + "[" + std::to_string(i) + "]").Float(-limit, limit);
        return out;
    }
    glm::vec2 Vec2(float limit) const {
        if (!v_.is_array() || v_.size() != 2) Fail("expected two numbers");
        return {Node(v_[0], place_ + "[0]").Float(-limit, limit),
                Node(v_[1], place_ + "[1]").Float(-limit, limit)};
    }
    glm::vec3 Size() const {
        const glm::vec3 s = Vec3();
        if (s.x <= 0 || s.y <= 0 || s.z <= 0) Fail("a size must be positive in every axis");
        return s;
    }
    glm::vec4 Color() const {
        const std::string s = Text();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            !std::all_of(s.begin() + 1, s.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        glm::vec4 c(1.0f);
        // `i` steps over the digit pairs at 0, 2, 4 and, with nine characters, 6, filling channels
        // 0 to 3. "#ff8000" gives 1.0, 128/255 and 0, with alpha left at the 1 set above.
        for (size_t i = 0; i + 1 < s.size(); i += 2)
            c[static_cast<int>(i / 2)] =
                static_cast<float>(std::stoi(s.substr(i + 1, 2), nullptr, 16)) / 255.0f;
        return c;
    }
    std::string Name() const {
        const std::string s = Text();
        if (s.empty() || s.size() > 40 || !std::all_of(s.begin(), s.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
            }))
            Fail("expected a name of letters, digits and '_'");
        return s;
    }

private:
    // Prints limits the short way: 0.1 stays "0.1", where std::to_string would give "0.100000".
    static std::string Short(double d) {
        std::ostringstream o;
        o << d;
        return o.str();
    }
    const json& v_;
    std::string place_;
};

LevelKind ReadKind(const Node& n) {
    const std::string s = n.Text();
    if (s == "regular") return LevelKind::Regular;
    if (s == "no-lives") return LevelKind::NoLives;
    if (s == "ride-only") return LevelKind::RideOnly;
    if (s == "tutorial") return LevelKind::Tutorial;
    n.Fail("expected \"regular\", \"no-lives\", \"ride-only\" or \"tutorial\"");
}

rh::MeshKind ReadMesh(const Node& n) {
    const std::string s = n.Text();
    // Tries the mesh names in enum order. Character is passed over even when its name matches, so
    // a file that asks for it gets the unknown mesh error.
    for (int k = 0; k < kMeshKinds; ++k)
        if (s == MeshName(static_cast<rh::MeshKind>(k)) && k != static_cast<int>(rh::MeshKind::Character))
            return static_cast<rh::MeshKind>(k);
    n.Fail("unknown mesh \"" + s + "\"");
}

Block ReadBlock(const Node& n, bool colour) {
    // Ground blocks may carry a colour and fall zones may not: with `colour` false the key itself
    // is an error. A ground block without one keeps the default of Block.
    if (colour)
        n.OnlyKeys({"at", "size", "color"});
    else
        n.OnlyKeys({"at", "size"});
    Block b;
    b.at = n.Member("at").Vec3();
    b.size = n.Member("size").Size();
    if (colour && n.Has("color")) b.color = n.Member("color").Color();
    b.place = n.place();
    return b;
}

void ReadLook(const Node& n, LookPlan& look) {
    n.OnlyKeys({"ground", "groundAlt", "platform", "rail", "checkpoint", "skyTint", "exposure", "skyRotation",
                "fog", "fogStart", "fogEnd", "backdrop"});
    if (n.Has("ground")) look.ground = n.Member("ground").Color();
    // Set whether or not its key is there: without one it takes the ground colour at nine tenths,
    // alpha unchanged, so `ground` has to be read first. A ground channel of 0.5 gives 0.45.
    look.groundAlt =
        n.Has("groundAlt") ? n.Member("groundAlt").Color() : look.ground * glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
    if (n.Has("platform")) look.platform = n.Member("platform").Color();
    if (n.Has("rail")) look.rail = n.Member("rail").Color();
    if (n.Has("checkpoint")) look.checkpoint = n.Member("checkpoint").Color();
    if (n.Has("skyTint")) look.skyTint = n.Member("skyTint").Color();
    if (n.Has("exposure")) look.exposure = n.Member("exposure").Float(0.1, 4.0);
    if (n.Has("skyRotation")) look.skyRotation = n.Member("skyRotation").Float(-360, 360);
    if (n.Has("fog")) look.fog = glm::vec3(n.Member("fog").Color());
    if (n.Has("fogStart")) look.fogStart = n.Member("fogStart").Float(0, 5000);
    if (n.Has("fogEnd")) look.fogEnd = n.Member("fogEnd").Float(0, 5000);
    // Checked once both are settled, so a file that gives only one of them is tested against the
    // other's default. Equal values fail too.
    if (look.fogEnd <= look.fogStart) n.Fail("fogEnd must lie beyond fogStart");
    if (n.Has("backdrop")) {
        static const char* names[] = {"hills", "mountains", "sea", "abyss"};
        const std::string b = n.Member("backdrop").Text();
        const auto* it = std::find(std::begin(names), std::end(names), b);
        if (it == std::end(names))
            n.Member("backdrop").Fail("backdrop is one of hills, mountains, sea, abyss");
        // The position in the list is the number handed on, so "sea" is 2. The order must stay in
        // step with the meanings listed at LevelLook::backdrop.
        look.backdrop = static_cast<int>(it - std::begin(names));
    }
}

PlatformPlan ReadPlatform(const Node& n) {
    n.OnlyKeys({"id", "size", "keys"});
    PlatformPlan p;
    p.id = n.Member("id").Name();
    if (n.Has("size")) p.size = n.Member("size").Size();
    for (const Node& k : n.Member("keys").Items()) {
        k.OnlyKeys({"t", "at"});
        PlatformKey key{k.Member("t").Float(0, 600), k.Member("at").Vec3()};
        // Strictly rising times keep PositionAt from dividing by zero between two keys.
        if (!p.keys.empty() && key.t <= p.keys.back().t) k.Member("t").Fail("key times must rise");
        p.keys.push_back(key);
    }
    if (p.keys.size() < 2) n.Member("keys").Fail("a platform needs at least two keys");
    // PositionAt clamps its time to 0 at the lowest and blends from the first key onwards, so that
    // key has to sit at 0.
    if (p.keys.front().t != 0.0f) n.Member("keys").Fail("the first key is at t 0");
    // Compared exactly, without a tolerance: the file must repeat the same three numbers, or the
    // platform would leap when its time wraps.
    if (p.keys.front().at != p.keys.back().at)
        n.Member("keys").Fail("the last key must return to the first, so the loop closes");
    p.place = n.place();
    return p;
}

TrolleyPlan ReadTrolley(const Node& n) {
    n.OnlyKeys({"track", "speed", "gaps", "button"});
    TrolleyPlan t;
    t.present = true;
    for (const Node& p : n.Member("track").Items()) t.track.push_back(p.Vec3());
    if (t.track.size() < 3) n.Member("track").Fail("a track needs at least three points");
    if (n.Has("speed")) t.speed = n.Member("speed").Float(1, 30);
    // Read after the track because the limits depend on its length. The key must be there, but its
    // list may be empty.
    for (const Node& g : n.Member("gaps").Items()) {
        g.OnlyKeys({"from", "to"});
        const int last = static_cast<int>(t.track.size()) - 1;
        // Both ends stay off the first and last waypoints: with 6 points `last` is 5 and 1 to 4
        // are allowed. With 3 points only index 1 is left, so no gap can fit.
        TrackGap gap{g.Member("from").Int(1, last - 1), g.Member("to").Int(1, last - 1)};
        if (gap.to <= gap.from) g.Member("to").Fail("a gap ends at a later waypoint than it starts");
        // Gaps need track between them: after a gap from 1 to 2 the next may start at 3, not at 2.
        if (!t.gaps.empty() && gap.from <= t.gaps.back().to)
            g.Member("from").Fail("gaps follow each other along the track");
        t.gaps.push_back(gap);
    }
    if (n.Has("button")) t.button = n.Member("button").Name();
    t.place = n.place();
    return t;
}

RouteStep ReadStep(const Node& n) {
    RouteStep s;
    s.place = n.place();
    // The first key found in this chain decides the kind, and OnlyKeys then refuses the others: a
    // step with both "go" and "jump" fails on the unknown key "jump".
    if (n.Has("go")) {
        n.OnlyKeys({"go", "sprint"});
        s.kind = StepKind::Go;
        s.at = n.Member("go").Vec3();
        if (n.Has("sprint")) s.sprint = n.Member("sprint").Bool();
    } else if (n.Has("jump")) {
        n.OnlyKeys({"jump"});
        if (!n.Member("jump").Bool()) n.Member("jump").Fail("write the step as {\"jump\": true}");
        s.kind = StepKind::Jump;
    } else if (n.Has("wait")) {
        n.OnlyKeys({"wait"});
        s.kind = StepKind::Wait;
        s.seconds = n.Member("wait").Float(0, 120);
    } else if (n.Has("waitPlatform")) {
        n.OnlyKeys({"waitPlatform", "near", "within"});
        s.kind = StepKind::WaitPlatform;
        s.name = n.Member("waitPlatform").Name();
        // Kept in `at`, which RouteLine later takes as the place where the platform is boarded or
        // has carried its rider.
        s.at = n.Member("near").Vec3();
        if (n.Has("within")) s.within = n.Member("within").Float(0.01, 10);
    } else if (n.Has("board")) {
        n.OnlyKeys({"board"});
        s.kind = StepKind::Board;
        s.name = n.Member("board").Name();
    } else if (n.Has("ride")) {
        n.OnlyKeys({"ride"});
        if (!n.Member("ride").Bool()) n.Member("ride").Fail("write the step as {\"ride\": true}");
        s.kind = StepKind::Ride;
    } else if (n.Has("look")) {
        n.OnlyKeys({"look", "frames"});
        s.kind = StepKind::Look;
        s.look = n.Member("look").Vec2(200);
        s.frames = n.Has("frames") ? n.Member("frames").Int(1, 600) : 1;
    } else if (n.Has("tap")) {
        n.OnlyKeys({"tap"});
        s.kind = StepKind::Tap;
        s.name = n.Member("tap").Name();
    } else if (n.Has("waitActive")) {
        n.OnlyKeys({"waitActive"});
        s.kind = StepKind::WaitActive;
        s.name = n.Member("waitActive").Name();
    } else if (n.Has("fallHere")) {
        n.OnlyKeys({"fallHere"});
        s.kind = StepKind::FallHere;
        s.at = n.Member("fallHere").Vec3();
        // Only x and z are measured: [0, -5, 0] has length 0 on the ground plane and fails, while
        // [0, 0, 1] passes.
        if (glm::length(glm::vec2(s.at.x, s.at.z)) < 0.5f)
            n.Member("fallHere").Fail("the way off the route must point somewhere");
    } else {
        n.Fail(
            "a route step is one of go, jump, wait, waitPlatform, board, ride, look, tap, waitActive, "
            "fallHere");
    }
    return s;
}

TutorialStep ReadTutorialStep(const Node& n) {
    n.OnlyKeys({"teach", "button", "hint", "keysHint", "padHint"});
    TutorialStep t;
    t.place = n.place();
    t.teach = n.Member("teach").Text();
    if (t.teach == "stick" || t.teach == "camera") {
        if (n.Has("button"))
            n.Member("button").Fail("the " + t.teach + " is made by the level; it names no button");
        t.hint = n.Member("hint").Text();
        if (t.hint.empty()) n.Member("hint").Fail("a hint says what to do");
        if (n.Has("keysHint")) t.keysHint = n.Member("keysHint").Text();
        if (n.Has("padHint")) t.padHint = n.Member("padHint").Text();
    } else if (t.teach == "button") {
        t.button = n.Member("button").Name();
        // Here the hint is a name, not a sentence as in the branch above, so spaces and
        // punctuation are refused.
        t.hint = n.Member("hint").Name();
    } else {
        n.Member("teach").Fail("expected \"stick\", \"camera\" or \"button\"");
    }
    return t;
}

LevelPlan Read(const json& doc, const std::string& name) {
    // The root has an empty place, so its keys are named without a prefix, and an error about the
    // root itself shows "(top)".
    const Node top(doc, "");
    top.OnlyKeys({"index", "title", "kind", "look", "start", "ground", "fallZones", "checkpoints", "pickups",
                  "platforms", "trolley", "decor", "tutorial", "route"});
    LevelPlan l;
    l.file = name;
    l.index = top.Member("index").Int(0, 99);
    l.title = top.Member("title").Text();
    if (l.title.empty() || l.title.size() > 40)
        top.Member("title").Fail("a level's name has 1 to 40 characters");
    l.kind = top.Has("kind") ? ReadKind(top.Member("kind")) : LevelKind::Regular;
    if (top.Has("look")) ReadLook(top.Member("look"), l.look);
    const Node start = top.Member("start");
    start.OnlyKeys({"at", "facing"});
    l.startAt = start.Member("at").Vec3();
    if (start.Has("facing")) l.startFacing = start.Member("facing").Float(-360, 360);
    // The lists read without a Has test must be present, though they may be empty as far as this
    // reader goes. The others may be left out.
    for (const Node& b : top.Member("ground").Items()) l.ground.push_back(ReadBlock(b, true));
    for (const Node& b : top.Member("fallZones").Items()) l.fallZones.push_back(ReadBlock(b, false));
    for (const Node& c : top.Member("checkpoints").Items()) {
        c.OnlyKeys({"at", "facing", "width"});
        CheckPointPlan cp;
        cp.at = c.Member("at").Vec3();
        if (c.Has("facing")) cp.facing = c.Member("facing").Float(-360, 360);
        if (c.Has("width")) cp.width = c.Member("width").Float(1, 20);
        cp.place = c.place();
        l.checkpoints.push_back(cp);
    }
    if (top.Has("pickups"))
        for (const Node& p : top.Member("pickups").Items()) {
            p.OnlyKeys({"at"});
            l.pickups.push_back({p.Member("at").Vec3(), p.place()});
        }
    std::set<std::string> ids;
    if (top.Has("platforms"))
        for (const Node& p : top.Member("platforms").Items()) {
            l.platforms.push_back(ReadPlatform(p));
            // FindPlatform returns the first match, so a second platform with the same id could
            // not be reached by name.
            if (!ids.insert(l.platforms.back().id).second) p.Member("id").Fail("the id is used twice");
        }
    if (top.Has("trolley")) l.trolley = ReadTrolley(top.Member("trolley"));
    if (top.Has("decor"))
        for (const Node& d : top.Member("decor").Items()) {
            d.OnlyKeys({"mesh", "at", "size", "yaw", "color"});
            DecorPlan s;
            s.mesh = ReadMesh(d.Member("mesh"));
            s.at = d.Member("at").Vec3();
            s.size = d.Member("size").Size();
            if (d.Has("yaw")) s.yaw = d.Member("yaw").Float(-360, 360);
            s.color = d.Member("color").Color();
            s.place = d.place();
            l.decor.push_back(s);
        }
    if (top.Has("tutorial")) {
        // The kind is already settled here, Regular for a file that names none, so a tutorial list
        // needs "kind": "tutorial" written out. A tutorial level without the list is accepted at
        // this point.
        if (l.kind != LevelKind::Tutorial)
            top.Member("tutorial").Fail("only the tutorial level teaches steps");
        for (const Node& t : top.Member("tutorial").Items()) l.tutorial.push_back(ReadTutorialStep(t));
    }
    // Each step is checked by itself. Whether a platform it names exists is not asked here;
    // FindPlatform gives null for one that does not.
    for (const Node& s : top.Member("route").Items()) l.route.push_back(ReadStep(s));
    return l;
}

}  // namespace

glm::vec3 PlatformPlan::PositionAt(float t) const {
    if (keys.empty()) return glm::vec3(0.0f);
    const float period = Period();
    if (period <= 0.0f) return keys.front().at;
    // Negative times count as 0 and later ones wrap: with a period of 8, t 19 becomes 3.
    t = std::fmod(std::max(t, 0.0f), period);
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].t) {
            // Stops at the first key not earlier than t and blends in a straight line from the one
            // before: between keys at 2 and 6, t 3 gives u 0.25, a quarter of the way.
            const float u = (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t);
            return glm::mix(keys[i - 1].at, keys[i].at, u);
        }
    return keys.back().at;
}

// The pointer leads into `platforms`, so it must not be kept once that vector changes or the plan
// is gone.
const PlatformPlan* LevelPlan::FindPlatform(const std::string& id) const {
    for (const auto& p : platforms)
        if (p.id == id) return &p;
    return nullptr;
}

const char* MeshName(rh::MeshKind kind) {
    // The kind is used as the index, so the order must match rh::MeshKind. ReadMesh accepts these
    // same spellings, so changing one changes the file format.
    static const char* names[kMeshKinds] = {"Box",       "Sphere",  "Cylinder", "Capsule", "Plane",
                                            "Character", "Trolley", "Arrow",    "Ring"};
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kMeshKinds ? names[k] : "Box";
}

const char* KindName(LevelKind kind) {
    switch (kind) {
        case LevelKind::Regular:
            return "regular";
        case LevelKind::NoLives:
            return "no-lives";
        case LevelKind::RideOnly:
            return "ride-only";
        case LevelKind::Tutorial:
            return "tutorial";
    }
    return "?";
}

bool IsSafeLevelName(const std::string& name) {
    // No dot or slash passes, so the name with ".json" added stays a single file name in the
    // folder it is joined to. The cast is needed because isalnum is undefined for negative char
    // values.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

LoadedLevel ParseLevel(const std::string& text, const std::string& fileLabel, const std::string& name) {
    LoadedLevel out;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        out.error = fileLabel + ": malformed JSON at byte " + std::to_string(e.byte);
        return out;
    } catch (const json::exception& e) {
        // A number beyond double range; the parser's own message says nowhere where it stood.
        if (const auto found = rh::FirstOverflowingNumber(text)) {
            // Counts lines from 1: the newlines before the number's offset, plus one.
            const auto line =
                1 + std::count(text.begin(), text.begin() + static_cast<long>(found->first), '\n');
            out.error = fileLabel + ": line " + std::to_string(line) + ": number " + found->second +
                        " is beyond range (at byte " + std::to_string(found->first) + ")";
        } else {
            out.error = fileLabel + ": unreadable JSON (" + e.what() + ")";
        }
        return out;
    }
    try {
        out.plan = Read(doc, name);
        // Reached only when Read has returned. If it throws, the plan keeps its defaults, so
        // callers must test `ok` before using it.
        out.ok = true;
    } catch (const BadLevel& e) {
        out.error = fileLabel + ": " + e.what();
    } catch (const std::exception& e) {
        out.error = fileLabel + ": " + e.what();
    }
    return out;
}

LoadedLevel LoadLevel(const std::filesystem::path& levelsDir, const std::string& name) {
    LoadedLevel out;
    if (!IsSafeLevelName(name)) {
        out.error = "level name '" + name + "' is not a plain name (letters, digits, '_' and '-')";
        return out;
    }
    const std::filesystem::path path = levelsDir / (name + ".json");
    // Binary mode keeps the byte offsets in parse errors equal to those in the file, with no
    // translation of line ends on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = path.string() + ": no such level file";
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseLevel(ss.str(), path.string(), name);
}

}  // namespace levels
