#pragma once
// The binding registry: each component class names its type, fields and public operations in one
// registration function beside the class (RH_REGISTER). The scene loader, button and path-event
// bindings, delayed calls by name and the scripted driver all go through it.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/List.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Value.h"

namespace rh {

class Component;
class GameObject;
struct TypeInfo;

// A content error: the file and place it names, and what is wrong there.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a scene file, as a field reader sees it. The loader implements it over JSON.
class FieldSource {
public:
    virtual ~FieldSource() = default;
    virtual std::string Where() const = 0;
    virtual bool IsNull() const = 0;
    virtual bool IsArray() const = 0;
    virtual bool IsString() const = 0;
    virtual size_t Size() const = 0;
    virtual std::unique_ptr<FieldSource> At(size_t index) const = 0;
    virtual std::unique_ptr<FieldSource> Member(std::string_view key) const = 0;  // nullptr when absent
    virtual bool GetBool(bool& out) const = 0;
    virtual bool GetNumber(double& out) const = 0;
    virtual bool GetString(std::string& out) const = 0;
    // The value names an object of the scene being loaded (or a surviving object); nullptr for null.
    virtual GameObject* GetObject() const = 0;
    [[noreturn]] void Fail(const std::string& what) const { throw ContentError(Where() + ": " + what); }
};

// A call bound in content: a button's click, a path waypoint's event, a slider's change.
struct Binding {
    Ref<Component> target;
    std::string operation;
    Value argument;
};
// Calls one binding: a missing target or operation logs an error; an error inside is caught and logged.
void CallBinding(const Binding& binding, const Value* overrideArg = nullptr);

void ReadField(const FieldSource& s, bool& out);
void ReadField(const FieldSource& s, int& out);
void ReadField(const FieldSource& s, float& out);
void ReadField(const FieldSource& s, double& out);
void ReadField(const FieldSource& s, std::string& out);
void ReadField(const FieldSource& s, glm::vec2& out);
void ReadField(const FieldSource& s, glm::vec3& out);
void ReadField(const FieldSource& s, glm::vec4& out);  // colour: [r,g,b(,a)] or "#rrggbb(aa)"
void ReadField(const FieldSource& s, glm::quat& out);  // Euler degrees [x,y,z]
void ReadField(const FieldSource& s, Value& out);
void ReadField(const FieldSource& s, Ref<GameObject>& out);
void ReadField(const FieldSource& s, Binding& out);
Component* ReadComponentRef(const FieldSource& s, const std::function<Component*(GameObject&)>& pick,
                            const char* typeName);

template <class E>
requires std::is_enum_v<E>
void ReadField(const FieldSource& s, E& out) {
    int v = 0;
    ReadField(s, v);
    out = static_cast<E>(v);
}
template <class T>
requires(std::is_base_of_v<Component, T>) void ReadField(const FieldSource& s, Ref<T>& out) {
    out = static_cast<T*>(ReadComponentRef(
        s, [](auto& o) -> Component* { return o.template GetComponent<T>(); }, typeid(T).name()));
}
template <class T>
void ReadField(const FieldSource& s, std::vector<T>& out) {
    if (!s.IsArray()) s.Fail("expected a list");
    out.clear();
    out.resize(s.Size());
    for (size_t i = 0; i < s.Size(); ++i) ReadField(*s.At(i), out[i]);
}
template <class T>
void ReadField(const FieldSource& s, List<T>& out) {
    ReadField(s, static_cast<std::vector<T>&>(out));
}

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const FieldSource&)> read;
};

enum class ArgKind { None, Bool, Int, Float, String };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    // The registered base class, read through its slot: registrations in other files may run later.
    TypeInfo* const* baseSlot = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    std::uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const TypeInfo* base() const { return baseSlot ? *baseSlot : nullptr; }
    // Own fields and operations first, then the base class's.
    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;
    bool IsA(const TypeInfo& other) const;
};

