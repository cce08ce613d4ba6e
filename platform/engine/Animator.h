#pragma once
// Animation controllers: named states, one playing per layer, played by name. The update mode chooses
// the clock: each frame in game time, in step with physics, or in real time.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

namespace rh {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

class Animator : public Component {
public:
    std::vector<std::string> states;  // state names; the first is where each layer starts
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;

    // Jumps to a state on a layer, from its start. An unknown state logs an error and changes nothing.
    void Play(const std::string& state, int layer = 0);
    void PlayOnBaseLayer(const std::string& state) { Play(state, 0); }  // bindable
    const std::string& CurrentState(int layer = 0) const;
    // Seconds spent in the current state of a layer, on the update mode's clock.
    float StateTime(int layer = 0) const;
    bool HasState(const std::string& state) const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    static void Bind(Binder<Animator>& b);

protected:
    // Where a subclass applies its clips after the state times have moved.
    virtual void Evaluate() {}

private:
    struct Layer {
        std::string state;
        float time = 0.0f;
    };
    Layer& LayerAt(int layer);
    void Advance(float dt);
    std::vector<Layer> layers_;
};

}  // namespace rh
