/*
 * Keeps one record for each component type name and uses those records to turn scene values into
 * typed fields and callable bindings. Reading a Binding resolves its type name, operation and
 * component up front, and CallBinding later looks the operation up again on the target's own type
 * before calling it. The field readers stop on bad content by throwing through Fail, while
 * CallBinding logs a missing target or operation and returns.
 */
#include "platform/engine/Registry.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace rh {

// The static is built on first use, so registrars that run during static initialisation in other
// source files can call this in whatever order they start.
Registry& Registry::Get() {
    static Registry r;
    return r;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

TypeInfo& Registry::Add(std::string name) {
    auto& slot = types_[name];
    if (!slot) slot = std::make_unique<TypeInfo>();
    // The map already holds its own copy of the key, so moving name here leaves the key intact. A
    // repeated name reuses the same heap record, which keeps TypeSlot pointers valid.
    slot->name = std::move(name);
    return *slot;
}

std::vector<const TypeInfo*> Registry::All() const {
    std::vector<const TypeInfo*> out;
    for (auto& [_, t] : types_) out.push_back(t.get());
    return out;
}

// Walks from this type up through its bases, so a derived class's field hides a base field of the
// same name. The result points into the fields vector, and a later push_back there can invalidate
// it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& o : t->operations)
            if (o.name == n) return &o;
    return nullptr;
}

// Compares addresses, not names; a type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

namespace {
[[noreturn]] void BadArg(const char* want, const Value& v) {
    throw std::invalid_argument(std::string("argument '") + ValueText(v) + "' is not " + want);
}
}  // namespace

// Only these four spellings of text are accepted; other text, and a float, raises the error. An
// empty value reads as false.
bool ArgAsBool(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i != 0;
    if (auto* s = std::get_if<std::string>(&v)) {
        if (*s == "true" || *s == "True") return true;
        if (*s == "false" || *s == "False") return false;
    }
    if (std::holds_alternative<std::monostate>(v)) return false;
    BadArg("a bool", v);
}
int ArgAsInt(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    // Rounds to nearest with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto* f = std::get_if<float>(&v)) return static_cast<int>(std::lround(*f));
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (std::holds_alternative<std::monostate>(v)) return 0;
    BadArg("an integer", v);
}
float ArgAsFloat(const Value& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (std::holds_alternative<std::monostate>(v)) return 0.0f;
    BadArg("a number", v);
}
std::string ArgAsString(const Value& v) { return ValueText(v); }

void StartRoutineOn(Component& c, Routine r) { c.StartCoroutine(std::move(r)); }

void CallBinding(const Binding& b, const Value* overrideArg) {
    Engine& engine = Engine::Get();
    Component* target = b.target.get();
    if (!target) {
        engine.LogError("binding to '" + b.operation + "' has no target");
        return;
    }
    const OperationInfo* op = target->type().FindOperation(b.operation);
    if (!op) {
        engine.LogError(target->TypeName() + " has no operation '" + b.operation + "'");
        return;
    }
    // The operation converts its argument inside call, so a bad argument throws within Guard too.
    // overrideArg, when given, replaces the argument stored in content.
    engine.Guard([&] { op->call(*target, overrideArg ? *overrideArg : b.argument); });
}

// ---- field readers ----

