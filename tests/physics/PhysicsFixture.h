/*
 * Tests derive from PhysicsTest, build a level with its helpers, advance it with Seconds, then
 * check positions or the contact log. Trigger and Ball attach a ContactLog, which appends lines in
 * the order contacts arrive to one list shared by the whole process. The fixture's constructor
 * empties that list, so no test sees another's contacts.
 */
#pragma once
// An engine with a physics world, a few builders for level pieces, and a log of trigger contacts.
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {

inline std::vector<std::string>& Contacts() {
    static std::vector<std::string> log;
    return log;
}

// Writes "<self> enter|exit <other>" for every trigger contact its object gets.
class ContactLog : public Component {
public:
    // Only an object holding a ContactLog writes, so a Ball entering a Trigger can give two lines,
    // one from each side.
    void OnTriggerEnter(Collider& other) override {
        Contacts().push_back(gameObject().name + " enter " + other.gameObject().name);
    }
    void OnTriggerExit(Collider& other) override {
        Contacts().push_back(gameObject().name + " exit " + other.gameObject().name);
    }
};

class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() : world_(std::make_unique<PhysicsWorld>(engine())) { Contacts().clear(); }

    PhysicsWorld& world() { return *world_; }

    template <class C = BoxCollider>
    GameObject* Solid(const std::string& name, glm::vec3 position, glm::vec3 size,
                      GameObject* parent = nullptr) {
        // The position is relative to the parent when there is one. No Rigidbody is added; a piece
        // that moves needs its own.
        GameObject* o = engine().CreateObject(name, parent);
        o->transform.SetLocalPosition(position);
        auto* c = o->AddComponent<C>();
        c->size = size;
        return o;
    }
    GameObject* Trigger(const std::string& name, glm::vec3 position, glm::vec3 size,
                        GameObject* parent = nullptr) {
        GameObject* o = Solid(name, position, size, parent);
        o->GetComponent<Collider>()->isTrigger = true;
        o->AddComponent<ContactLog>();
        return o;
    }
    GameObject* Ball(const std::string& name, glm::vec3 position, float radius = 0.5f) {
        GameObject* o = engine().CreateObject(name);
        o->transform.SetLocalPosition(position);
        o->AddComponent<SphereCollider>()->radius = radius;
        o->AddComponent<Rigidbody>();
        o->AddComponent<ContactLog>();
        return o;
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 0.33 s is 19.8, which runs 20
    // frames, not 19.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace rh::test
