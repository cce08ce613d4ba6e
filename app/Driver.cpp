/*
 * Runs scripts against the game host, one command per line, and stops at the first line that
 * fails. Run reads and numbers the lines; RunLine strips the comment, splits the words and looks
 * for a built-in command, then for a registered handler. The built-in commands and the
 * expectations behind "expect" are tables, from which Dispatch picks a row by its word and checks
 * the argument count. Failures go through Fail into error_, and Run adds the script name and line
 * number. Commands that let frames pass call Step, and expectations about log lines look only at
 * lines from mark_ on.
 */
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

// Splits at blanks and tabs outside double quotes and drops the quotes themselves: store set "best
// score" 5 gives four words, the third being best score. A quote may open in the middle of a word,
// so a"b c"d is the single word ab cd. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            // A quote alone makes a word, so "" yields an empty argument instead of vanishing;
            // cur.empty() could not tell the two cases apart.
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
    // The last word has no blank after it, so it is added here.
    if (any) words.push_back(cur);
    return words;
}

namespace {
// '#' starts a comment, except inside double quotes, where it belongs to the text.
std::string WithoutComment(const std::string& raw) {
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') quoted = !quoted;
        if (raw[i] == '#' && !quoted) return raw.substr(0, i);
    }
    return raw;
}

// The text after the first n words of a line, as written.
std::string RestAfter(const std::string& line, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    // Skips just one separator. Further blanks belong to the text, so an expected log line may
    // itself begin with a blank.
    if (i < line.size()) ++i;
    return i <= line.size() ? line.substr(i) : std::string();
}

// A finite number: nan, inf and numbers beyond double range are no number a script means.
bool ParseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        // stod stops at the first character it cannot use, so 12x would pass as 12 without the
        // length check. Text with no number at all makes it throw, which the catch turns into
        // false.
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
// A double holds every 32-bit int exactly, so comparing against these limits has no rounding error
// at either end.
constexpr double kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
}  // namespace

// Always returns false, so a handler can record its reason and fail in a single return statement.
bool Driver::Fail(const std::string& why) {
    error_ = why;
    return false;
}

// A step function, when set, replaces the plain host tick. Commands must advance the game through
// here, or they would bypass that function.
void Driver::Step() {
    if (step_)
        step_();
    else
        host_.Tick();
}

// Returns true at the end of the script or after a quit that no further command follows; an empty
// script passes. On false, error_ holds the place, the reason and the line's text.
bool Driver::Run(std::istream& script, const std::string& name) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        // getline removes only the line feed, so a script with CRLF endings would otherwise carry
        // a carriage return into its last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool ran = RunLine(line);
        // Only a command that succeeded gets this message; one that failed keeps its own, more
        // exact reason.
        if (ran && host_.stalled()) Fail("a worker's answer never arrived; the run stopped");
        if (!ran || host_.stalled()) {
            // For example, a failed third line of a script named demo reads: demo:3: the scene is
            // 'Menu'  [expect scene Game].
            error_ = name + ":" + std::to_string(number) + ": " + error_ + "  [" + line + "]";
            return false;
        }
        // Tested after each command, not just after "app quit", since a pressed button or a
        // passing frame can also make the game quit.
        if (host_.engine().quitRequested()) {
            // Whatever follows the quit would pass unchecked: a script that says more is a broken script.
            const int quitAt = number;
            while (std::getline(script, line)) {
                ++number;
                if (!SplitWords(WithoutComment(line)).empty()) {
                    error_ = name + ":" + std::to_string(number) + ": the game quit at line " +
                             std::to_string(quitAt) + ", so this line never ran  [" + line + "]";
                    return false;
                }
            }
            break;
        }
    }
    return true;
}

// One line as the commands see it: its words and its text without the comment.
struct Driver::Line {
    // Both members refer to locals of RunLine, so a Line is valid only during that call and must
    // not be stored.
    const std::vector<std::string>& w;
    const std::string& text;
    std::string Rest(int words) const { return RestAfter(text, words); }
};

// A command or an expectation: its word, what follows it (for the usage text), how many words may follow
// it, and what it does. The arguments are counted before the handler runs, so a handler reads w[1..]
// without checking them again.
struct Driver::Command {
    const char* word;
    const char* args;
    size_t least, most;  // words after the command's own words
    // A plain function pointer, so the table's lambdas cannot capture anything; the driver comes
    // in as a parameter instead.
    bool (*run)(Driver&, const Line&);
};