void ReadField(const FieldSource& s, bool& out) {
    if (!s.GetBool(out)) s.Fail("expected true or false");
}
void ReadField(const FieldSource& s, int& out) {
    double d;
    // 3.0 passes and 3.5 fails. NaN fails as well, since it never equals its floor, and the range
    // test keeps the cast to int defined.
    if (!s.GetNumber(d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0)
        s.Fail("expected an integer");
    out = static_cast<int>(d);
}
void ReadField(const FieldSource& s, float& out) {
    double d;
    if (!s.GetNumber(d)) s.Fail("expected a number");
    out = static_cast<float>(d);
}
void ReadField(const FieldSource& s, double& out) {
    if (!s.GetNumber(out)) s.Fail("expected a number");
}
void ReadField(const FieldSource& s, std::string& out) {
    if (!s.GetString(out)) s.Fail("expected a text");
}

namespace {
// Fail throws, so the size check keeps the writes within the N floats at out. Elements missing
// from a shorter list keep their old values.
template <int N>
void ReadVec(const FieldSource& s, float* out, const char* what, int minCount = N) {
    if (!s.IsArray() || static_cast<int>(s.Size()) < minCount || static_cast<int>(s.Size()) > N) s.Fail(what);
    for (size_t i = 0; i < s.Size(); ++i) {
        double d;
        if (!s.At(i)->GetNumber(d)) s.Fail(what);
        out[i] = static_cast<float>(d);
    }
}
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void ReadField(const FieldSource& s, glm::vec2& out) { ReadVec<2>(s, &out.x, "expected [x, y]"); }
void ReadField(const FieldSource& s, glm::vec3& out) { ReadVec<3>(s, &out.x, "expected [x, y, z]"); }
void ReadField(const FieldSource& s, glm::vec4& out) {
    std::string text;
    if (s.GetString(text)) {
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
            s.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Alpha starts at 1 for the short form. "#ff8000" has 7 characters, so the loop runs three
        // times and gives 1, 128/255 (about 0.5) and 0, leaving alpha alone.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
            const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
            if (hi < 0 || lo < 0) s.Fail("expected hexadecimal digits in a colour");
            c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {c[0], c[1], c[2], c[3]};
        return;
    }
    // Set before reading, because a three-element list never writes w.
    out.w = 1.0f;
    ReadVec<4>(s, &out.x, "expected a colour [r, g, b] or [r, g, b, a]", 3);
}
void ReadField(const FieldSource& s, glm::quat& out) {
    glm::vec3 e;
    ReadVec<3>(s, &e.x, "expected Euler angles [x, y, z] in degrees");
    out = QuatFromEuler(e);
}

void ReadField(const FieldSource& s, Value& out) {
    bool b;
    double d;
    std::string t;
    // A whole number below 2e9 in size becomes an int, which keeps the cast in range: 3.0 gives
    // int 3, while 2.5 and 3e9 stay floats.
    if (s.IsNull())
        out = {};
    else if (s.GetBool(b))
        out = b;
    else if (s.GetNumber(d))
        out = (d == std::floor(d) && std::abs(d) < 2e9) ? Value(static_cast<int>(d))
                                                        : Value(static_cast<float>(d));
    else if (s.GetString(t))
        out = t;
    else
        s.Fail("expected a bool, number or text");
}

void ReadField(const FieldSource& s, Ref<GameObject>& out) { out = s.GetObject(); }

// A null reference is allowed and gives nullptr, but an object lacking the component is an error.
// The Ref<T> reader casts the result to T*, so pick must return a T.
Component* ReadComponentRef(const FieldSource& s, const std::function<Component*(GameObject&)>& pick,
                            const char* typeName) {
    GameObject* o = s.GetObject();
    if (!o) return nullptr;
    Component* c = pick(*o);
    if (!c) s.Fail("object '" + o->name + "' has no component of the field's type (" + typeName + ")");
    return c;
}

void ReadField(const FieldSource& s, Binding& out) {
    auto target = s.Member("target");
    auto type = s.Member("component");
    auto op = s.Member("op");
    if (!target || !type || !op) s.Fail("a binding needs \"target\", \"component\" and \"op\"");
    std::string typeName, opName;
    ReadField(*type, typeName);
    ReadField(*op, opName);
    const TypeInfo* info = Registry::Get().Find(typeName);
    // Failing through the member rather than s makes the message carry that member's own place in
    // the content.
    if (!info) type->Fail("unknown component type '" + typeName + "'");
    if (!info->FindOperation(opName)) op->Fail(typeName + " has no operation '" + opName + "'");
    GameObject* o = target->GetObject();
    if (!o) target->Fail("a binding needs a target object");
    Component* c = o->GetComponent(*info);
    if (!c) target->Fail("object '" + o->name + "' has no " + typeName);
    out.target = c;
    out.operation = opName;
    // Clears any earlier argument, so a binding without "arg" passes an empty value, which the
    // converters read as false or zero.
    out.argument = {};
    if (auto arg = s.Member("arg")) ReadField(*arg, out.argument);
}

}  // namespace rh
