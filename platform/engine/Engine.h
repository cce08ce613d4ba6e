#pragma once
// The engine: owns the scene objects and runs the frame. One engine is current at a time; game code
// reaches it through Engine::Get() and the small static facades (Time, SceneManager, Debug, ...).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TransformChanges.h"

namespace rh {

class Store;
class AudioSystem;
class InputState;
class UiSystem;
class AppServices;
class RenderSettings;
class Strings;

struct TimeState {
    double gameTime = 0.0;  // advances by the frame time times the time scale
    double realTime = 0.0;  // ignores the time scale
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;  // physics at 50 Hz of game time
    float maximumDeltaTime = 1.0f / 3.0f;
    long long frameCount = 0;
    double fixedAccumulator = 0.0;
    bool inFixedStep = false;
    double physicsSeconds = 0.0;  // wall-clock time the physics steps of the last frame took (for profiling)
};

// The physics world steps inside the fixed step; trigger contacts are raised from there.
class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    virtual void Step(float dt) = 0;
};

class Engine {
public:
    struct Settings {
        std::vector<std::filesystem::path> sceneDirs;  // where NAME.json scene files are looked up
        std::filesystem::path dataDir;
        bool headless = true;
        int screenWidth = 1280;
        int screenHeight = 720;
        std::filesystem::path stringsDir;  // the string tables; none: English only
        std::string locale;                // the system's locale ("de_DE.UTF-8"); empty: English
    };

    explicit Engine(Settings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* Current();
    const Settings& settings() const { return settings_; }

    // One frame of realDeltaSeconds of real time; the order of its steps is written over its definition.
    void Frame(double realDeltaSeconds);
    // Real time that passed while the game was in the background: real-time waits see it, nothing else.
    void SkipRealTime(double seconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }

    // Objects. A new object is placed at once: its components get their hooks as they are added.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* Find(std::string_view name) const;  // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyed())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyed())
                for (auto* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    // Deferred to the end of the frame; children go with their parent.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DontDestroyOnLoad(GameObject* object);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Removes every object without hooks: the run is ending and the services they use go next.
    void Clear();

    // Scenes. A blocking load takes effect at the end of this frame, an asynchronous one at the end of the
    // next. Loading replaces every object except those marked to survive scene loads.
    void LoadScene(std::string name);
    void LoadSceneAsync(std::string name);
    const std::string& activeSceneName() const { return activeScene_; }
    bool sceneChangePending() const { return !pendingScene_.empty(); }
    // Loads a scene now (between frames): used by the runner for the first scene and by the driver.
    bool LoadSceneNow(const std::string& name);

    // Log and transcript. The sink sees every line: 'I'/'E' log lines, 'S' scene loaded, and the kinds
    // that subsystems add ('P' sound, 'U' link, ...).
    using Sink = std::function<void(char kind, std::string_view text)>;
    void SetSink(Sink sink) { sink_ = std::move(sink); }
    void LogInfo(std::string_view text);
    void LogError(std::string_view text);
    void Transcript(char kind, std::string_view text);

    // Runs fn, catching and logging any error: the engine boundary around hooks and bound operations.
    template <class F>
    void Guard(F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(e.what());
        } catch (...) {
            LogError("unknown error");
        }
    }

    // Application lifecycle, reaching every live component.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }
    void Quit();  // OnApplicationQuit to every live component; the runner ends after this frame
    bool quitRequested() const { return quit_; }

    // Subsystems.
    Store& store();
    void SetStore(std::shared_ptr<Store> store) { store_ = std::move(store); }
    bool hasStore() const { return static_cast<bool>(store_); }
    AudioSystem& audio() { return *audio_; }
    InputState& input() { return *input_; }
    UiSystem& ui() { return *ui_; }
    AppServices& app() { return *app_; }
    RenderSettings& renderSettings() { return *render_; }
    // Objects whose placement, parent or activation changed since the physics world last looked.
    TransformChanges& transformChanges() { return transformChanges_; }
    // The string tables, read on first use, in the language stored under Strings::kStoreKey or else the
    // one of the system's locale.
    Strings& strings();
    void SetPhysics(PhysicsHook* physics) { physics_ = physics; }
    PhysicsHook* physics() const { return physics_; }

    // Called by objects and components.
    void Place(GameObject& object);  // hooks for a new object tree
    void OnHierarchyActivated(GameObject& object);
    void OnHierarchyDeactivated(GameObject& object);
    void ActivateComponent(Component& c);    // Awake/OnEnable as the object's state allows
    void DeactivateComponent(Component& c);  // OnDisable as needed
    void QueueStart(Component& c);
    void TrackHooks(Component& c);  // per-frame lists, for the hooks its class overrides
    void TrackRoutines(Component& c);
    void ScheduleInvoke(Component& c, const struct OperationInfo& op, double delay);
    void CancelInvokes(const Component& c, std::string_view op);
    bool HasInvoke(const Component& c, std::string_view op) const;
    GameObject* NewObject(std::string name);  // created but not placed (scene loading)
    long long liveObjectCount() const { return static_cast<long long>(objects_.size()); }

private:
    void ProcessStarts();
    void ProcessInvokes();
    void ProcessRoutines();
    void EndOfFrame();
    void CollectDestroyed();
    void DestroyNow(GameObject& object);
    void SendDestroy(GameObject& object);
    void SendDestroy(Component& component);
    void CompactLists();
    template <class F>
    void ForEachLive(F&& fn);

    struct PendingInvoke {
        Ref<Component> target;
        const OperationInfo* op;
        double due;
        long long seq;
    };

    Settings settings_;
    TimeState time_;
    TransformChanges transformChanges_;  // before objects_: objects leave it as they go
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> routineOwners_;
    std::vector<PendingInvoke> invokes_;
    long long invokeSeq_ = 0;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    bool listsDirty_ = false;
    std::string activeScene_;
    std::string pendingScene_;
    int pendingSceneFrames_ = 0;
    Sink sink_;
    bool appPaused_ = false;
    bool quit_ = false;
    std::shared_ptr<Store> store_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<AppServices> app_;
    std::unique_ptr<RenderSettings> render_;
    std::unique_ptr<Strings> strings_;
    PhysicsHook* physics_ = nullptr;
    Engine* previous_ = nullptr;
};

// Static facades for game code.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static double time();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static long long frameCount();
};

struct Debug {
    static void Log(std::string_view text);
    static void LogError(std::string_view text);
};

struct SceneManager {
    static void LoadScene(const std::string& name);
    static void LoadSceneAsync(const std::string& name);
    static const std::string& ActiveSceneName();
};

// Destroy and survive-scene-loads for game code.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

}  // namespace rh
