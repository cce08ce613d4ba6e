#pragma once
// The base of every game rule attached to a scene object. The engine calls the hooks in this order:
// Awake when the object is first active in the hierarchy, OnEnable, Start once just before the first
// frame update, then Update / FixedUpdate / LateUpdate and trigger contacts, OnDisable, OnDestroy.
// A component on an inactive object gets nothing until the object is activated.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace rh {

class GameObject;
class Transform;
class Collider;
struct TypeInfo;

// Which hooks a class overrides, so the frame loop visits only components with per-frame work.
enum HookBits : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};

using RoutineId = int;

class Component : public Object {
public:
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Pointer pressed, dragged and released over this object's collider or UI rectangle.
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }
    const std::string& TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Schedules this component's own bound operation by name after a game-time delay. A name the class
    // does not offer schedules nothing and logs an error.
    void Invoke(std::string_view operation, double delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

    // Starts a routine; it runs at once up to its first wait. It ends with this component or its object's
    // deactivation.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();
    int RunningCoroutines() const;

private:
    friend class GameObject;
    friend class Engine;

    struct RoutineSlot {
        RoutineId id;
        Routine routine;
        bool stopped = false;  // removed after the frame's routine pass: a routine may stop itself
    };

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableSent_ = false;  // OnEnable delivered and no OnDisable since
    bool startQueued_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    std::vector<RoutineSlot> routines_;
    RoutineId nextRoutine_ = 1;
};

}  // namespace rh
