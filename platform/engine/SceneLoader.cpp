#include "platform/engine/SceneLoader.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace rh {

using json = nlohmann::json;

namespace {

std::map<std::string, SceneLoader::Expander>& Expanders() {
    static std::map<std::string, SceneLoader::Expander> m;
    return m;
}

struct Document {
    json root;
};

struct PendingComponent {
    Component* component;
    const json* fields;
    std::string where;
};

// Resolves object references: explicit ids first, then unique names in the file, then surviving objects.
struct Resolver {
    std::unordered_map<std::string, GameObject*> ids;
    std::unordered_map<std::string, std::vector<GameObject*>> names;
    Engine* engine;

    GameObject* Find(const std::string& key, const std::string& where) const {
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        if (auto it = names.find(key); it != names.end()) {
            if (it->second.size() > 1) throw ContentError(where + ": the name '" + key + "' is not unique; give the object an \"id\"");
            return it->second.front();
        }
        for (auto& o : engine->objects())
            if (!o->destroyed() && o->survivesSceneLoads() && o->name == key) return o.get();
        throw ContentError(where + ": no object '" + key + "'");
    }
};

class JsonSource final : public FieldSource {
public:
    JsonSource(const json& v, std::string where, const Resolver& r) : v_(v), where_(std::move(where)), r_(r) {}
    std::string Where() const override { return where_; }
    bool IsNull() const override { return v_.is_null(); }
    bool IsArray() const override { return v_.is_array(); }
    bool IsString() const override { return v_.is_string(); }
    size_t Size() const override { return v_.is_array() ? v_.size() : 0; }
    std::unique_ptr<FieldSource> At(size_t i) const override {
        return std::make_unique<JsonSource>(v_.at(i), where_ + "[" + std::to_string(i) + "]", r_);
    }
    std::unique_ptr<FieldSource> Member(std::string_view key) const override {
        if (!v_.is_object()) return nullptr;
        auto it = v_.find(std::string(key));
        if (it == v_.end()) return nullptr;
        return std::make_unique<JsonSource>(*it, where_ + "." + std::string(key), r_);
    }
    bool GetBool(bool& out) const override {
        if (!v_.is_boolean()) return false;
        out = v_.get<bool>();
        return true;
    }
    bool GetNumber(double& out) const override {
        if (!v_.is_number()) return false;
        out = v_.get<double>();
        return true;
    }
    bool GetString(std::string& out) const override {
        if (!v_.is_string()) return false;
        out = v_.get<std::string>();
        return true;
    }
    GameObject* GetObject() const override {
        if (v_.is_null()) return nullptr;
        if (v_.is_object() && v_.contains("ref") && v_["ref"].is_string()) return r_.Find(v_["ref"].get<std::string>(), where_);
        Fail("expected an object reference {\"ref\": \"name-or-id\"} or null");
    }

private:
    const json& v_;
    std::string where_;
    const Resolver& r_;
};

class Builder {
public:
    Builder(Engine& e, std::string file) : engine_(e), file_(std::move(file)) { resolver_.engine = &e; }

    void BuildList(const json& list, GameObject* parent, const std::string& where) {
        if (!list.is_array()) throw ContentError(where + ": expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const json& entry = list[i];
            if (!entry.is_object()) throw ContentError(at + ": expected an object");
            if (entry.contains("expand")) {
                Expand(entry, parent, at);
                continue;
            }
            BuildObject(entry, parent, at);
        }
    }

    void Expand(const json& entry, GameObject* parent, const std::string& at) {
        const json& name = entry["expand"];
        if (!name.is_string()) throw ContentError(at + ".expand: expected a text");
        auto it = Expanders().find(name.get<std::string>());
        if (it == Expanders().end()) throw ContentError(at + ".expand: no expander '" + name.get<std::string>() + "'");
        std::string error;
        const std::string text = it->second(entry.dump(), error);
        if (!error.empty()) throw ContentError(at + ": " + error);
        json expanded = json::parse(text, nullptr, false);
        if (expanded.is_discarded()) throw ContentError(at + ": the expander gave malformed output");
        keep_.push_back(std::make_unique<json>(std::move(expanded)));
        BuildList(*keep_.back(), parent, at + "(" + name.get<std::string>() + ")");
    }