namespace {
// Stands for no upper limit on the words, for rows that end in free text. Their handlers read that
// text with Rest, which keeps its spacing.
constexpr size_t kAny = std::numeric_limits<size_t>::max();
}  // namespace

const std::vector<Driver::Command>& Driver::Commands() {
    static const std::vector<Command> table = {
        {"frames", "N", 1, 1,
         [](Driver& d, const Line& l) {
             double v;
             if (!ParseInRange(l.w[1], 0, kMaxFrames, v))
                 return d.Fail("frames needs a number from 0 to " +
                               std::to_string(static_cast<long long>(kMaxFrames)));
             // The cast drops a fraction: frames 2.9 runs two steps. The range check above keeps
             // the value well inside long long.
             const long long n = static_cast<long long>(v);
             // The quit test comes before each step, so no frame is run once the game has asked to
             // quit.
             for (long long i = 0; i < n && !d.host_.engine().quitRequested(); ++i) d.Step();
             return true;
         }},
        {"wait", "S", 1, 1,
         [](Driver& d, const Line& l) {
             double v;
             // Seconds at 60 frames each, so the limit is 86400, the same day that limits frames.
             const double max = kMaxFrames / 60.0;
             if (!ParseInRange(l.w[1], 0, max, v))
                 return d.Fail("wait needs a number from 0 to " +
                               std::to_string(static_cast<long long>(max)));
             Engine& engine = d.host_.engine();
             if (d.step_) {
                 // With a step function the length of a frame is not known here, so the wait ends
                 // by the host's real time, not by a frame count. The loop relies on the steps
                 // moving that time forward.
                 const double until = d.host_.RealTime() + v;
                 while (d.host_.RealTime() < until && !engine.quitRequested()) d.Step();
                 return true;
             }
             // Without a step function, waiting is counting frames at 60 per second: wait 0.5 runs
             // 30 steps, and wait 0.01 is 0.6 of a frame, rounded to one.
             const long long n = std::llround(v * 60.0);
             for (long long i = 0; i < n && !engine.quitRequested(); ++i) d.Step();
             return true;
         }},
        {"load", "SCENE", 1, 1,
         [](Driver& d, const Line& l) {
             if (!d.host_.engine().LoadSceneNow(l.w[1])) return d.Fail("scene '" + l.w[1] + "' did not load");
             return true;
         }},
        {"press", "OP [ARG]", 1, 2,
         [](Driver& d, const Line& l) { return d.Press(l.w[1], l.w.size() > 2 ? &l.w[2] : nullptr); }},
        {"call", "TYPE.OP [ARG]", 1, 2,
         [](Driver& d, const Line& l) { return d.Call(l.w[1], l.w.size() > 2 ? &l.w[2] : nullptr); }},
        {"key", "down|up NAME", 2, 2,
         [](Driver& d, const Line& l) {
             if (l.w[1] != "down" && l.w[1] != "up") return d.Fail("usage: key down|up NAME");
             // The game asks for keys in lower case; scripts may write them as the README does ("Escape").
             std::string name = l.w[2];
             // The detour through unsigned char matters, because tolower is undefined for negative
             // values, which a plain char can hold for bytes outside ASCII.
             for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
             d.host_.engine().input().SetKey(name, l.w[1] == "down");
             return true;
         }},
        {"move", "X Y", 2, 2,
         [](Driver& d, const Line& l) {
             glm::vec2 p;
             if (!d.Point(l, 1, p)) return d.Fail("move needs two numbers");
             d.host_.engine().input().stick = p;
             return true;
         }},
        {"look", "DX DY", 2, 2,
         [](Driver& d, const Line& l) {
             glm::vec2 p;
             if (!d.Point(l, 1, p)) return d.Fail("look needs two numbers");
             d.host_.engine().input().AddLook(p);
             return true;
         }},
        {"tap", "X Y", 2, 2,
         [](Driver& d, const Line& l) {
             // A press and a release at a screen point, over two frames.
             glm::vec2 p;
             if (!d.Point(l, 1, p)) return d.Fail("usage: tap X Y");
             d.host_.engine().input().PointerDown(p);
             // The frame between press and release lets the game see the pointer held down;
             // without it both would arrive before any frame had run.
             d.Step();
             d.host_.engine().input().PointerUp(p);
             d.Step();
             return true;
         }},
        {"touch", "down|move|up X Y", 3, 3,
         [](Driver& d, const Line& l) {
             glm::vec2 p;
             // The coordinates start at the third word here, since w[1] is the action.
             if (!d.Point(l, 2, p)) return d.Fail("usage: touch down|move|up X Y");
             InputState& input = d.host_.engine().input();
             if (l.w[1] == "down")
                 input.PointerDown(p);
             else if (l.w[1] == "move")
                 input.PointerMove(p);
             else if (l.w[1] == "up")
                 input.PointerUp(p);
             else
                 return d.Fail("usage: touch down|move|up X Y");
             return true;
         }},
        {"net", "on|off", 1, 1,
         [](Driver& d, const Line& l) {
             if (l.w[1] != "on" && l.w[1] != "off") return d.Fail("usage: net on|off");
             d.host_.SetReachable(l.w[1] == "on");
             return true;
         }},
        {"app", "pause|resume|quit", 1, 1,
         [](Driver& d, const Line& l) {
             if (l.w[1] == "pause")
                 d.host_.SetUserForeground(false);
             else if (l.w[1] == "resume")
                 d.host_.SetUserForeground(true);
             else if (l.w[1] == "quit")
                 d.host_.engine().Quit();
             else
                 return d.Fail("usage: app pause|resume|quit");
             return true;
         }},
        {"store", "set|setf KEY VALUE", 3, 3,
         [](Driver& d, const Line& l) {
             double v;
             Store& store = d.host_.engine().store();
             if (l.w[1] == "set") {
                 if (!ParseInRange(l.w[3], kIntMin, kIntMax, v))
                     return d.Fail("store set needs a whole number from " + std::to_string(INT_MIN) + " to " +
                                   std::to_string(INT_MAX));
                 // Rounds to the nearest whole number, so store set coins 2.6 stores 3. The store
                 // expectation rounds in the same way, and the two therefore agree on the same
                 // text.
                 store.SetInt(l.w[2], static_cast<int>(std::llround(v)));
             } else if (l.w[1] == "setf") {
                 // Converting a double beyond the float range is undefined, so the limits are
                 // tested before the cast.
                 if (!ParseInRange(l.w[3], -FLT_MAX, FLT_MAX, v))
                     return d.Fail("store setf needs a float's number");
                 store.SetFloat(l.w[2], static_cast<float>(v));
             } else {
                 return d.Fail("usage: store set|setf KEY VALUE");
             }
             return true;
         }},
        {"timescale", "V", 1, 1,
         [](Driver& d, const Line& l) {
             double v;
             if (!ParseInRange(l.w[1], 0, 100, v)) return d.Fail("timescale needs a number from 0 to 100");
             Time::SetTimeScale(static_cast<float>(v));
             return true;
         }},
        {"mark", "", 0, 0,
         [](Driver& d, const Line&) {
             // Keeps the present number of lines as a start index. HasLine, CountLines and the
             // noerrors expectation begin there, so lines written before the mark no longer count
             // for or against the script.
             d.mark_ = d.host_.lines().size();
             return true;
         }},
        {"expect", "WHAT ...", 1, kAny, [](Driver& d, const Line& l) { return d.Expect(l); }},
    };
    return table;
}