class Registry {
public:
    static Registry& Get();
    const TypeInfo* Find(std::string_view name) const;
    TypeInfo& Add(std::string name);
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

// Coerces an argument to the kind an operation takes; raises a clear error when it cannot.
bool ArgAsBool(const Value& v);
int ArgAsInt(const Value& v);
float ArgAsFloat(const Value& v);
std::string ArgAsString(const Value& v);
void StartRoutineOn(Component& c, Routine r);

template <class T>
struct TypeSlot {
    static inline TypeInfo* info = nullptr;
};

template <class T>
const TypeInfo& TypeOf() {
    if (!TypeSlot<T>::info)
        throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
    return *TypeSlot<T>::info;
}

template <class T>
constexpr std::uint32_t HookMaskOf() {
    std::uint32_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= 1u << 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= 1u << 1;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= 1u << 2;
    return m;
}

template <class T>
class Binder {
public:
    explicit Binder(TypeInfo& info) : info_(info) {}

    // Inherits the fields and operations of a registered base class (looked up through it, so the base
    // may register after this class).
    template <class B>
    Binder& Base() {
        info_.baseSlot = &TypeSlot<B>::info;
        return *this;
    }

    template <class C, class M>
    Binder& Field(std::string name, M C::*member) {
        info_.fields.push_back({std::move(name), [member](Component& c, const FieldSource& s) {
                                    ReadField(s, static_cast<T&>(c).*member);
                                }});
        return *this;
    }

    // A public operation, bindable by name. Takes no argument or one bool, int, float or text; an
    // operation that returns a routine is started on the component.
    template <class C, class R>
    Binder& Op(std::string name, R (C::*fn)()) {
        return Add(std::move(name), ArgKind::None, [fn](Component& c, const Value&) {
            Run<R>([&] { return (static_cast<T&>(c).*fn)(); }, c);
        });
    }
    template <class C, class R>
    Binder& Op(std::string name, R (C::*fn)(bool)) {
        return Add(std::move(name), ArgKind::Bool, [fn](Component& c, const Value& v) {
            Run<R>([&] { return (static_cast<T&>(c).*fn)(ArgAsBool(v)); }, c);
        });
    }
    template <class C, class R>
    Binder& Op(std::string name, R (C::*fn)(int)) {
        return Add(std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
            Run<R>([&] { return (static_cast<T&>(c).*fn)(ArgAsInt(v)); }, c);
        });
    }
    template <class C, class R>
    Binder& Op(std::string name, R (C::*fn)(float)) {
        return Add(std::move(name), ArgKind::Float, [fn](Component& c, const Value& v) {
            Run<R>([&] { return (static_cast<T&>(c).*fn)(ArgAsFloat(v)); }, c);
        });
    }
    template <class C, class R, class S>
    requires(std::is_convertible_v<std::string, S> && !std::is_arithmetic_v<S>) Binder& Op(std::string name,
                                                                                           R (C::*fn)(S)) {
        return Add(std::move(name), ArgKind::String, [fn](Component& c, const Value& v) {
            Run<R>([&] { return (static_cast<T&>(c).*fn)(ArgAsString(v)); }, c);
        });
    }

private:
    template <class R, class F>
    static void Run(F&& f, Component& c) {
        if constexpr (std::is_void_v<R>)
            f();
        else if constexpr (std::is_same_v<std::decay_t<R>, Routine>)
            StartRoutineOn(c, f());
        else
            (void)f();
    }

    Binder& Add(std::string name, ArgKind kind, std::function<void(Component&, const Value&)> call) {
        for (auto& o : info_.operations)
            if (o.name == name) {
                o = {std::move(name), kind, std::move(call)};
                return *this;
            }
        info_.operations.push_back({std::move(name), kind, std::move(call)});
        return *this;
    }
    TypeInfo& info_;
};

// Runs a class's registration at start-up: RH_REGISTER(Type) beside the class's definition, with a
// static void Bind(rh::Binder<Type>&) member (or none, for a class without fields or operations).
template <class T>
struct Registrar {
    explicit Registrar(const char* name) {
        TypeInfo& info = Registry::Get().Add(name);
        TypeSlot<T>::info = &info;
        info.hooks = HookMaskOf<T>();
        if constexpr (!std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        Binder<T> b(info);
        if constexpr (requires { T::Bind(b); }) T::Bind(b);
    }
};

#define RH_REGISTER(Type) static const ::rh::Registrar<Type> rh_registrar_##Type(#Type)

}  // namespace rh