    GameObject* BuildObject(const json& e, GameObject* parent, const std::string& at) {
        auto str = [&](const char* key, const std::string& def) {
            if (!e.contains(key)) return def;
            if (!e[key].is_string()) throw ContentError(at + "." + key + ": expected a text");
            return e[key].get<std::string>();
        };
        GameObject* o = engine_.NewObject(str("name", "GameObject"));
        created_.push_back(o);
        if (parent) o->SetParent(parent, false);
        o->tag = str("tag", "Untagged");
        if (e.contains("active")) {
            if (!e["active"].is_boolean()) throw ContentError(at + ".active: expected true or false");
            o->SetActive(e["active"].get<bool>());
        }
        const std::string id = str("id", "");
        if (!id.empty()) {
            if (resolver_.ids.count(id)) throw ContentError(at + ".id: the id '" + id + "' is used twice");
            resolver_.ids[id] = o;
        }
        resolver_.names[o->name].push_back(o);
        JsonSource self(e, at, resolver_);
        if (auto p = self.Member("position")) ReadField(*p, o->transform.localPosition);
        if (auto r = self.Member("rotation")) ReadField(*r, o->transform.localRotation);
        if (auto s = self.Member("scale")) ReadField(*s, o->transform.localScale);
        if (e.contains("components")) {
            const json& comps = e["components"];
            if (!comps.is_array()) throw ContentError(at + ".components: expected a list");
            for (size_t k = 0; k < comps.size(); ++k) {
                const std::string cat = at + ".components[" + std::to_string(k) + "]";
                const json& c = comps[k];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    throw ContentError(cat + ": a component needs a \"type\"");
                const std::string type = c["type"].get<std::string>();
                const TypeInfo* info = Registry::Get().Find(type);
                if (!info) throw ContentError(cat + ".type: unknown component type '" + type + "'");
                if (!info->create) throw ContentError(cat + ".type: '" + type + "' cannot be created");
                Component* comp = o->AddComponent(*info);
                if (c.contains("enabled")) {
                    if (!c["enabled"].is_boolean()) throw ContentError(cat + ".enabled: expected true or false");
                    comp->SetEnabled(c["enabled"].get<bool>());
                }
                if (c.contains("fields")) {
                    if (!c["fields"].is_object()) throw ContentError(cat + ".fields: expected an object");
                    pending_.push_back({comp, &c["fields"], cat + ".fields"});
                }
            }
        }
        if (e.contains("children")) BuildList(e["children"], o, at + ".children");
        return o;
    }

    void ApplyFields() {
        for (auto& p : pending_) {
            const TypeInfo& type = p.component->type();
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                const FieldInfo* f = type.FindField(it.key());
                if (!f) throw ContentError(p.where + "." + it.key() + ": " + type.name + " has no field '" + it.key() + "'");
                JsonSource src(*it, p.where + "." + it.key(), resolver_);
                try {
                    f->read(*p.component, src);
                } catch (const ContentError&) {
                    throw;
                } catch (const std::exception& ex) {
                    throw ContentError(src.Where() + ": " + ex.what());
                }
            }
        }
    }

    void Discard() {
        for (GameObject* o : created_) engine_.Destroy(o);
    }

    std::vector<GameObject*> Roots() const {
        std::vector<GameObject*> roots;
        for (GameObject* o : created_)
            if (!o->parent()) roots.push_back(o);
        return roots;
    }

    const std::string& file() const { return file_; }
    std::vector<GameObject*> created_;

private:
    Engine& engine_;
    std::string file_;
    Resolver resolver_;
    std::vector<PendingComponent> pending_;
    std::vector<std::unique_ptr<json>> keep_;
};

}  // namespace

void SceneLoader::RegisterExpander(const std::string& name, Expander expander) { Expanders()[name] = std::move(expander); }

SceneLoader::Parsed SceneLoader::Read(const std::string& sceneName) const {
    for (const auto& dir : engine_.settings().sceneDirs) {
        const auto path = dir / (sceneName + ".json");
        std::ifstream in(path);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        return ReadText(ss.str(), path.string());
    }
    Parsed p;
    p.error = "Scene '" + sceneName + "' couldn't be loaded: no scene file " + sceneName + ".json";
    return p;
}

SceneLoader::Parsed SceneLoader::ReadText(const std::string& text, const std::string& fileLabel) const {
    Parsed p;
    p.file = fileLabel;
    auto doc = std::make_shared<Document>();
    try {
        doc->root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser's message carries the line and column.
        p.error = fileLabel + ": malformed JSON: " + e.what();
        return p;
    }
    if (!doc->root.is_object() || !doc->root.contains("objects")) {
        p.error = fileLabel + ": a scene file is an object with a list \"objects\"";
        return p;
    }
    p.ok = true;
    p.document = doc;
    return p;
}

SceneLoader::Built SceneLoader::Build(Parsed parsed) {
    Built b;
    if (!parsed.ok) {
        b.error = parsed.error;
        return b;
    }
    auto* doc = static_cast<Document*>(parsed.document.get());
    Builder builder(engine_, parsed.file);
    try {
        builder.BuildList(doc->root["objects"], nullptr, parsed.file + ": objects");
        builder.ApplyFields();
    } catch (const std::exception& e) {
        builder.Discard();
        b.error = e.what();
        return b;
    }
    b.ok = true;
    b.roots = builder.Roots();
    return b;
}

}  // namespace rh
