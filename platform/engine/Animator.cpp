/*
 * Keeps a state name and a running time for each layer and moves those times on one of three
 * clocks. Update and FixedUpdate each check the mode before advancing, so a given mode is served
 * by just one of them. Both playing a state and advancing end in Evaluate, the hook through which
 * subclasses see the new times.
 */
#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace rh {

RH_REGISTER(Animator);

void Animator::Bind(Binder<Animator>& b) {
    b.Field("states", &Animator::states)
        .Field("updateMode", &Animator::updateMode)
        .Field("speed", &Animator::speed)
        .Op("Play", &Animator::PlayOnBaseLayer);
}

void Animator::Awake() {
    // Layers made by a Play before this point are kept.
    if (layers_.empty()) layers_.push_back({states.empty() ? std::string() : states.front(), 0.0f});
}

// Layers appear on demand: with one layer present, asking for layer 2 adds layers 1 and 2, both in
// the first listed state at time 0. Growing can move the vector's storage, so earlier Layer
// references must not be held across a call.
Animator::Layer& Animator::LayerAt(int layer) {
    if (layer < 0) throw IndexOutOfRange("Animator layer " + std::to_string(layer) + " does not exist");
    if (static_cast<size_t>(layer) >= layers_.size())
        layers_.resize(static_cast<size_t>(layer) + 1,
                       {states.empty() ? std::string() : states.front(), 0.0f});
    return layers_[static_cast<size_t>(layer)];
}

bool Animator::HasState(const std::string& state) const {
    return std::find(states.begin(), states.end(), state) != states.end();
}

void Animator::Play(const std::string& state, int layer) {
    if (!HasState(state)) {
        gameObject().engine().LogError("Animator.Play: state '" + state + "' could not be found on '" +
                                       gameObject().name + "'");
        return;
    }
    Layer& l = LayerAt(layer);
    l.state = state;
    l.time = 0.0f;
    Evaluate();
}

const std::string& Animator::CurrentState(int layer) const {
    static const std::string none;
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size())
        return layers_.empty() || layer != 0 ? none : layers_[0].state;
    return layers_[static_cast<size_t>(layer)].state;
}

float Animator::StateTime(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return 0.0f;
    return layers_[static_cast<size_t>(layer)].time;
}

void Animator::Advance(float dt) {
    // Speed scales the step: a dt of 0.02 at speed 2 adds 0.04 to each layer.
    for (auto& l : layers_) l.time += dt * speed;
    Evaluate();
}

void Animator::Update() {
    if (updateMode == AnimatorUpdateMode::Normal) Advance(Time::deltaTime());
    if (updateMode == AnimatorUpdateMode::UnscaledTime) Advance(Time::unscaledDeltaTime());
}

void Animator::FixedUpdate() {
    if (updateMode == AnimatorUpdateMode::AnimatePhysics) Advance(Time::fixedDeltaTime());
}

}  // namespace rh
