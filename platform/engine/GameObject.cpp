/*
 * Keeps the scene's tree and each object's component list, and passes changes of the active state
 * down the tree. SetActive and SetParent both end in RefreshHierarchy, which compares the new
 * state with the stored one, tells the engine and then visits the children. That happens only for
 * objects that are placed and not destroyed. Children are plain pointers, while components are
 * owned here and get their owner, type and hooks before the engine sees them.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace rh {

GameObject::GameObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}

GameObject::~GameObject() { engine_->transformChanges().Forget(*this); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before placement only the object's own flag is recorded, and activeInHierarchy_ stays false.
    if (!placed_ || destroyed_) return;
    RefreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Children depend on their parent only through this value, so an unchanged result ends the
    // walk. Switching off a child of an inactive parent stops here and runs no hooks.
    if (now == activeInHierarchy_) return;
    // Stored before the engine is called, so a hook that calls SetActive compares against the new
    // state.
    activeInHierarchy_ = now;
    engine_->transformChanges().Mark(*this, TransformChanges::kActivation);
    if (now)
        engine_->OnHierarchyActivated(*this);
    else
        engine_->OnHierarchyDeactivated(*this);
    // A hook above may have changed this object again; children follow what it is now.
    const std::vector<GameObject*> kids = children_;
    // The walk uses a copy because hooks may reparent children; one that has moved away fails the
    // parent_ check and is skipped.
    for (GameObject* child : kids)
        if (child->parent_ == this) child->RefreshHierarchy(activeInHierarchy_);
}

GameObject& GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw IndexOutOfRange("IndexOutOfRangeException: child " + std::to_string(index) + " of '" + name +
                              "', which has " + std::to_string(childCount()));
    return *children_[static_cast<size_t>(index)];
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    // Each round takes one name: "a/b" looks for "a", leaves "b", then ends with an empty path. An
    // empty path returns this object. Among children of the same name the first live one is taken,
    // and the search doesn't go back to try the next.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name == part && !c->destroyed_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself throws too.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) throw std::logic_error("cannot parent '" + name + "' under its own descendant");
    glm::vec3 worldPos{0.0f}, worldScale{1.0f};
    glm::quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
    // Read before parent_ changes, since world values depend on the parent chain.
    if (worldPositionStays) {
        worldPos = transform.position();
        worldRot = transform.rotation();
        worldScale = transform.lossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    engine_->transformChanges().Mark(*this, TransformChanges::kParent);
    if (worldPositionStays) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
        // Local scale is world scale over the new parent's: 6 under a parent of 2 becomes 3. An
        // axis where the parent is 0 keeps the world value instead of dividing by zero.
        const glm::vec3 ps = parent_ ? parent_->transform.lossyScale() : glm::vec3(1.0f);
        transform.SetLocalScale(glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                          ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                          ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    }
    // Comes last so that activation hooks see the final parent and transform.
    if (placed_ && !destroyed_) RefreshHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) throw std::logic_error("cannot create a component of abstract type " + type.name);
    return Attach(type.create(), type, type.hooks);
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_->IsA(type)) return c.get();
    return nullptr;
}

Component* GameObject::Attach(std::unique_ptr<Component> component, const TypeInfo& type,
                              std::uint32_t hooks) {
    Component* c = component.get();
    c->owner_ = this;
    c->type_ = &type;
    c->hooks_ = hooks;
    components_.push_back(std::move(component));
    engine_->TrackHooks(*c);
    // On an unplaced or inactive object the component is only tracked here, not activated.
    if (placed_ && activeInHierarchy_) engine_->ActivateComponent(*c);
    return c;
}

bool GameObject::survivesSceneLoads() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    // Only the root's mark counts; one on a child has no effect while it has a parent.
    return root->persistent_;
}

}  // namespace rh
