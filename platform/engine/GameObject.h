#pragma once
// A scene object: name, tag, active flag, a parent and ordered children, a transform and components.
// It is active in the hierarchy when it and all its parents are active.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace rh {

class Engine;
struct TypeInfo;

class GameObject : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject& GetChild(int index) const;               // checked
    GameObject* FindChild(std::string_view path) const;  // "a/b/c" by names, inactive children too
    void SetParent(GameObject* parent, bool worldPositionStays = true);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (includeInactive || ch->activeInHierarchy_)
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    Component* GetComponent(const TypeInfo& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine& engine() const { return *engine_; }
    bool survivesSceneLoads() const;
    bool destroyed() const { return destroyed_; }

private:
    friend class Engine;
    friend class TransformChanges;
    GameObject(Engine& engine, std::string name);
    Component* Attach(std::unique_ptr<Component> component, const TypeInfo& type, std::uint32_t hooks);
    void RefreshHierarchy(bool parentActive);

    Engine* engine_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true once the engine places the object
    bool placed_ = false;             // the engine has announced it (scene loads place objects in a batch)
    bool destroyed_ = false;
    bool persistent_ = false;  // marked to survive scene loads (applies to its top-level ancestor)
    int changeSlot_ = -1;      // its row in the engine's TransformChanges while listed there
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace rh

#include "platform/engine/Registry.h"

namespace rh {
template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
}
}  // namespace rh
