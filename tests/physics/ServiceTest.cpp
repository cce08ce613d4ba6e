// The game's physics service: created with the other services, it steps the host's engine.
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rh::test {
namespace {

TEST(PhysicsServiceTest, TheGamesServicesGiveTheEngineAWorldUntilTheyGo) {
    Host::Options o;
    o.dataDir = o.contentDir = std::filesystem::temp_directory_path();
    Host host(o);
    EXPECT_EQ(PhysicsWorld::Of(host.engine()), nullptr);
    {
        ServiceSet services(host);
        ASSERT_NE(PhysicsWorld::Of(host.engine()), nullptr);
        GameObject* rock = host.engine().CreateObject("Rock");
        rock->transform.SetLocalPosition(rock->transform.localPosition() * glm::vec3(1, 0, 1) +
                                         glm::vec3(0, 10.0f, 0));
        rock->AddComponent<SphereCollider>();
        rock->AddComponent<Rigidbody>();
        for (int i = 0; i < 30; ++i) host.Tick();
        EXPECT_LT(rock->transform.position().y, 9.0f);
        host.engine().Clear();  // as the game does: the scene goes before its services
    }
    EXPECT_EQ(PhysicsWorld::Of(host.engine()), nullptr);
}

TEST(PhysicsServiceTest, AWorldMadeAfterItsObjectsTakesThemIn) {
    Host::Options o;
    o.dataDir = o.contentDir = std::filesystem::temp_directory_path();
    Host host(o);
    GameObject* rock = host.engine().CreateObject("Rock");
    rock->transform.SetLocalPosition(rock->transform.localPosition() * glm::vec3(1, 0, 1) +
                                     glm::vec3(0, 10.0f, 0));
    rock->AddComponent<SphereCollider>();
    rock->AddComponent<Rigidbody>();
    PhysicsWorld world(host.engine());
    for (int i = 0; i < 30; ++i) host.Tick();
    EXPECT_LT(rock->transform.position().y, 9.0f);
    // Removing the world first leaves the objects inert rather than dangling.
}

}  // namespace
}  // namespace rh::test
