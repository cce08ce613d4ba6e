#include "app/Driver.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Store.h"
#include "platform/engine/Ui.h"

namespace rh {

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

namespace {
// The text after the first n words of a line, as written.
std::string RestAfter(const std::string& line, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    if (i < line.size()) ++i;
    return i <= line.size() ? line.substr(i) : std::string();
}

// A finite number: nan, inf and numbers beyond double range are no number a script means.
bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A number that is turned into a whole count (frames, a stored int, lines): it must lie in [lo, hi] so that
// the conversion is exact, not undefined.
bool ParseInRange(const std::string& s, double lo, double hi, double& out) {
    return ParseNumber(s, out) && out >= lo && out <= hi;
}

// The longest run a script may ask for at once: a day of frames.
constexpr double kMaxFrames = 24.0 * 3600.0 * 60.0;
constexpr double kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
}  // namespace

bool Driver::Fail(const std::string& why) {
    error_ = why;
    return false;
}

void Driver::Step() {
    if (step_)
        step_();
    else
        host_.Tick();
}

bool Driver::Run(std::istream& script, const std::string& name) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool ran = RunLine(line);
        if (ran && host_.stalled()) Fail("a worker's answer never arrived; the run stopped");
        if (!ran || host_.stalled()) {
            error_ = name + ":" + std::to_string(number) + ": " + error_ + "  [" + line + "]";
            return false;
        }
        if (host_.engine().quitRequested()) break;
    }
    return true;
}

bool Driver::RunLine(const std::string& raw) {
    const size_t hash = raw.find('#');
    // A '#' inside double quotes belongs to the text.
    size_t cut = std::string::npos;
    bool q = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') q = !q;
        if (raw[i] == '#' && !q) {
            cut = i;
            break;
        }
    }
    (void)hash;
    const std::string line = raw.substr(0, cut);
    const auto w = SplitWords(line);
    if (w.empty()) return true;
    Engine& engine = host_.engine();
    const std::string& cmd = w[0];
    auto need = [&](size_t n) { return w.size() >= n; };

    if (cmd == "frames" || cmd == "wait") {
        double v;
        const double max = cmd == "frames" ? kMaxFrames : kMaxFrames / 60.0;
        if (!need(2) || !ParseInRange(w[1], 0, max, v))
            return Fail(cmd + " needs a number from 0 to " + std::to_string(static_cast<long long>(max)));
        if (step_ && cmd == "wait") {
            const double until = host_.RealTime() + v;
            while (host_.RealTime() < until && !engine.quitRequested()) Step();
            return true;
        }
        const long long n = cmd == "frames" ? static_cast<long long>(v) : std::llround(v * 60.0);
        for (long long i = 0; i < n && !engine.quitRequested(); ++i) Step();
        return true;
    }
    if (cmd == "load") {
        if (!need(2)) return Fail("load needs a scene name");
        if (!engine.LoadSceneNow(w[1])) return Fail("scene '" + w[1] + "' did not load");
        return true;
    }
    if (cmd == "press") {
        if (!need(2)) return Fail("press needs an operation");
        return Press(w[1], w.size() > 2 ? &w[2] : nullptr);
    }
    if (cmd == "call") {
        if (!need(2)) return Fail("call needs TYPE.OP");
        return Call(w[1], w.size() > 2 ? &w[2] : nullptr);
    }
    if (cmd == "key") {
        if (!need(3) || (w[1] != "down" && w[1] != "up")) return Fail("key down|up NAME");
        engine.input().SetKey(w[2], w[1] == "down");
        return true;
    }
    if (cmd == "move" || cmd == "look") {
        double x, y;
        if (!need(3) || !ParseNumber(w[1], x) || !ParseNumber(w[2], y)) return Fail(cmd + " needs two numbers");
        if (cmd == "move")
            engine.input().stick = glm::vec2(static_cast<float>(x), static_cast<float>(y));
        else
            engine.input().AddLook(glm::vec2(static_cast<float>(x), static_cast<float>(y)));
        return true;
    }
    if (cmd == "tap" || cmd == "touch") {
        // tap X Y: a press and release at a screen point over two frames; touch down|move|up X Y.
        if (cmd == "tap") {
            double x, y;
            if (!need(3) || !ParseNumber(w[1], x) || !ParseNumber(w[2], y)) return Fail("tap X Y");
            const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
            engine.input().PointerDown(p);
            Step();
            engine.input().PointerUp(p);
            Step();
            return true;
        }
        double x, y;
        if (!need(4) || !ParseNumber(w[2], x) || !ParseNumber(w[3], y)) return Fail("touch down|move|up X Y");
        const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
        if (w[1] == "down") engine.input().PointerDown(p);
        else if (w[1] == "move") engine.input().PointerMove(p);
        else if (w[1] == "up") engine.input().PointerUp(p);
        else return Fail("touch down|move|up X Y");
        return true;
    }
    if (cmd == "net") {
        if (!need(2) || (w[1] != "on" && w[1] != "off")) return Fail("net on|off");
        host_.SetReachable(w[1] == "on");
        return true;
    }
    if (cmd == "app") {
        if (!need(2)) return Fail("app pause|resume|quit");
        if (w[1] == "pause") host_.SetUserForeground(false);
        else if (w[1] == "resume") host_.SetUserForeground(true);
        else if (w[1] == "quit") engine.Quit();
        else return Fail("app pause|resume|quit");
        return true;
    }
    if (cmd == "store") {
        double v;
        if (!need(4) || !ParseNumber(w[3], v)) return Fail("store set|setf KEY VALUE");
        if (w[1] == "set" && !ParseInRange(w[3], kIntMin, kIntMax, v))
            return Fail("store set needs a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
        if (w[1] == "setf" && !ParseInRange(w[3], -FLT_MAX, FLT_MAX, v)) return Fail("store setf needs a float's number");
        if (w[1] == "set") engine.store().SetInt(w[2], static_cast<int>(std::llround(v)));
        else if (w[1] == "setf") engine.store().SetFloat(w[2], static_cast<float>(v));
        else return Fail("store set|setf KEY VALUE");
        return true;
    }
    if (cmd == "timescale") {
        double v;
        if (!need(2) || !ParseInRange(w[1], 0, 100, v)) return Fail("timescale needs a number from 0 to 100");
        Time::SetTimeScale(static_cast<float>(v));
        return true;
    }
    if (cmd == "mark") {
        mark_ = host_.lines().size();
        return true;
    }
    if (cmd == "expect") return Expect(w, line);
    if (auto it = handlers_.find(cmd); it != handlers_.end()) {
        std::string err;
        if (!it->second(std::vector<std::string>(w.begin() + 1, w.end()), err)) return Fail(err.empty() ? cmd + " failed" : err);
        return true;
    }
    return Fail("unknown command '" + cmd + "'");
}

