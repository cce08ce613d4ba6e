#pragma once
// A running engine with a fresh store, the haptics pulses written into the captured lines as "H <kind>",
// and the game state back at its initial switches: what the front-end screens need to start.
#include <unistd.h>

#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Input.h"
#include "platform/engine/Store.h"
#include "platform/sdk/haptics/Haptics.h"
#include "state/GameManager.h"
#include "tests/engine/EngineFixture.h"

namespace rh::test {

class FrontendTest : public EngineTest {
protected:
    FrontendTest() : haptics_(lines) {
        storeFile_ =
            std::filesystem::temp_directory_path() /
            ("rh-frontend-store-" + std::to_string(::getpid()) + "-" + std::to_string(storeCounter_++));
        engine().SetStore(Store::Open(storeFile_ / "store.db",
                                      [this](const std::string& e) { lines.push_back("E " + e); }));
        sdk::Haptics::Install(&haptics_);
        GameManager::Instance().Reset();  // the run-time state outlives tests: start as a fresh run
    }
    ~FrontendTest() override {
        sdk::Haptics::Install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(storeFile_, ec);
    }

    Store& store() { return engine().store(); }
    GameObject* Object(const std::string& name) {
        for (auto& o : engine().objects())
            if (!o->destroyed() && o->name == name) return o.get();
        return nullptr;
    }
    template <class T>
    T* Get(const std::string& name) {
        GameObject* o = Object(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    bool Active(const std::string& name) {
        GameObject* o = Object(name);
        return o && o->activeInHierarchy();
    }
    AudioSource* Music() { return Get<AudioSource>("BG_Sound"); }
    void Key(const std::string& name, bool down) { engine().input().SetKey(name, down); }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

private:
    class Recording final : public sdk::Haptics {
    public:
        explicit Recording(std::vector<std::string>& out) : out_(out) {}
        void Play(sdk::HapticTypes type, bool) override {
            out_.push_back("H " + std::string(sdk::HapticTypeName(type)));
        }

    private:
        std::vector<std::string>& out_;
    };
    static inline int storeCounter_ = 0;
    std::filesystem::path storeFile_;
    Recording haptics_;
};

}  // namespace rh::test
