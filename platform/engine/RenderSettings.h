#pragma once
// Render settings the game changes: the sky material's properties ("_Rotation", "_Exposure", tint) and fog.
#include <glm/glm.hpp>
#include <map>
#include <string>

namespace rh {

class Material {
public:
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    bool HasFloat(const std::string& name) const { return floats_.count(name) > 0; }
    void SetColor(const std::string& name, glm::vec4 v) { colors_[name] = v; }
    glm::vec4 GetColor(const std::string& name) const {
        auto it = colors_.find(name);
        return it == colors_.end() ? glm::vec4(1.0f) : it->second;
    }

private:
    std::map<std::string, float> floats_;
    std::map<std::string, glm::vec4> colors_;
};

class RenderSettings {
public:
    Material skybox;
    bool fog = true;
    glm::vec3 fogColor{0.75f, 0.85f, 0.95f};
    float fogStart = 40.0f, fogEnd = 220.0f;
};

// The sky material of the running engine.
Material& Sky();

}  // namespace rh
