/*
 * Loads scenes in two stages: text is parsed and checked into a Parsed, then Build turns that into
 * engine objects. Building itself takes two passes. The first creates each object and component
 * and indexes objects by id and name, replacing "expand" entries with the output of registered
 * expanders; the second reads the component fields, when references can reach objects that come
 * later in the file. Fields wait as pointers into the JSON, so the documents and labels must live
 * until the second pass ends. Failures inside the builder are thrown with their place in the file,
 * and Build turns them into an error result.
 */
#include "platform/engine/SceneLoader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace rh {

namespace {

using JValue = rapidjson::Value;

// A function-local static is built on first use, so an expander can be registered during static
// initialisation of another source file, whatever the order.
std::map<std::string, SceneLoader::Expander>& Expanders() {
    static std::map<std::string, SceneLoader::Expander> m;
    return m;
}

// Lives behind the shared_ptr<void> in Parsed, which keeps rapidjson out of the header. The
// pointer still destroys it properly because make_shared recorded the real type.
struct Document {
    rapidjson::Document root;
};

// The view points into the document's memory and is valid only while that document lives. Taking
// the stored length keeps text with embedded zero characters whole.
std::string_view Text(const JValue& v) { return {v.GetString(), v.GetStringLength()}; }

// Returns null for a non-object as well as for a missing key, so callers can probe a value without
// testing its kind first. With duplicate keys the first one counts.
const JValue* Find(const JValue& object, std::string_view key) {
    if (!object.IsObject()) return nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (Text(it->name) == key) return &it->value;
    return nullptr;
}

// A place in the file, formatted only when an error names it: a loaded scene has thousands of places
// and almost never an error.
struct Place {
    // Places usually sit on the stack of the recursive build, so a parent must outlive the
    // children that point at it.
    const Place* parent = nullptr;
    std::string_view key;  // ".key" when set, else "[index]"; the root holds the file's label in key
    size_t index = 0;
    bool isIndex = false;

    // Recurses to the root and appends on the way back: a root "a.json: objects", then At(3),
    // Member("components") and At(0) gives "a.json: objects[3].components[0]".
    std::string Format() const {
        if (!parent) return std::string(key);
        std::string s = parent->Format();
        if (isIndex) {
            s += '[';
            s += std::to_string(index);
            s += ']';
        } else {
            s += '.';
            s += key;
        }
        return s;
    }
    Place Member(std::string_view k) const { return Place{this, k, 0, false}; }
    Place At(size_t i) const { return Place{this, {}, i, true}; }
};

// A component whose fields are read in the second pass. The place is kept as finished text because
// the Place chain it came from is gone by then, while fields still points into a live document.
struct PendingComponent {
    Component* component;
    const JValue* fields;
    std::string where;
};

// Resolves object references: explicit ids first, then unique names in the file, then surviving objects.
struct Resolver {
    std::unordered_map<std::string, GameObject*> ids;
    // Holds every object under a name, so a duplicate is an error only when something refers to it
    // by that name.
    std::unordered_map<std::string, std::vector<GameObject*>> names;
    Engine* engine;