// Reads two neighbouring words as x and y. The caller's row must guarantee that both exist, which
// the argument counts do. If either is no number, out stays untouched.
bool Driver::Point(const Line& l, size_t first, glm::vec2& out) const {
    double x, y;
    if (!ParseNumber(l.w[first], x) || !ParseNumber(l.w[first + 1], y)) return false;
    out = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// Builds the text from the same row that sets the argument limits: prefix "expect " with the store
// row gives expect store KEY V. A row without arguments gets no trailing blank.
std::string Driver::Usage(const Command& c, const char* prefix) {
    std::string u = std::string(prefix) + c.word;
    if (*c.args) u += std::string(" ") + c.args;
    return u;
}

// Finds the row for the word at index at, checks the count and runs it. Commands use at 0 and an
// empty prefix; expectations use at 1, because w[0] is "expect".
bool Driver::Dispatch(const std::vector<Command>& table, const Line& l, size_t at, const char* prefix) {
    const std::string& word = l.w[at];
    for (const Command& c : table) {
        if (word != c.word) continue;
        // Counts only the words behind the matched one. For expect store coins 5 there are four
        // words and at is 1, so after is 4 - 1 - 1 = 2, just what that row demands.
        const size_t after = l.w.size() - at - 1;
        if (after < c.least || after > c.most) return Fail("usage: " + Usage(c, prefix));
        return c.run(*this, l);
    }
    std::string known;
    for (const Command& c : table) known += (known.empty() ? "" : ", ") + std::string(c.word);
    return Fail("unknown " + std::string(*prefix ? "expectation" : "command") + " '" + word + "' (" + known +
                ")");
}

// An empty or comment-only line succeeds without doing anything. Built-in words are tried before
// the registered handlers, so a handler under a built-in word would never be reached.
bool Driver::RunLine(const std::string& raw) {
    const std::string text = WithoutComment(raw);
    const auto w = SplitWords(text);
    if (w.empty()) return true;
    const Line line{w, text};
    for (const Command& c : Commands())
        if (w[0] == c.word) return Dispatch(Commands(), line, 0, "");
    if (auto it = handlers_.find(w[0]); it != handlers_.end()) {
        std::string err;
        // A handler gets the arguments without its own word, unlike built-in rows, which see the
        // whole line. If it fails without giving a reason, the message is made from the word.
        if (!it->second(std::vector<std::string>(w.begin() + 1, w.end()), err))
            return Fail(err.empty() ? w[0] + " failed" : err);
        return true;
    }
    // Lists built-in and registered words together, which Dispatch could not do because it knows
    // only its own table.
    std::string known;
    for (const Command& c : Commands()) known += (known.empty() ? "" : ", ") + std::string(c.word);
    for (const auto& [word, handler] : handlers_) known += ", " + word;
    return Fail("unknown command '" + w[0] + "' (" + known + ")");
}

// Finds an object by name, preferring one that is active in the hierarchy and otherwise taking the
// first inactive one. Destroyed objects are skipped even while still listed. Returns null if
// nothing matches; the engine keeps ownership of the result.
GameObject* Driver::AnyObject(const std::string& name) const {
    GameObject* inactive = nullptr;
    for (auto& o : host_.engine().objects()) {
        if (o->destroyed() || o->name != name) continue;
        if (o->activeInHierarchy()) return o.get();
        if (!inactive) inactive = o.get();
    }
    return inactive;
}

// Clicks a button through its bound operation, as a player could: it must be pressable and not
// covered. Without an argument the operation name alone decides; with one, the binding's argument
// must equal it too.
bool Driver::Press(const std::string& op, const std::string* arg) {
    UiSystem& ui = host_.engine().ui();
    const Value want = arg ? ParseValue(*arg) : Value{};
    Button* chosen = nullptr;
    bool covered = false;
    for (Button* b : ui.PressableButtons()) {
        for (const Binding& bind : b->onClick)
            if (bind.operation == op && (!arg || ValuesEqual(bind.argument, want))) {
                // The search goes on after a hit, so a later reachable button replaces an earlier
                // one. Covered matches are remembered only to give a more exact message.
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

// Runs an operation directly on a component, with no button involved. The target splits at its
// first dot, and type, operation and live component are looked up in turn, each with its own
// message.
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
        // Takes the first component found, but lets an active and enabled one replace one that is
        // not. An inactive component is still called if there is no better one.
        if (c && (!found || (c->isActiveAndEnabled() && !found->isActiveAndEnabled()))) found = c;
    }
    if (!found) return Fail("no live " + typeName);
    const Value v = arg ? ParseValue(*arg) : Value{};
    // The outcome of the operation is not examined here; a script has to check its effect with an
    // expectation.
    host_.engine().Guard([&] { op->call(*found, v); });
    return true;
}

// Looks from mark_ on for a line of the given kind, comparing the whole text or, with prefix, just
// its beginning.
bool Driver::HasLine(char kind, const std::string& text, bool prefix) const {
    const auto& lines = host_.lines();
    for (size_t i = mark_; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t sp = l.find(' ');
        if (sp == std::string::npos || sp + 3 > l.size() || l[sp + 1] != kind) continue;
        const std::string body = l.substr(sp + 3);
        // rfind with position 0 can match only at the very start, so it tests for a prefix without
        // searching the rest.
        if (prefix ? body.rfind(text, 0) == 0 : body == text) return true;
    }
    return false;
}

// Reads lines in the same layout as HasLine, but counts each whole-text match; a change to the
// layout must be made in both.
int Driver::CountLines(char kind, const std::string& text) const {
    int n = 0;
    const auto& lines = host_.lines();
    for (size_t i = mark_; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const size_t sp = l.find(' ');
        if (sp != std::string::npos && sp + 3 <= l.size() && l[sp + 1] == kind && l.substr(sp + 3) == text)
            ++n;
    }
    return n;
}

const std::vector<Driver::Command>& Driver::Expectations() {
    // Each handler sees the whole line: w[0] is "expect", w[1] the expectation's word.
    static const std::vector<Command> table = {
        {"scene", "NAME", 1, 1,
         [](Driver& d, const Line& l) {
             const std::string& now = d.host_.engine().activeSceneName();
             if (now != l.w[2]) return d.Fail("the scene is '" + now + "'");
             return true;
         }},
        {"active", "OBJECT", 1, 1, [](Driver& d, const Line& l) { return d.ExpectActive(l.w[2], true); }},
        {"inactive", "OBJECT", 1, 1, [](Driver& d, const Line& l) { return d.ExpectActive(l.w[2], false); }},
        {"gone", "OBJECT", 1, 1,
         [](Driver& d, const Line& l) {
             // An inactive object still exists and fails this check; only a missing or destroyed
             // one passes.
             if (d.AnyObject(l.w[2])) return d.Fail("'" + l.w[2] + "' still exists");
             return true;
         }},
        {"store", "KEY V", 2, 2,
         [](Driver& d, const Line& l) {
             double v;
             if (!ParseInRange(l.w[3], kIntMin, kIntMax, v))
                 return d.Fail("expect store needs a whole number from " + std::to_string(INT_MIN) + " to " +
                               std::to_string(INT_MAX));
             const int got = d.host_.engine().store().GetInt(l.w[2]);
             if (got != static_cast<int>(std::llround(v)))
                 return d.Fail(l.w[2] + " is " + std::to_string(got));
             return true;
         }},
        {"storef", "KEY V", 2, 2,
         [](Driver& d, const Line& l) {
             double v;
             if (!ParseNumber(l.w[3], v)) return d.Fail("usage: expect storef KEY V");
             const float got = d.host_.engine().store().GetFloat(l.w[2]);
             // The store returns a float, while the script's number is a double: 0.1 as a float
             // differs from 0.1 by about 1.5e-9, so an exact comparison would fail.
             if (std::abs(got - v) > 1e-4) return d.Fail(l.w[2] + " is " + std::to_string(got));
             return true;
         }},
        {"log", "TEXT", 1, kAny,
         [](Driver& d, const Line& l) {
             const std::string text = l.Rest(2);
             if (!d.HasLine('I', text, false) && !d.HasLine('E', text, false))
                 return d.Fail("no log line '" + text + "'");
             return true;
         }},
        {"nolog", "TEXT", 1, kAny,
         [](Driver& d, const Line& l) {
             const std::string text = l.Rest(2);
             if (d.HasLine('I', text, false) || d.HasLine('E', text, false))
                 return d.Fail("the log line '" + text + "' appeared");
             return true;
         }},
        {"error", "TEXT", 1, kAny,
         [](Driver& d, const Line& l) {
             const std::string text = l.Rest(2);
             if (!d.HasLine('E', text, false)) return d.Fail("no error line '" + text + "'");
             return true;
         }},
        {"noerrors", "", 0, 0,
         [](Driver& d, const Line&) {
             const auto& lines = d.host_.lines();
             for (size_t i = d.mark_; i < lines.size(); ++i) {
                 const size_t sp = lines[i].find(' ');
                 // Compares the kind letter together with the blanks around it, so an E within the
                 // text of another line does not count.
                 if (sp != std::string::npos && lines[i].compare(sp, 3, " E ") == 0)
                     return d.Fail("error line: " + lines[i]);
             }
             return true;
         }},
        {"event", "TEXT", 1, kAny,
         [](Driver& d, const Line& l) {
             // An analytics call whose text starts with the given words.
             const std::string text = l.Rest(2);
             if (!d.HasLine('A', text, true)) return d.Fail("no analytics call '" + text + "'");
             return true;
         }},
        {"line", "KIND TEXT", 1, kAny, [](Driver& d, const Line& l) { return d.ExpectLine(l, true); }},
        {"noline", "KIND TEXT", 1, kAny, [](Driver& d, const Line& l) { return d.ExpectLine(l, false); }},
        {"count", "KIND N TEXT", 3, kAny,
         [](Driver& d, const Line& l) {
             double n;
             // Tested apart from the range below, so that a word that is no number shows the
             // usage, while -1 shows the allowed range.
             if (l.w[2].size() != 1 || !ParseNumber(l.w[3], n))
                 return d.Fail("usage: expect count KIND N TEXT");
             if (!ParseInRange(l.w[3], 0, kIntMax, n))
                 return d.Fail("expect count needs a count from 0 to " + std::to_string(INT_MAX));
             // Rest(4) skips expect, count, the kind and the number. The count must match exactly:
             // with N as 2, a third matching line fails the check.
             const int got = d.CountLines(l.w[2][0], l.Rest(4));
             if (got != static_cast<int>(n)) return d.Fail("counted " + std::to_string(got));
             return true;
         }},
        {"text", "OBJECT TEXT", 1, kAny,
         [](Driver& d, const Line& l) {
             GameObject* o = d.AnyObject(l.w[2]);
             if (!o) return d.Fail("no object '" + l.w[2] + "'");
             const Text* t = o->GetComponent<Text>();
             if (!t) return d.Fail("'" + l.w[2] + "' has no text");
             // The whole text must match. With no TEXT given, Rest is empty, so the line checks
             // that the object shows nothing.
             if (t->text != l.Rest(3)) return d.Fail("'" + l.w[2] + "' shows '" + t->text + "'");
             return true;
         }},
        {"timescale", "V", 1, 1,
         [](Driver& d, const Line& l) {
             double v;
             if (!ParseNumber(l.w[2], v)) return d.Fail("usage: expect timescale V");
             if (std::abs(Time::timeScale() - v) > 1e-6)
                 return d.Fail("the time scale is " + std::to_string(Time::timeScale()));
             return true;
         }},
        {"audiopause", "on|off", 1, 1,
         [](Driver& d, const Line& l) {
             if (l.w[2] != "on" && l.w[2] != "off") return d.Fail("usage: expect audiopause on|off");
             const bool on = d.host_.engine().audio().pause();
             if (on != (l.w[2] == "on"))
                 return d.Fail(std::string("the audio pause is ") + (on ? "on" : "off"));
             return true;
         }},
        {"pressable", "OP", 1, 1, [](Driver& d, const Line& l) { return d.ExpectPressable(l.w[2], true); }},
        {"notpressable", "OP", 1, 1,
         [](Driver& d, const Line& l) { return d.ExpectPressable(l.w[2], false); }},
    };
    return table;
}

// The "expect" row demands at least one further word, so index 1 exists when Dispatch reads it.
bool Driver::Expect(const Line& l) { return Dispatch(Expectations(), l, 1, "expect "); }

// A missing object fails both the active and the inactive check. As AnyObject prefers an active
// object, "inactive" passes only if no object of that name is active.
bool Driver::ExpectActive(const std::string& name, bool active) {
    GameObject* o = AnyObject(name);
    if (!o) return Fail("no object '" + name + "'");
    if (o->activeInHierarchy() != active)
        return Fail("'" + name + "' is " + (o->activeInHierarchy() ? "active" : "inactive"));
    return true;
}

// Serves both line and noline, which differ only in the wanted result. The kind must be a single
// character, as HasLine compares just one.
bool Driver::ExpectLine(const Line& l, bool present) {
    if (l.w[2].size() != 1)
        return Fail(std::string("usage: expect ") + (present ? "line" : "noline") + " KIND TEXT");
    const std::string text = l.Rest(3);
    const bool found = HasLine(l.w[2][0], text, false);
    if (present && !found) return Fail("no line '" + l.w[2] + " " + text + "'");
    if (!present && found) return Fail("the line '" + l.w[2] + " " + text + "' appeared");
    return true;
}

// Uses the same buttons and the same reachability test as Press, but without looking at the
// binding's argument and without clicking. An operation bound only to covered buttons therefore
// counts as not pressable.
bool Driver::ExpectPressable(const std::string& op, bool pressable) {
    UiSystem& ui = host_.engine().ui();
    bool found = false;
    for (Button* b : ui.PressableButtons())
        for (const Binding& bind : b->onClick)
            if (bind.operation == op && ui.Reachable(*b)) found = true;
    if (found != pressable) return Fail(op + (found ? " can be pressed" : " cannot be pressed"));
    return true;
}

}  // namespace rh
