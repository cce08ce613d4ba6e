#include "app/PeerScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/Host.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Rendering.h"
#include "platform/physics/CharacterBody.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace rh {

namespace {

int g_enters = 0;

// The peer's axes turn the other way (its X runs to the right of a camera looking down -Z, ours to the
// left): the scene is laid out mirrored in X so that the same camera sees the same picture.
constexpr float kMirror = -1.0f;

// Counts the player's entries into one area; other colliders pass unseen.
class PeerArea : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().tag == "Player") ++g_enters;
    }
    static void Bind(Binder<PeerArea>&) {}
};
RH_REGISTER(PeerArea);

// The tiny per-frame update of the peer's updater nodes.
class PeerUpdater : public Component {
public:
    double t = 0.0, acc = 0.0;
    void Update() override {
        t += Time::deltaTime();
        acc += std::sin(t) * 0.001;
    }
    static void Bind(Binder<PeerUpdater>&) {}
};
RH_REGISTER(PeerUpdater);

// The peer's bobbing box: up and down every frame, each a tenth of a radian behind the one before.
class PeerMover : public Component {
public:
    double t = 0.0, phase = 0.0;
    void Update() override {
        t += Time::deltaTime();
        const glm::vec3 p = transform().localPosition();
        transform().SetLocalPosition({p.x, static_cast<float>(0.5 + 0.25 * std::sin(t + phase)), p.z});
    }
    static void Bind(Binder<PeerMover>&) {}
};
RH_REGISTER(PeerMover);

// Runs the ring: aims at the point a constant angular speed ahead, at 8 m/s; gravity is the body's.
class PeerRunner : public Component {
public:
    static constexpr float kRadius = 20.0f, kSpeed = 8.0f;
    float angle = 0.0f;
    CharacterBody* body = nullptr;
    void FixedUpdate() override {
        angle += kSpeed / kRadius * Time::fixedDeltaTime();
        const glm::vec3 p = transform().position();
        glm::vec3 dir(kMirror * std::cos(angle) * kRadius - p.x, 0.0f, std::sin(angle) * kRadius - p.z);
        const float len = glm::length(dir);
        body->Move(len > 1e-6f ? dir / len * kSpeed : glm::vec3(0.0f));
    }
    static void Bind(Binder<PeerRunner>&) {}
};
RH_REGISTER(PeerRunner);

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

GameObject* StaticBox(Engine& engine, const char* name, glm::vec3 position, glm::vec3 size, bool mesh,
                      glm::vec4 color) {
    GameObject* o = engine.CreateObject(name);
    o->transform.SetLocalPosition(position);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    if (mesh) {
        auto* m = o->AddComponent<MeshRenderer>();
        m->size = size;
        m->color = color;
    }
    return o;
}

}  // namespace

PeerSceneParams PeerSceneParams::FromEnvironment() {
    PeerSceneParams p;
    p.frames = EnvInt("FRAMES", 10000);
    p.seconds = EnvInt("SECS", 10);
    p.boxes = EnvInt("N", 300);
    p.moving = EnvInt("MOVE", 0);
    p.areas = EnvInt("A", 20);
    p.updaters = EnvInt("M", 50);
    p.player = EnvInt("P", 1) == 1;
    p.boxMeshes = EnvInt("MESH", 1) == 1;
    p.floorMesh = EnvInt("FLOORMESH", 1) == 1;
    const char* mode = std::getenv("MODE");
    p.render = mode && std::string(mode) == "render";
    return p;
}

