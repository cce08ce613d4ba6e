/*
 * Forwards each call to the running engine's store and keeps nothing itself, so it needs an
 * engine, whereas PlayerSettings checks for one first.
 */
#include "platform/engine/PlayerPrefs.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Store.h"

namespace rh {

void PlayerPrefs::SetInt(std::string_view key, int value) { Engine::Get().store().SetInt(key, value); }
int PlayerPrefs::GetInt(std::string_view key) { return Engine::Get().store().GetInt(key); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Engine::Get().store().SetFloat(key, value); }
float PlayerPrefs::GetFloat(std::string_view key) { return Engine::Get().store().GetFloat(key); }

}  // namespace rh
