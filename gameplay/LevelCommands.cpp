// Driver commands for scripts that play a level: "place OBJECT TARGET" puts an object where another
// stands (walking the character into a checkpoint, a fall zone or a pickup without steering it), and
// "check sprite OBJECT NAME" and "check at OBJECT TARGET [DISTANCE]" test what a player would see of the
// life icons and of a respawn.
#include <cstdlib>
#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/Host.h"
#include "platform/engine/Service.h"
#include "platform/engine/Ui.h"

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

class LevelCommands final : public rh::Service {
public:
    explicit LevelCommands(rh::Host& host) : host_(host) {}

    void AddCommands(rh::CommandTable& table) override {
        table.AddCommand("place", [this](const std::vector<std::string>& a, std::string& error) {
            if (a.size() != 2) return Fail(error, "place OBJECT TARGET");
            rh::GameObject *object, *target;
            if (!Find(a[0], object, error) || !Find(a[1], target, error)) return false;
            object->transform.SetPosition(target->transform.position());
            return true;
        });
        table.AddCommand("check", [this](const std::vector<std::string>& a, std::string& error) {
            if (a.size() == 3 && a[0] == "sprite") return Sprite(a[1], a[2], error);
            if ((a.size() == 3 || a.size() == 4) && a[0] == "at")
                return At(a[1], a[2], a.size() == 4 ? std::atof(a[3].c_str()) : 0.05, error);
            return Fail(error, "check sprite OBJECT NAME | check at OBJECT TARGET [DISTANCE]");
        });
    }

private:
    static bool Fail(std::string& error, std::string why) {
        error = std::move(why);
        return false;
    }
    bool Find(const std::string& name, rh::GameObject*& out, std::string& error) const {
        out = Named(host_.engine(), name);
        return out || Fail(error, "no object '" + name + "'");
    }
    bool Sprite(const std::string& name, const std::string& want, std::string& error) const {
        rh::GameObject* o;
        if (!Find(name, o, error)) return false;
        const auto* image = o->GetComponent<rh::Image>();
        if (!image) return Fail(error, "'" + name + "' has no image");
        return image->sprite == want || Fail(error, "'" + name + "' shows '" + image->sprite + "'");
    }
    bool At(const std::string& name, const std::string& targetName, double within, std::string& error) const {
        rh::GameObject *o, *target;
        if (!Find(name, o, error) || !Find(targetName, target, error)) return false;
        const double d = glm::distance(o->transform.position(), target->transform.position());
        return d <= within || Fail(error, "'" + name + "' is " + std::to_string(d) + " from '" + targetName + "'");
    }

    rh::Host& host_;
};

}  // namespace

RH_SERVICE("level-commands", 90, [](rh::Host& host) { return std::make_unique<LevelCommands>(host); });
