// Driver commands for scripts that play a level: "place OBJECT TARGET" puts an object where another
// stands (walking the character into a checkpoint, a fall zone or a pickup without steering it), and
// "check ..." tests what a player would see: the life icons, a respawn, a rider on a trolley, a trolley
// leaving its path.
//   check sprite OBJECT NAME           the object's image shows this picture
//   check at OBJECT TARGET [DISTANCE]  the object stands where the target does
//   check parent OBJECT NAME|none      the object hangs under that parent, or is top-level
//   check has|lacks OBJECT TYPE        the object carries a component of the type, or none
//   check height OBJECT MIN MAX        the object's world height lies between the two
#include <cstdlib>
#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/Host.h"
#include "platform/engine/Registry.h"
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
            if (a.size() == 3 && a[0] == "parent") return Parent(a[1], a[2], error);
            if (a.size() == 3 && (a[0] == "has" || a[0] == "lacks"))
                return Has(a[1], a[2], a[0] == "has", error);
            if (a.size() == 4 && a[0] == "height")
                return Height(a[1], std::atof(a[2].c_str()), std::atof(a[3].c_str()), error);
            return Fail(error, "check sprite|at|parent|has|lacks|height ...");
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
        return d <= within ||
               Fail(error, "'" + name + "' is " + std::to_string(d) + " from '" + targetName + "'");
    }

    bool Parent(const std::string& name, const std::string& want, std::string& error) const {
        rh::GameObject* o;
        if (!Find(name, o, error)) return false;
        const std::string got = o->parent() ? o->parent()->name : "none";
        return got == want || Fail(error, "'" + name + "' hangs under '" + got + "'");
    }
    bool Has(const std::string& name, const std::string& typeName, bool want, std::string& error) const {
        rh::GameObject* o;
        if (!Find(name, o, error)) return false;
        const rh::TypeInfo* type = rh::Registry::Get().Find(typeName);
        if (!type) return Fail(error, "no component type " + typeName);
        const bool has = o->GetComponent(*type) != nullptr;
        return has == want || Fail(error, "'" + name + "' " + (has ? "has" : "has no") + " " + typeName);
    }
    bool Height(const std::string& name, double low, double high, std::string& error) const {
        rh::GameObject* o;
        if (!Find(name, o, error)) return false;
        const double y = o->transform.position().y;
        return (y >= low && y <= high) || Fail(error, "'" + name + "' is at height " + std::to_string(y));
    }

    rh::Host& host_;
};

}  // namespace

RH_SERVICE("level-commands", 90, [](rh::Host& host) { return std::make_unique<LevelCommands>(host); });
