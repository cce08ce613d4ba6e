// The driver command "place OBJECT TARGET": puts a scene object where another stands, so a script can
// walk the character into a checkpoint, a fall zone or a pickup without steering it there.
#include <memory>

#include "platform/engine/Host.h"
#include "platform/engine/Service.h"

namespace {

rh::GameObject* Named(rh::Engine& engine, const std::string& name) {
    rh::GameObject* inactive = nullptr;
    for (auto& o : engine.objects()) {
        if (o->destroyed() || o->name != name) continue;
        if (o->activeInHierarchy()) return o.get();
        if (!inactive) inactive = o.get();
    }
    return inactive;
}

class PlaceService final : public rh::Service {
public:
    explicit PlaceService(rh::Host& host) : host_(host) {}
    void AddCommands(rh::CommandTable& table) override {
        table.AddCommand("place", [this](const std::vector<std::string>& args, std::string& error) {
            if (args.size() != 2) {
                error = "place OBJECT TARGET";
                return false;
            }
            rh::GameObject* object = Named(host_.engine(), args[0]);
            rh::GameObject* target = Named(host_.engine(), args[1]);
            if (!object || !target) {
                error = "no object '" + (object ? args[1] : args[0]) + "'";
                return false;
            }
            object->transform.SetPosition(target->transform.position());
            return true;
        });
    }

private:
    rh::Host& host_;
};

}  // namespace

RH_SERVICE("place", 90, [](rh::Host& host) { return std::make_unique<PlaceService>(host); });
