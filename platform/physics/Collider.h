#pragma once
// A collision shape on a scene object. It follows its object's world placement (including moves made
// through a parent). A trigger has no contact response: it reports enter and leave to the components of
// both objects in the fixed step, carrying the other collider. Disabling a collider or deactivating its
// object ends its contacts with a leave (in the next fixed step) and starts no new ones; destroying it
// ends them silently, as a scene unload does.
//
// A solid collider belongs to the nearest Rigidbody on its object or above it (the body moves as one
// piece made of all its colliders); a solid collider with no body above it is static level geometry.
//
// A camera-only collider (decor: a tree, a pole, a rock) stands in nothing's way but a camera's: no body,
// character or trigger meets it and no body counts it as a part; only PhysicsWorld::CameraCast finds it.
#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

namespace rh {

class Rigidbody;
class PhysicsWorld;

enum class ColliderShape { Box = 0, Sphere = 1, Capsule = 2 };

class Collider;
void NoteEdited(Collider& c);

// A collider's field: written like a plain value, it tells the physics world of the change, so that a
// standing collider costs nothing to watch.
template <class T>
class ColliderField {
public:
    ColliderField(Collider* owner, T value) : owner_(owner), value_(value) {}
    ColliderField(const ColliderField&) = delete;
    ColliderField& operator=(const ColliderField& other) { return *this = other.value_; }
    ColliderField& operator=(const T& v) {
        if (!(v == value_)) {
            value_ = v;
            NoteEdited(*owner_);
        }
        return *this;
    }
    operator const T&() const { return value_; }
    const T& value() const { return value_; }

private:
    Collider* owner_;
    T value_;
};

template <class T>
void ReadField(const FieldSource& s, ColliderField<T>& out) {
    T v = out.value();
    ReadField(s, v);
    out = v;
}

class Collider : public Component {
public:
    ColliderField<ColliderShape> shape{this, ColliderShape::Box};
    ColliderField<glm::vec3> center{this, glm::vec3(0.0f)};  // in the object's local units
    ColliderField<glm::vec3> size{this, glm::vec3(1.0f)};    // box: full extents in local units
    ColliderField<float> radius{this, 0.5f};                 // sphere and capsule
    ColliderField<float> height{this, 2.0f};  // capsule: full height along local Y, caps included
    ColliderField<bool> isTrigger{this, false};
    ColliderField<bool> cameraOnly{this, false};  // only cameras keep clear of it (it wins over isTrigger)

    // The body this collider moves with, or nullptr for static geometry and lone triggers.
    Rigidbody* attachedRigidbody() const;
    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;
    static void Bind(Binder<Collider>& b);

private:
    friend class PhysicsWorld;
    friend void NoteEdited(Collider& c);
    PhysicsWorld* world_ = nullptr;  // set while registered
    int slot_ = -1;                  // index into the world's collider table
};

// The usual shapes as their own component types, so scene files and game code can name them.
class BoxCollider : public Collider {
public:
    BoxCollider() { shape = ColliderShape::Box; }
    static void Bind(Binder<BoxCollider>& b);
};

class SphereCollider : public Collider {
public:
    SphereCollider() { shape = ColliderShape::Sphere; }
    static void Bind(Binder<SphereCollider>& b);
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() { shape = ColliderShape::Capsule; }
    static void Bind(Binder<CapsuleCollider>& b);
};

}  // namespace rh
