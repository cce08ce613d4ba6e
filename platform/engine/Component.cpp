/*
 * Gives components their link to the owning object and the engine: switching on and off, delayed
 * calls by name, and coroutines. Delayed calls are held by the engine, while unfinished coroutines
 * are stored in the component, which the engine is told to track.
 */
#include "platform/engine/Component.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace rh {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform; }

const std::string& Component::TypeName() const { return type_->name; }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag is stored even when the object is inactive, where no engine call follows. It is set
    // before that call, so isActiveAndEnabled already gives the new answer during it.
    enabled_ = on;
    if (destroyed_ || !owner_->activeInHierarchy()) return;
    if (on)
        owner_->engine().ActivateComponent(*this);
    else
        owner_->engine().DeactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

void Component::Invoke(std::string_view operation, double delaySeconds) {
    const OperationInfo* op = type_->FindOperation(operation);
    // Operations are looked up in the registered type, and one that takes an argument is refused
    // just like an unknown name, since a delayed call has none to pass.
    if (!op || op->arg != ArgKind::None) {
        owner_->engine().LogError("Trying to Invoke method: " + type_->name + "." + std::string(operation) +
                                  " couldn't be called.");
        return;
    }
    owner_->engine().ScheduleInvoke(*this, *op, delaySeconds);
}

void Component::CancelInvoke() { owner_->engine().CancelInvokes(*this, {}); }
void Component::CancelInvoke(std::string_view operation) { owner_->engine().CancelInvokes(*this, operation); }
bool Component::IsInvoking(std::string_view operation) const {
    return owner_->engine().HasInvoke(*this, operation);
}

RoutineId Component::StartCoroutine(Routine routine) {
    Engine& engine = owner_->engine();
    if (!routine.Valid()) return 0;
    // A disabled component on an active object may still start coroutines, as the enabled flag is
    // not tested.
    if (destroyed_ || !owner_->activeInHierarchy()) {
        engine.LogError("Coroutine couldn't be started because the game object '" + owner_->name +
                        "' is inactive!");
        return 0;
    }
    const RoutineId id = nextRoutine_++;
    bool ok = true;
    try {
        // The routine runs at once, on the caller's stack, up to its first suspension. One that
        // finishes or throws there is never stored, though its id is still returned, so a non-zero
        // id does not prove that it is still running.
        routine.Resume();
    } catch (const std::exception& e) {
        engine.LogError(e.what());
        ok = false;
    } catch (...) {
        engine.LogError("unknown error");
        ok = false;
    }
    if (ok && !routine.Done()) {
        routines_.push_back({id, std::move(routine)});
        engine.TrackRoutines(*this);
    }
    return id;
}

void Component::StopCoroutine(RoutineId id) {
    // The slot is marked rather than erased, so a routine that stops itself does not have its own
    // frame destroyed beneath it by this call.
    for (auto& slot : routines_)
        if (slot.id == id) slot.stopped = true;
}

void Component::StopAllCoroutines() {
    for (auto& slot : routines_) slot.stopped = true;
}

int Component::RunningCoroutines() const {
    // Stopped slots can still be in the list, so its size alone would count too many.
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s.stopped; }));
}

}  // namespace rh
