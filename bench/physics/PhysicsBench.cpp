// One fixed step of a level-sized world: 300 static boxes, 30 triggers, 5 moving kinematic platforms and
// a running character.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace rh {
namespace {

// Builds the world once and then advances it by numbered steps. The engine is declared before the
// world because the world is constructed on it.
struct Level {
    Engine engine;
    PhysicsWorld world{engine};
    std::vector<GameObject*> platforms;
    CharacterBody* character = nullptr;

    Level() : engine(Settings()) {
        // A floor of 20 x 15 tiles, each its own static box, as a level builder lays them.
        for (int x = 0; x < 20; ++x)
            for (int z = 0; z < 15; ++z) Box("Tile", {x * 2.0f, -0.5f, z * 2.0f}, {2, 1, 2}, false);
        // Integer division lays the zones in three rows of ten: i = 23 falls in column 3 of row 2,
        // at x 12 and z 22.
        for (int i = 0; i < 30; ++i)
            Box("Zone", {(i % 10) * 4.0f, 1.0f, (i / 10) * 10.0f + 2.0f}, {1.5f, 2, 1.5f}, true);
        for (int i = 0; i < 5; ++i) {
            GameObject* p = Box("Platform", {6.0f + i * 7.0f, 3.0f, 26.0f}, {3, 0.5f, 3}, false);
            // Kinematic, because Step writes the platforms' positions itself.
            p->AddComponent<Rigidbody>()->isKinematic = true;
            platforms.push_back(p);
        }
        GameObject* player = engine.CreateObject("Character");
        player->tag = "Player";
        player->transform.SetLocalPosition({20, 0, 14});
        auto* capsule = player->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        // Half the height, which puts the capsule's bottom at the object's origin. The tiles' tops
        // are at -0.5 + 0.5 = 0, so a character placed at y 0 starts on the floor.
        capsule->center = {0, 0.9f, 0};
        character = player->AddComponent<CharacterBody>();
        for (int i = 0; i < 50; ++i) Step(i);  // settle: built, standing on the floor
    }
    // Static because the constructor calls it to build the engine, before any member exists.
    static Engine::Settings Settings() {
        Engine::Settings s;
        s.dataDir = std::filesystem::temp_directory_path();
        return s;
    }
    GameObject* Box(const char* name, glm::vec3 at, glm::vec3 size, bool trigger) {
        GameObject* o = engine.CreateObject(name);
        o->transform.SetLocalPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    // Motion depends only on the step number, so every run repeats the same path. Each platform
    // swings one unit around height 3, one radian ahead of the platform before it; x and z are
    // read back and kept.
    void Step(long long n) {
        const float t = static_cast<float>(n) * 0.02f;
        for (size_t i = 0; i < platforms.size(); ++i) {
            Transform& moved = platforms[i]->transform;
            moved.SetLocalPosition({moved.localPosition().x, 3.0f + std::sin(t + static_cast<float>(i)),
                                    moved.localPosition().z});
        }
        // Running in a circle of five units, through the trigger zones.
        character->Move(glm::vec3(std::cos(t), 0.0f, std::sin(t)) * 5.0f);
        world.Step(0.02f);
    }
};

void BM_FixedStepOfALevel(benchmark::State& state) {
    Level level;
    // The constructor has used steps 0 to 49, so counting on from 50 keeps platforms and character
    // moving without a jump.
    long long n = 50;
    for (auto _ : state) level.Step(n++);
    // Both counters are read once after the last step: they show the final state, not an average.
    state.counters["contacts"] = level.world.openContacts();
    state.counters["y"] = level.character->transform().position().y;
}
BENCHMARK(BM_FixedStepOfALevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rh

BENCHMARK_MAIN();
