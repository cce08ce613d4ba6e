/*
 * Runs the game loop and controls how long scene objects live. Objects are appended to one owning
 * list, and placing them triggers activation, which sends Awake and OnEnable and queues Start.
 * Frame then advances the clocks and drives starts, fixed steps, updates, delayed calls and
 * routines through side lists that point into the owned objects. Destroy calls and scene requests
 * made by game code are only recorded; the end of the frame carries them out. Memory is released
 * by the compaction step after the side lists have dropped their pointers, so that order must
 * hold.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/engine/AppServices.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Store.h"
#include "platform/engine/Strings.h"
#include "platform/engine/Ui.h"

namespace rh {

namespace {
Engine* g_current = nullptr;
// At the default step of 0.02 s, eight steps cover 0.16 s of game time per frame.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// The engine makes itself current before it builds the subsystems, so Get already returns this
// engine while their constructors run. The engine that was current is kept for the destructor to
// restore.
Engine::Engine(Settings settings) : settings_(std::move(settings)) {
    previous_ = g_current;
    g_current = this;
    audio_ = std::make_unique<AudioSystem>(*this);
    input_ = std::make_unique<InputState>();
    ui_ = std::make_unique<UiSystem>(*this);
    app_ = std::make_unique<AppServices>(*this);
    render_ = std::make_unique<RenderSettings>();
    ui_->SetScreenSize(settings_.screenWidth, settings_.screenHeight);
}

// Objects go first, while the subsystems their destructors may use still exist. The previous
// engine is restored only if this one is still current.
Engine::~Engine() {
    Clear();
    if (g_current == this) g_current = previous_;
}

// The side lists are emptied before the objects they point to are freed. Every object is marked
// destroyed before the first is released, so a destructor that looks at another object sees it as
// gone.
void Engine::Clear() {
    updaters_.clear();
    fixedUpdaters_.clear();
    lateUpdaters_.clear();
    startQueue_.clear();
    routineOwners_.clear();
    invokes_.clear();
    destroyObjects_.clear();
    destroyComponents_.clear();
    for (auto& o : objects_) o->destroyed_ = true;
    objects_.clear();
}

Engine& Engine::Get() {
    assert(g_current && "no engine is running");
    return *g_current;
}
// Unlike Get, this returns null when no engine is running, so callers can test for one.
Engine* Engine::Current() { return g_current; }

// Builds the tables once and returns the same instance afterwards. Load problems are logged one by
// one and do not stop the selection. A stored language wins if its id is known; with no store or
// no match, the locale decides.
Strings& Engine::strings() {
    if (strings_) return *strings_;
    strings_ = std::make_unique<Strings>();
    if (!settings_.stringsDir.empty())
        for (const std::string& problem : strings_->Load(settings_.stringsDir)) LogError(problem);
    const Strings::Language* chosen = nullptr;
    if (store_) chosen = strings_->FindId(store_->GetInt(Strings::kStoreKey));  // 0: not chosen
    strings_->Select(chosen ? chosen->code : strings_->MatchLocale(settings_.locale));
    return *strings_;
}

// Throws when no store was set. Inside a guarded hook that becomes a logged error and ends only
// that hook, so check hasStore() first where a store is optional.
Store& Engine::store() {
    if (!store_) throw std::logic_error("the engine has no store");
    return *store_;
}

// ---- logging ----

void Engine::LogInfo(std::string_view text) { Transcript('I', text); }
void Engine::LogError(std::string_view text) { Transcript('E', text); }
// Every log line passes through here; with no sink set it is dropped.
void Engine::Transcript(char kind, std::string_view text) {
    if (sink_) sink_(kind, text);
}

// ---- objects ----

GameObject* Engine::NewObject(std::string name) {
    // Each object has its own heap allocation, so the returned pointer stays valid when the vector
    // grows.
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    return objects_.back().get();
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    GameObject* o = NewObject(std::move(name));
    // The parent is set before placing, because Place reads the parent's active state to decide
    // whether the hooks run.
    if (parent) o->SetParent(parent, false);
    Place(*o);
    return o;
}

// Runs once per tree: a second call returns at the flag. An object without a parent is treated as
// if its parent were active.
void Engine::Place(GameObject& object) {
    if (object.placed_) return;
    object.placed_ = true;
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    // Mark the whole subtree placed first so that activation walks it as one tree.
    std::vector<GameObject*> stack(object.children_.begin(), object.children_.end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->placed_ = true;
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
    object.RefreshHierarchy(parentActive);
}

GameObject* Engine::Find(std::string_view name) const {
    // Scans in creation order, so the oldest active match wins when names repeat.
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyed_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyed_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyed_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// Only queues the object; it stays live and findable until CollectDestroyed runs. Null, already
// destroyed and already queued objects are ignored.
void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    if (std::find(destroyObjects_.begin(), destroyObjects_.end(), object) == destroyObjects_.end())
        destroyObjects_.push_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    if (std::find(destroyComponents_.begin(), destroyComponents_.end(), component) ==
        destroyComponents_.end())
        destroyComponents_.push_back(component);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    // The mark goes on the root because LoadSceneNow tests it only on objects without a parent; a
    // marked child therefore keeps its whole tree.
    root->persistent_ = true;
}

// ---- lifecycle ----

void Engine::TrackHooks(Component& c) {
    // These lists hold raw pointers. CompactLists must remove a component from them before its
    // memory is freed.
    if (c.hooks_ & kHookUpdate) updaters_.push_back(&c);
    if (c.hooks_ & kHookFixedUpdate) fixedUpdaters_.push_back(&c);
    if (c.hooks_ & kHookLateUpdate) lateUpdaters_.push_back(&c);
}

// Awake is sent even to a disabled component, but once only. The state is tested again afterwards
// because Awake may disable the component or deactivate its object. Both flags are set before
// their hook runs, so a nested activation cannot send it twice.
void Engine::ActivateComponent(Component& c) {
    if (c.destroyed_ || !c.owner_->activeInHierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Guard([&] { c.Awake(); });
    }
    if (c.enabled_ && !c.enableSent_ && !c.destroyed_ && c.owner_->activeInHierarchy_) {
        c.enableSent_ = true;
        Guard([&] { c.OnEnable(); });
        if (!c.started_) QueueStart(c);
    }
}

// Sends OnDisable only to pair an earlier OnEnable, so repeated calls do nothing.
void Engine::DeactivateComponent(Component& c) {
    if (!c.enableSent_) return;
    c.enableSent_ = false;
    Guard([&] { c.OnDisable(); });
}

void Engine::OnHierarchyActivated(GameObject& object) {
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < object.components_.size() && object.activeInHierarchy_; ++i)
        ActivateComponent(*object.components_[i]);
}

void Engine::OnHierarchyDeactivated(GameObject& object) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        c.StopAllCoroutines();  // routines end when their object leaves the hierarchy
        DeactivateComponent(c);
    }
}

// A component is in the queue at most once, and never again after Start has run.
void Engine::QueueStart(Component& c) {
    if (c.startQueued_ || c.started_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Engine::ProcessStarts() {
    // Starts queued by other starts run in the same pass, before any frame update.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        // The pointer is copied out because Start may queue more components and reallocate the
        // vector.
        Component* c = startQueue_[i].get();
        if (!c) continue;
        // Cleared before the check below, so a component skipped as inactive can be queued again.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;  // re-queued by its next OnEnable
        c->started_ = true;
        Guard([&] { c->Start(); });
    }
    startQueue_.clear();
}

// Keeps one entry per component, however many routines it runs; ProcessRoutines drops the entry
// when none are left.
void Engine::TrackRoutines(Component& c) {
    for (auto& r : routineOwners_)
        if (r.get() == &c) return;
    routineOwners_.emplace_back(&c);
}

void Engine::ProcessRoutines() {
    // The count is fixed up front, so a component that gets its first routine during this pass is
    // first visited in the next frame.
    const size_t n = routineOwners_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = routineOwners_[i].get();
        if (!c || c->destroyed_) continue;
        // Index loop: a routine may start another on the same component.
        for (size_t k = 0; k < c->routines_.size(); ++k) {
            auto& slot = c->routines_[k];
            if (slot.stopped || !slot.routine.Ready(time_.gameTime, time_.realTime, time_.frameCount))
                continue;
            // Guard is not enough here: a routine that throws must also be marked stopped, or it
            // would stay in the list. The slot is indexed afresh because the routine may have
            // started another and reallocated the vector.
            try {
                c->routines_[k].routine.Resume();
            } catch (const std::exception& e) {
                LogError(e.what());
                c->routines_[k].stopped = true;
            } catch (...) {
                LogError("unknown error");
                c->routines_[k].stopped = true;
            }
            if (c->destroyed_) break;
        }
        // Finished slots are erased only after the inner loop, so its indices stay valid while
        // routines run.
        std::erase_if(c->routines_, [](auto& s) { return s.stopped || s.routine.Done(); });
    }
    std::erase_if(routineOwners_, [](auto& r) { return !r.get() || r->routines_.empty(); });
}

void Engine::ScheduleInvoke(Component& c, const OperationInfo& op, double delay) {
    // Due times use game time, so a time scale of 0 holds them back. At game time 10, a delay of
    // 0.5 is due at 10.5 and a delay of -1 at 10. The operation is kept by pointer and must
    // outlive the entry.
    invokes_.push_back({Ref<Component>(&c), &op, time_.gameTime + std::max(0.0, delay), invokeSeq_++});
}

// An empty name matches every pending call of the component.
void Engine::CancelInvokes(const Component& c, std::string_view op) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) {
        return p.target.get() == &c && (op.empty() || p.op->name == op);
    });
}

bool Engine::HasInvoke(const Component& c, std::string_view op) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& p) {
        return p.target.get() == &c && (op.empty() || p.op->name == op);
    });
}

// Due calls are moved out before any runs, so a call may schedule another without disturbing the
// loop. The new one waits for a later frame even with zero delay. Calls on an inactive object stay
// pending and run once it is active again.
void Engine::ProcessInvokes() {
    if (invokes_.empty()) return;
    std::vector<PendingInvoke> due;
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (!it->target) {
            it = invokes_.erase(it);
        } else if (it->due <= time_.gameTime + 1e-7 && it->target->gameObject().activeInHierarchy()) {
            due.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& p : due)
        if (Component* c = p.target.get()) Guard([&] { p.op->call(*c, Value{}); });
}

template <class F>
void Engine::ForEachLive(F&& fn) {
    // Objects created by the callback are not visited, and the second bound covers a list that
    // shrinks. Disabled components are included, since only Awake is required.
    const size_t n = objects_.size();
    for (size_t i = 0; i < n && i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (o.destroyed_ || !o.activeInHierarchy_) continue;
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.awoken_ && !c.destroyed_) Guard([&] { fn(c); });
        }
    }
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    ForEachLive([&](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::Quit() {
    if (quit_) return;
    // Set before the hooks run, so a hook that calls Quit again returns at once.
    quit_ = true;
    ForEachLive([](Component& c) { c.OnApplicationQuit(); });
}

// ---- the frame ----

void Engine::SkipRealTime(double seconds) {
    if (seconds > 0) time_.realTime += seconds;
}

// One frame, in this order (docs/architecture.md has the whole tick around it):
//  1. time: real time by the frame, game time by the frame (capped) times the time scale
//  2. starts queued since the last frame, once each, before any update
//  3. fixed steps at 50 Hz of game time, at most kMaxFixedStepsPerFrame: FixedUpdate, then the physics
//     step, which raises the trigger contacts
//  4. UI input: button presses and drags
//  5. Update
//  6. delayed calls that are due, in due order, ties in the order they were scheduled
//  7. routines whose wait is over
//  8. LateUpdate
//  9. audio
// 10. end of frame: destroyed things get their last hooks and go, then a pending scene load
// 11. the frame's key presses and releases are forgotten
// Awake and OnEnable are not here: they run at once when an object becomes active in the hierarchy.
void Engine::Frame(double realDt) {
    TimeState& t = time_;
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(realDt);
    t.realTime += realDt;
    // The cap applies before the scale: a 0.5 s frame at scale 0.5 gives 1/3 * 0.5, about 0.167 s
    // of game time, while the unscaled delta stays 0.5.
    const double dt = std::min(realDt, static_cast<double>(t.maximumDeltaTime)) * t.timeScale;
    t.deltaTime = static_cast<float>(dt);
    t.gameTime += dt;

    ProcessStarts();

    t.fixedAccumulator += dt;
    t.physicsSeconds = 0.0;
    int steps = 0;
    // A dt of 0.05 from an empty accumulator runs two 0.02 steps and carries about 0.01 into the
    // next frame. The small tolerance keeps rounding from delaying a step that is due.
    while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        ++steps;
        t.inFixedStep = true;
        const float frameDelta = t.deltaTime;
        // During a step, Time::deltaTime() returns the step length; the frame's value is put back
        // below. Guard swallows errors, so a throwing hook cannot skip that restore.
        t.deltaTime = t.fixedDeltaTime;
        for (size_t i = 0; i < fixedUpdaters_.size(); ++i) {
            Component* c = fixedUpdaters_[i];
            if (c && c->started_ && c->isActiveAndEnabled()) Guard([&] { c->FixedUpdate(); });
        }
        if (physics_) {
            const auto start = std::chrono::steady_clock::now();
            Guard([&] { physics_->Step(t.fixedDeltaTime); });
            t.physicsSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        t.deltaTime = frameDelta;
        t.inFixedStep = false;
    }
    // A capped frame of 1/3 s owes 16 steps: eight run, and the remaining 0.17 s or so is
    // discarded so that slow frames do not pile up more work.
    if (steps == kMaxFixedStepsPerFrame) t.fixedAccumulator = 0.0;  // a long hitch: drop the backlog

    Guard([&] { ui_->ProcessInput(); });

    // An index loop, because Update may create components that append themselves here. Those are
    // skipped this frame, as their Start has not run.
    for (size_t i = 0; i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) Guard([&] { c->Update(); });
    }
    ProcessInvokes();
    ProcessRoutines();
    for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) Guard([&] { c->LateUpdate(); });
    }
    Guard([&] { audio_->Update(); });
    EndOfFrame();
    // Comes last so that hooks run by the end of the frame, such as Awake in a newly loaded scene,
    // still see this frame's input.
    input_->EndFrame();
}

// Children get their last hooks before the object's own components. The flags change only
// afterwards, so those hooks still find the object active. Nothing is freed here.
void Engine::SendDestroy(GameObject& object) {
    if (object.destroyed_) return;
    for (GameObject* child : object.children_) SendDestroy(*child);
    for (auto& c : object.components_) SendDestroy(*c);
    object.destroyed_ = true;
    object.activeInHierarchy_ = false;
}

// A component's last hooks: disabled if it was enabled, destroyed if it woke; its routines end.
void Engine::SendDestroy(Component& c) {
    if (c.destroyed_) return;
    if (c.enableSent_) {
        c.enableSent_ = false;
        Guard([&] { c.OnDisable(); });
    }
    if (c.awoken_) Guard([&] { c.OnDestroy(); });
    c.destroyed_ = true;
    c.routines_.clear();
}

// A parent that is itself destroyed keeps its child list, since it goes too; a surviving parent
// must drop the pointer before CompactLists frees the object.
void Engine::DestroyNow(GameObject& object) {
    SendDestroy(object);
    if (object.parent_ && !object.parent_->destroyed_) std::erase(object.parent_->children_, &object);
    listsDirty_ = true;
}

void Engine::CollectDestroyed() {
    // Hooks of destroyed things may destroy more; loop until nothing is left.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        // The queue is moved out so that hooks can add to an empty one while this batch is walked;
        // the outer loop picks up what they add.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            SendDestroy(*c);
            listsDirty_ = true;
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (GameObject* o : objs) DestroyNow(*o);
    }
    if (listsDirty_) CompactLists();
}

// The order matters: the tests read destroyed_ through raw pointers, so each list is purged before
// the components and objects are freed. Components of a destroyed object are freed along with it.
void Engine::CompactLists() {
    listsDirty_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(updaters_, gone);
    std::erase_if(fixedUpdaters_, gone);
    std::erase_if(lateUpdaters_, gone);
    // A load between frames frees what was still queued for the end of the frame; the queue lets go of it.
    std::erase_if(destroyComponents_, gone);
    std::erase_if(destroyObjects_, [](GameObject* o) { return o->destroyed_; });
    for (auto& o : objects_)
        if (!o->destroyed_) std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    std::erase_if(objects_, [](auto& o) { return o->destroyed_; });
}

void Engine::EndOfFrame() {
    CollectDestroyed();
    if (!pendingScene_.empty()) {
        if (pendingSceneFrames_ > 0) {
            --pendingSceneFrames_;
        } else {
            // The name is cleared before loading, so a scene request made by a hook during the
            // load is kept for the next end of frame.
            const std::string name = std::exchange(pendingScene_, {});
            LoadSceneNow(name);
        }
    }
}

// ---- scenes ----

void Engine::LoadScene(std::string name) {
    pendingScene_ = std::move(name);
    pendingSceneFrames_ = 0;
}

void Engine::LoadSceneAsync(std::string name) {
    // A request repeated every frame (a held back key) must not keep postponing the load already under way.
    const bool underWay = !pendingScene_.empty();
    // The latest name wins but the countdown is kept: requests in frames 10 and 11 load at the end
    // of frame 11, not 12.
    pendingScene_ = std::move(name);
    if (!underWay) pendingSceneFrames_ = 1;
}

// The new objects are built unplaced, so none of their hooks run until the old scene is gone. If
// the build fails, the function returns before touching the old scene.
bool Engine::LoadSceneNow(const std::string& name) {
    SceneLoader loader(*this);
    auto built = loader.Build(loader.Read(name));
    if (!built.ok) {
        // The scene that runs stays; the half-built one goes.
        LogError(built.error);
        CollectDestroyed();
        return false;
    }
    // Replace everything but the survivors and the objects just built.
    std::vector<GameObject*> old;
    // placed_ separates the running scene from the objects just built. Roots are enough, as
    // SendDestroy walks down to the children. They are collected first because hooks may create
    // objects and grow the list.
    for (auto& o : objects_)
        if (!o->parent_ && !o->persistent_ && !o->destroyed_ && o->placed_) old.push_back(o.get());
    for (GameObject* o : old) SendDestroy(*o);
    for (auto& o : objects_)
        if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_)
            std::erase(o->parent_->children_, o.get());
    // The old objects are freed and the scene name updated before placing, so Awake in the new
    // scene cannot find old objects and reads the new name.
    CompactLists();
    activeScene_ = name;
    Transcript('S', name);
    for (GameObject* root : built.roots) Place(*root);
    return true;
}

// ---- facades ----

float Time::deltaTime() { return Engine::Get().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::Get().time().fixedDeltaTime; }
double Time::time() { return Engine::Get().time().gameTime; }
double Time::realtimeSinceStartup() { return Engine::Get().time().realTime; }
float Time::timeScale() { return Engine::Get().time().timeScale; }
// Negative scales become 0, which stops game time while real time goes on.
void Time::SetTimeScale(float scale) { Engine::Get().time().timeScale = std::max(0.0f, scale); }
long long Time::frameCount() { return Engine::Get().time().frameCount; }

void Debug::Log(std::string_view text) { Engine::Get().LogInfo(text); }
void Debug::LogError(std::string_view text) { Engine::Get().LogError(text); }

// The call returns at once and the caller's hook runs to its end; the scene changes at the end of
// the frame.
void SceneManager::LoadScene(const std::string& name) { Engine::Get().LoadScene(name); }
void SceneManager::LoadSceneAsync(const std::string& name) { Engine::Get().LoadSceneAsync(name); }
const std::string& SceneManager::ActiveSceneName() { return Engine::Get().activeSceneName(); }

void Destroy(GameObject* object) { Engine::Get().Destroy(object); }
void Destroy(Component* component) { Engine::Get().Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { Engine::Get().DontDestroyOnLoad(object); }

}  // namespace rh
