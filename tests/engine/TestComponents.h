#pragma once
// Small components that record what the engine does to them.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RegistryFwd.h"

namespace rh::test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes every hook it gets to the journal as "<object>.<hook>".
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void Note(const std::string& hook) { Journal().push_back(gameObject().name + "." + hook); }
};

// Counts its calls; offers bound operations with and without arguments.
class Counter : public Component {
public:
    int updates = 0, pings = 0, lastInt = 0;
    std::string lastText;
    float lastFloat = 0;
    bool lastBool = false;
    float speed = 0;
    std::vector<Ref<GameObject>> targets;
    Ref<GameObject> other;
    Ref<Counter> peer;
    void Update() override { ++updates; }
    void Ping() { ++pings; }
    void TakeInt(int v) { lastInt = v; }
    void TakeText(std::string v) { lastText = std::move(v); }
    void TakeFloat(float v) { lastFloat = v; }
    void TakeBool(bool v) { lastBool = v; }
    void Fail() { throw std::runtime_error("Counter failed on purpose"); }
    static void Bind(Binder<Counter>& b) {
        b.Field("speed", &Counter::speed)
            .Field("targets", &Counter::targets)
            .Field("other", &Counter::other)
            .Field("peer", &Counter::peer)
            .Op("Ping", &Counter::Ping)
            .Op("TakeInt", &Counter::TakeInt)
            .Op("TakeText", &Counter::TakeText)
            .Op("TakeFloat", &Counter::TakeFloat)
            .Op("TakeBool", &Counter::TakeBool)
            .Op("Fail", &Counter::Fail);
    }
};

// Removes its own object as soon as it wakes, as a duplicate singleton does; notes its destruction.
class SelfRemover : public Component {
public:
    void Awake() override { Destroy(&gameObject()); }
    void OnDestroy() override { Journal().push_back(gameObject().name + ".OnDestroy"); }
};

}  // namespace rh::test
