// The game's physics world, created with the other game-wide services when the game starts.
#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {
namespace {

class PhysicsService final : public Service {
public:
    explicit PhysicsService(Host& host) : world_(host.engine()) {}

private:
    PhysicsWorld world_;
};

RH_SERVICE("physics", 10,
           [](Host& h) -> std::unique_ptr<Service> { return std::make_unique<PhysicsService>(h); });

}  // namespace
}  // namespace rh