GameObject* Driver::AnyObject(const std::string& name) const {
    GameObject* inactive = nullptr;
    for (auto& o : host_.engine().objects()) {
        if (o->destroyed() || o->name != name) continue;
        if (o->activeInHierarchy()) return o.get();
        if (!inactive) inactive = o.get();
    }
    return inactive;
}

bool Driver::Press(const std::string& op, const std::string* arg) {
    UiSystem& ui = host_.engine().ui();
    const Value want = arg ? ParseValue(*arg) : Value{};
    Button* chosen = nullptr;
    bool covered = false;
    for (Button* b : ui.PressableButtons()) {
        for (const Binding& bind : b->onClick)
            if (bind.operation == op && (!arg || ValuesEqual(bind.argument, want))) {
                if (ui.Reachable(*b))
                    chosen = b;  // the topmost wins
                else
                    covered = true;
            }
    }
    if (!chosen)
        return Fail(covered ? "the button bound to " + op + " is covered by another element"
                            : "no visible, interactable button is bound to " + op);
    chosen->Click();
    return true;
}

bool Driver::Call(const std::string& target, const std::string* arg) {
    const size_t dot = target.find('.');
    if (dot == std::string::npos) return Fail("call needs TYPE.OP");
    const std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) return Fail("no component type " + typeName);
    const OperationInfo* op = type->FindOperation(opName);
    if (!op) return Fail(typeName + " has no operation " + opName);
    Component* found = nullptr;
    for (auto& o : host_.engine().objects()) {
        if (o->destroyed()) continue;
        Component* c = o->GetComponent(*type);
        if (c && (!found || (c->isActiveAndEnabled() && !found->isActiveAndEnabled()))) found = c;
    }
    if (!found) return Fail("no live " + typeName);
    const Value v = arg ? ParseValue(*arg) : Value{};
    host_.engine().Guard([&] { op->call(*found, v); });
    return true;
}

bool Driver::HasLine(char kind, const std::string& text, bool prefix) const {
    const auto& lines = host_.lines();
    for (size_t i = mark_; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t sp = l.find(' ');
        if (sp == std::string::npos || sp + 3 > l.size() || l[sp + 1] != kind) continue;
        const std::string body = l.substr(sp + 3);
        if (prefix ? body.rfind(text, 0) == 0 : body == text) return true;
    }
    return false;
}

int Driver::CountLines(char kind, const std::string& text) const {
    int n = 0;
    const auto& lines = host_.lines();
    for (size_t i = mark_; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t sp = l.find(' ');
        if (sp != std::string::npos && sp + 3 <= l.size() && l[sp + 1] == kind && l.substr(sp + 3) == text) ++n;
    }
    return n;
}