PeerScene::PeerScene(Engine& engine, PeerSceneParams params) : params_(params) {
    g_enters = 0;
    // One physics step per frame, as the peer's scene runs (its physics at 60 Hz, its frames at 60).
    engine.time().fixedDeltaTime = 1.0f / 60.0f;
    const int before = static_cast<int>(engine.objects().size());
    StaticBox(engine, "Floor", {0.0f, -0.5f, 0.0f}, {120.0f, 1.0f, 120.0f}, params_.floorMesh,
              {0.3f, 0.5f, 0.3f, 1.0f});

    // The peer's grid: cells 2.5 apart, skipping those on the ring the player runs.
    const int side = static_cast<int>(std::ceil(std::sqrt(std::max(params_.boxes, 1) * 1.35)));
    for (int placed = 0, gi = 0; placed < params_.boxes; ++gi) {
        const float gx = static_cast<float>(gi % side) * 2.5f - static_cast<float>(side) * 1.25f;
        const float gz = static_cast<float>(gi / side) * 2.5f - static_cast<float>(side) * 1.25f;
        const float r = std::sqrt(gx * gx + gz * gz);
        if (r > 17.5f && r < 22.5f) continue;
        ++placed;
        GameObject* box = StaticBox(engine, "Box", {kMirror * gx, 0.5f, gz}, glm::vec3(1.0f),
                                    params_.boxMeshes, {0.8f, 0.4f, 0.2f, 1.0f});
        if (placed <= params_.moving) box->AddComponent<PeerMover>()->phase = placed * 0.1;
    }
    for (int i = 0; i < params_.areas; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                        static_cast<float>(std::max(params_.areas, 1));
        GameObject* o = engine.CreateObject("Area");
        o->transform.SetLocalPosition({kMirror * std::cos(a) * 20.0f, 1.5f, std::sin(a) * 20.0f});
        auto* c = o->AddComponent<BoxCollider>();
        c->size = glm::vec3(3.0f);
        c->isTrigger = true;
        o->AddComponent<PeerArea>();
    }
    for (int i = 0; i < params_.updaters; ++i) engine.CreateObject("Updater")->AddComponent<PeerUpdater>();
    if (params_.player) {
        GameObject* o = engine.CreateObject("Player");
        o->tag = "Player";
        o->transform.SetLocalPosition({kMirror * 20.0f, 1.0f, 0.0f});
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;  // the peer's 1.0 between the caps, plus both caps
        auto* body = o->AddComponent<CharacterBody>();
        body->gravity = 9.8f;
        body->stepHeight = 0.0f;
        o->AddComponent<PeerRunner>()->body = body;  // drawn by nothing, as the peer's player
    }
    GameObject* cam = engine.CreateObject("Camera");
    cam->transform.SetLocalPosition({0.0f, 35.0f, 45.0f});
    cam->transform.SetLocalRotation(QuatFromEuler({38.0f, 180.0f, 0.0f}));
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 70.0f;  // the peer's default view
    camera->farClipPlane = 300.0f;
    objects_ = static_cast<int>(engine.objects().size()) - before;
}

PeerScene::~PeerScene() = default;

int PeerScene::enters() const { return g_enters; }

std::string PeerScene::ResultLine(double wallUs) const {
    std::vector<std::int64_t> sorted = frameUs_;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const std::int64_t p50 = n ? sorted[n / 2] : 0, p99 = n ? sorted[static_cast<size_t>(n * 0.99)] : 0;
    const std::int64_t maxUs = n ? sorted.back() : 0;
    char line[320];
    std::snprintf(line, sizeof line,
                  "RESULT mode=%s frames=%zu wall_ms=%.1f us_per_frame=%.2f p50_us=%lld p99_us=%lld "
                  "max_us=%lld fps=%.1f enters=%d",
                  params_.render ? "render" : "logic", n, wallUs / 1000.0,
                  n ? wallUs / static_cast<double>(n) : 0.0, static_cast<long long>(p50),
                  static_cast<long long>(p99), static_cast<long long>(maxUs),
                  wallUs > 0 ? static_cast<double>(n) * 1e6 / wallUs : 0.0, enters());
    return line;
}

void PrintFirstFrame() {
    const auto unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::printf("FIRST_FRAME unix_ms=%lld\n", static_cast<long long>(unixMs));
    std::fflush(stdout);
}

int RunPeerSceneHeadless(Host& host) {
    using Clock = std::chrono::steady_clock;
    Engine& engine = host.engine();
    PhysicsWorld world(engine);
    const auto t0 = Clock::now();
    PeerScene scene(engine, PeerSceneParams::FromEnvironment());
    std::printf("BUILD_MS %.2f  objects=%d\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), scene.objectCount());
    const long frames = scene.params().frames;
    auto prev = Clock::now();
    auto first = prev;
    for (long f = 0; f <= frames; ++f) {
        host.Tick(1.0 / 60.0);
        const auto now = Clock::now();
        if (f == 0) {
            // As the peer counts: from the end of the first frame, whose building is the start-up's.
            first = now;
            PrintFirstFrame();
        } else {
            scene.RecordFrame(std::chrono::duration_cast<std::chrono::microseconds>(now - prev).count());
        }
        prev = now;
    }
    const double wallUs = std::chrono::duration<double, std::micro>(prev - first).count();
    std::printf("%s\n", scene.ResultLine(wallUs).c_str());
    engine.Clear();  // before the world goes
    return 0;
}

}  // namespace rh