    // An id hides an equal name, and anything in the file hides a surviving object. Throws instead
    // of returning null when nothing matches.
    GameObject* Find(const std::string& key, const Place& where) const {
        if (auto it = ids.find(key); it != ids.end()) return it->second;
        if (auto it = names.find(key); it != names.end()) {
            if (it->second.size() > 1)
                throw ContentError(where.Format() + ": the name '" + key +
                                   "' is not unique; give the object an \"id\"");
            return it->second.front();
        }
        // Survivors are matched by name alone, and the first one found is taken without a
        // uniqueness check.
        for (auto& o : engine->objects())
            if (!o->destroyed() && o->survivesSceneLoads() && o->name == key) return o.get();
        throw ContentError(where.Format() + ": no object '" + key + "'");
    }
};

// One value as the field readers see it. Children point at their parent's place, so a child never
// outlives the source it came from (readers use them within the call).
class JsonSource final : public FieldSource {
public:
    // The place is copied, but the value, the resolver and the place's parent are only referred to
    // and must outlive this source.
    JsonSource(const JValue& v, Place place, const Resolver& r) : v_(v), place_(place), r_(r) {}
    std::string Where() const override { return place_.Format(); }
    bool IsNull() const override { return v_.IsNull(); }
    bool IsArray() const override { return v_.IsArray(); }
    bool IsString() const override { return v_.IsString(); }
    size_t Size() const override { return v_.IsArray() ? v_.Size() : 0; }
    std::unique_ptr<FieldSource> At(size_t i) const override {
        if (!v_.IsArray() || i >= v_.Size()) Fail("no element " + std::to_string(i));
        return std::make_unique<JsonSource>(v_[static_cast<rapidjson::SizeType>(i)], place_.At(i), r_);
    }
    // A missing key gives null rather than an error, which lets BuildObject leave a transform
    // value untouched.
    std::unique_ptr<FieldSource> Member(std::string_view key) const override {
        const JValue* m = Find(v_, key);
        if (!m) return nullptr;
        return std::make_unique<JsonSource>(*m, place_.Member(key), r_);
    }
    bool GetBool(bool& out) const override {
        if (!v_.IsBool()) return false;
        out = v_.GetBool();
        return true;
    }
    bool GetNumber(double& out) const override {
        // Integers pass too: rapidjson counts them as numbers and GetDouble converts them.
        if (!v_.IsNumber()) return false;
        out = v_.GetDouble();
        return true;
    }
    bool GetString(std::string& out) const override {
        if (!v_.IsString()) return false;
        out.assign(v_.GetString(), v_.GetStringLength());
        return true;
    }
    // JSON null is a valid way to say "no object"; a reference that names something must resolve
    // or it throws.
    GameObject* GetObject() const override {
        if (v_.IsNull()) return nullptr;
        if (const JValue* ref = Find(v_, "ref"); ref && ref->IsString())
            return r_.Find(std::string(Text(*ref)), place_);
        Fail("expected an object reference {\"ref\": \"name-or-id\"} or null");
    }

private:
    const JValue& v_;
    Place place_;
    const Resolver& r_;
};

// Turns a parsed entry back into JSON text, the form in which an expander takes its input.
std::string Dump(const JValue& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

// Holds the state of one Build call. BuildList must finish for the whole scene before ApplyFields
// runs, since only then does the resolver know all the names and ids.
class Builder {
public:
    Builder(Engine& e, std::string file) : engine_(e), file_(std::move(file)) { resolver_.engine = &e; }

    // Builds entries in file order and is re-entered for children and for expander output, so both
    // follow the same rules as the top level.
    void BuildList(const JValue& list, GameObject* parent, const Place& where) {
        if (!list.IsArray()) throw ContentError(where.Format() + ": expected a list of objects");
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            const Place at = where.At(i);
            const JValue& entry = list[i];
            if (!entry.IsObject()) throw ContentError(at.Format() + ": expected an object");
            if (const JValue* name = Find(entry, "expand")) {
                Expand(entry, *name, parent, at);
                continue;
            }
            BuildObject(entry, parent, at);
        }
    }

    // Replaces one entry with the list its expander returns, built under the same parent. That
    // list may itself contain "expand" entries, because it goes back through BuildList.
    void Expand(const JValue& entry, const JValue& name, GameObject* parent, const Place& at) {
        if (!name.IsString()) throw ContentError(at.Format() + ".expand: expected a text");
        const std::string expander(Text(name));
        auto it = Expanders().find(expander);
        if (it == Expanders().end())
            throw ContentError(at.Format() + ".expand: no expander '" + expander + "'");
        std::string error;
        const std::string text = it->second(Dump(entry), error);
        if (!error.empty()) throw ContentError(at.Format() + ": " + error);
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse(text.c_str(), text.size());
        if (doc->HasParseError()) throw ContentError(at.Format() + ": the expander gave malformed output");
        // Pending fields will point into this document, so it has to stay until ApplyFields is
        // done and not just until this call returns.
        keep_.push_back(std::move(doc));
        // Errors inside the output start from the entry that produced it: for an expander X at
        // objects[2], the first generated object is named "a.json: objects[2](X)[0]".
        labels_.push_back(at.Format() + "(" + expander + ")");
        BuildList(*keep_.back(), parent, Place{nullptr, labels_.back(), 0, false});
    }

    // Creates one object with its transform and components, then its children. Transform values
    // are read at once, whereas component fields are only queued because they may refer to objects
    // not built yet.
    GameObject* BuildObject(const JValue& e, GameObject* parent, const Place& at) {
        // A missing key gives the default, but a value of the wrong type is an error and not
        // silently replaced.
        auto str = [&](const char* key, std::string_view def) -> std::string {
            const JValue* v = Find(e, key);
            if (!v) return std::string(def);
            if (!v->IsString()) throw ContentError(at.Format() + "." + key + ": expected a text");
            return std::string(Text(*v));
        };
        GameObject* o = engine_.NewObject(str("name", "GameObject"));
        // Recorded before anything below can throw, so Discard also reaches a half-built object.
        created_.push_back(o);
        if (parent) o->SetParent(parent, false);
        o->tag = str("tag", "Untagged");
        if (const JValue* active = Find(e, "active")) {
            if (!active->IsBool()) throw ContentError(at.Format() + ".active: expected true or false");
            o->SetActive(active->GetBool());
        }
        // An empty id counts as no id, so several objects may have one without clashing.
        const std::string id = str("id", "");
        if (!id.empty()) {
            if (resolver_.ids.count(id))
                throw ContentError(at.Format() + ".id: the id '" + id + "' is used twice");
            resolver_.ids[id] = o;
        }
        resolver_.names[o->name].push_back(o);
        JsonSource self(e, at, resolver_);
        // The reader starts from the object's current value, and without the key the setter is not
        // called at all.
        if (auto p = self.Member("position")) {
            glm::vec3 v = o->transform.localPosition();
            ReadField(*p, v);
            o->transform.SetLocalPosition(v);
        }
        if (auto r = self.Member("rotation")) {
            glm::quat q = o->transform.localRotation();
            ReadField(*r, q);
            o->transform.SetLocalRotation(q);
        }
        if (auto s = self.Member("scale")) {
            glm::vec3 v = o->transform.localScale();
            ReadField(*s, v);
            o->transform.SetLocalScale(v);
        }
        if (const JValue* comps = Find(e, "components")) {
            const Place compsAt = at.Member("components");
            if (!comps->IsArray()) throw ContentError(compsAt.Format() + ": expected a list");
            for (rapidjson::SizeType k = 0; k < comps->Size(); ++k) {
                const Place cat = compsAt.At(k);
                const JValue& c = (*comps)[k];
                // Find returns null when the entry is not an object, so the check below covers
                // that case too.
                const JValue* type = Find(c, "type");
                if (!type || !type->IsString())
                    throw ContentError(cat.Format() + ": a component needs a \"type\"");
                const std::string typeName(Text(*type));
                const TypeInfo* info = Registry::Get().Find(typeName);
                if (!info)
                    throw ContentError(cat.Format() + ".type: unknown component type '" + typeName + "'");
                if (!info->create)
                    throw ContentError(cat.Format() + ".type: '" + typeName + "' cannot be created");
                // Components are added in list order, and "enabled" is applied now, ahead of the
                // field values.
                Component* comp = o->AddComponent(*info);
                if (const JValue* enabled = Find(c, "enabled")) {
                    if (!enabled->IsBool())
                        throw ContentError(cat.Format() + ".enabled: expected true or false");
                    comp->SetEnabled(enabled->GetBool());
                }
                if (const JValue* fields = Find(c, "fields")) {
                    const Place fat = cat.Member("fields");
                    if (!fields->IsObject()) throw ContentError(fat.Format() + ": expected an object");
                    // An empty object has nothing to apply, so the place is not formatted for it.
                    if (fields->MemberCount() > 0) pending_.push_back({comp, fields, fat.Format()});
                }
            }
        }
        if (const JValue* children = Find(e, "children")) BuildList(*children, o, at.Member("children"));
        return o;
    }

    // Second pass: reads the queued fields in the order their components were created. An unknown
    // field name stops the load, so a misspelt key is reported instead of ignored.
    void ApplyFields() {
        for (auto& p : pending_) {
            const TypeInfo& type = p.component->type();
            // The root's key is a view of p.where, which stays put because nothing is added to
            // pending_ during this loop.
            const Place root{nullptr, p.where, 0, false};
            for (auto it = p.fields->MemberBegin(); it != p.fields->MemberEnd(); ++it) {
                const std::string_view key = Text(it->name);
                const Place at = root.Member(key);
                const FieldInfo* f = type.FindField(std::string(key));
                if (!f)
                    throw ContentError(at.Format() + ": " + type.name + " has no field '" + std::string(key) +
                                       "'");
                JsonSource src(it->value, at, resolver_);
                try {
                    // A ContentError passes through unchanged, while other exceptions get the
                    // field's place put in front of their message.
                    f->read(*p.component, src);
                } catch (const ContentError&) {
                    throw;
                } catch (const std::exception& ex) {
                    throw ContentError(src.Where() + ": " + ex.what());
                }
            }
        }
    }

    // Undoes a failed build. It goes through all created objects, children included, and not only
    // the roots.
    void Discard() {
        for (GameObject* o : created_) engine_.Destroy(o);
    }

    // Children are left out since they can be reached through their parents. The roots keep their
    // creation order.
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
    // Owns the parsed expander outputs. Each sits behind a pointer, so growth of the vector does
    // not move a document.
    std::vector<std::unique_ptr<rapidjson::Document>> keep_;
    std::deque<std::string> labels_;  // stable: places of expanded entries point into them
};

// "line L, column C" of a byte offset, for parse errors a designer can find.
std::string LineAndColumn(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser and the builder recurse once per level of nesting, so a file nested deeper than any scene
// needs (a designer's scenes stay far below it) is refused before either sees it: the offset of the first
// bracket too deep, or nullopt.
constexpr int kMaxNesting = 256;
// One flat scan without recursion, so deep input costs no stack here. It only counts brackets and
// leaves malformed text to the parser.
std::optional<size_t> TooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are not counted by mistake.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 256 open brackets pass; the 257th is the one reported.
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace

// Registering a name again replaces the earlier expander.
void SceneLoader::RegisterExpander(const std::string& name, Expander expander) {
    Expanders()[name] = std::move(expander);
}

// Tries the folders in their configured order and stops at the first file that opens. If that file
// is faulty, its error is returned and later folders are not tried.
SceneLoader::Parsed SceneLoader::Read(const std::string& sceneName) const {
    for (const auto& dir : engine_.settings().sceneDirs) {
        const auto path = dir / (sceneName + ".json");
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        std::stringstream ss;
        ss << in.rdbuf();
        return ReadText(ss.str(), path.string());
    }
    Parsed p;
    p.error = "Scene '" + sceneName + "' couldn't be loaded: no scene file " + sceneName + ".json";
    return p;
}

// Failures come back in the error field with ok left false. The nesting check has to precede
// Parse, which recurses.
SceneLoader::Parsed SceneLoader::ReadText(const std::string& text, const std::string& fileLabel) const {
    Parsed p;
    p.file = fileLabel;
    if (const auto deep = TooDeep(text)) {
        p.error = fileLabel + ": nested deeper than " + std::to_string(kMaxNesting) + " levels at " +
                  LineAndColumn(text, *deep);
        return p;
    }
    auto doc = std::make_shared<Document>();
    doc->root.Parse(text.c_str(), text.size());
    if (doc->root.HasParseError()) {
        p.error = fileLabel + ": malformed JSON: " + rapidjson::GetParseError_En(doc->root.GetParseError()) +
                  " at " + LineAndColumn(text, doc->root.GetErrorOffset());
        return p;
    }
    // Only the presence of "objects" is checked here; that it is a list is checked by BuildList.
    if (!doc->root.IsObject() || !Find(doc->root, "objects")) {
        p.error = fileLabel + ": a scene file is an object with a list \"objects\"";
        return p;
    }
    p.ok = true;
    p.document = doc;
    return p;
}

// Takes the Parsed by value, so this call shares ownership of the document that the builder's
// pending fields point into.
SceneLoader::Built SceneLoader::Build(Parsed parsed) {
    Built b;
    if (!parsed.ok) {
        b.error = parsed.error;
        return b;
    }
    // The cast must name the type ReadText stored, because the void pointer carries no type to
    // check against.
    auto* doc = static_cast<Document*>(parsed.document.get());
    Builder builder(engine_, parsed.file);
    // A named local, since the root Place holds only a view of it and error texts are formatted
    // from that during the build.
    const std::string label = parsed.file + ": objects";
    try {
        builder.BuildList(*Find(doc->root, "objects"), nullptr, Place{nullptr, label, 0, false});
        builder.ApplyFields();
    } catch (const std::exception& e) {
        // Covers both passes: a bad reference in the last field still discards all objects created
        // so far, and the roots stay empty.
        builder.Discard();
        b.error = e.what();
        return b;
    }
    b.ok = true;
    b.roots = builder.Roots();
    return b;
}

}  // namespace rh