bool Driver::Expect(const std::vector<std::string>& w, const std::string& line) {
    if (w.size() < 2) return Fail("expect what?");
    Engine& engine = host_.engine();
    const std::string& what = w[1];
    const std::string rest2 = RestAfter(line, 2);
    if (what == "scene") {
        if (w.size() < 3) return Fail("expect scene NAME");
        if (engine.activeSceneName() != w[2]) return Fail("the scene is '" + engine.activeSceneName() + "'");
        return true;
    }
    if (what == "active" || what == "inactive") {
        if (w.size() < 3) return Fail("expect active|inactive NAME");
        GameObject* o = AnyObject(w[2]);
        if (!o) return Fail("no object '" + w[2] + "'");
        if (o->activeInHierarchy() != (what == "active")) return Fail("'" + w[2] + "' is " + (o->activeInHierarchy() ? "active" : "inactive"));
        return true;
    }
    if (what == "gone") {
        if (w.size() < 3) return Fail("expect gone NAME");
        if (AnyObject(w[2])) return Fail("'" + w[2] + "' still exists");
        return true;
    }
    if (what == "store" || what == "storef") {
        double v;
        if (w.size() < 4 || !ParseNumber(w[3], v)) return Fail("expect store KEY VALUE");
        if (what == "store" && !ParseInRange(w[3], kIntMin, kIntMax, v))
            return Fail("expect store needs a whole number from " + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX));
        if (what == "store") {
            const int got = engine.store().GetInt(w[2]);
            if (got != static_cast<int>(std::llround(v))) return Fail(w[2] + " is " + std::to_string(got));
        } else {
            const float got = engine.store().GetFloat(w[2]);
            if (std::abs(got - v) > 1e-4) return Fail(w[2] + " is " + std::to_string(got));
        }
        return true;
    }
    if (what == "log" || what == "nolog" || what == "error") {
        const bool found = HasLine('I', rest2, false) || HasLine('E', rest2, false);
        if (what == "log" && !found) return Fail("no log line '" + rest2 + "'");
        if (what == "error" && !HasLine('E', rest2, false)) return Fail("no error line '" + rest2 + "'");
        if (what == "nolog" && found) return Fail("the log line '" + rest2 + "' appeared");
        return true;
    }
    if (what == "noerrors") {
        const auto& lines = host_.lines();
        for (size_t i = mark_; i < lines.size(); ++i) {
            const size_t sp = lines[i].find(' ');
            if (sp != std::string::npos && lines[i].compare(sp, 3, " E ") == 0) return Fail("error line: " + lines[i]);
        }
        return true;
    }
    if (what == "event") {
        // An analytics call whose text starts with the given words.
        if (!HasLine('A', rest2, true)) return Fail("no analytics call '" + rest2 + "'");
        return true;
    }
    if (what == "line" || what == "noline") {
        if (w.size() < 3 || w[2].size() != 1) return Fail("expect line KIND TEXT");
        const std::string text = RestAfter(line, 3);
        const bool found = HasLine(w[2][0], text, false);
        if (what == "line" && !found) return Fail("no line '" + w[2] + " " + text + "'");
        if (what == "noline" && found) return Fail("the line '" + w[2] + " " + text + "' appeared");
        return true;
    }
    if (what == "count") {
        double n;
        if (w.size() < 5 || w[2].size() != 1 || !ParseNumber(w[3], n)) return Fail("expect count KIND N TEXT");
        if (!ParseInRange(w[3], 0, kIntMax, n)) return Fail("expect count needs a count from 0 to " + std::to_string(INT_MAX));
        const int got = CountLines(w[2][0], RestAfter(line, 4));
        if (got != static_cast<int>(n)) return Fail("counted " + std::to_string(got));
        return true;
    }
    if (what == "text") {
        if (w.size() < 3) return Fail("expect text OBJECT TEXT");
        GameObject* o = AnyObject(w[2]);
        if (!o) return Fail("no object '" + w[2] + "'");
        const Text* t = o->GetComponent<Text>();
        if (!t) return Fail("'" + w[2] + "' has no text");
        const std::string want = RestAfter(line, 3);
        if (t->text != want) return Fail("'" + w[2] + "' shows '" + t->text + "'");
        return true;
    }
    if (what == "timescale") {
        double v;
        if (w.size() < 3 || !ParseNumber(w[2], v)) return Fail("expect timescale V");
        if (std::abs(Time::timeScale() - v) > 1e-6) return Fail("the time scale is " + std::to_string(Time::timeScale()));
        return true;
    }
    if (what == "audiopause") {
        if (w.size() < 3) return Fail("expect audiopause on|off");
        if (engine.audio().pause() != (w[2] == "on")) return Fail(std::string("the audio pause is ") + (engine.audio().pause() ? "on" : "off"));
        return true;
    }
    if (what == "pressable" || what == "notpressable") {
        if (w.size() < 3) return Fail("expect pressable OP");
        bool found = false;
        for (Button* b : engine.ui().PressableButtons())
            for (const Binding& bind : b->onClick)
                if (bind.operation == w[2] && engine.ui().Reachable(*b)) found = true;
        if (found != (what == "pressable")) return Fail(w[2] + (found ? " can be pressed" : " cannot be pressed"));
        return true;
    }
    return Fail("unknown expectation '" + what + "'");
}

}  // namespace rh
