#pragma once
// The persistent key-value store as game code uses it: four operations on the running engine's store.
#include <string_view>

namespace rh {

struct PlayerPrefs {
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key);
};

}  // namespace rh
