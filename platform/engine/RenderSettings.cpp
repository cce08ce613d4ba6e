/*
 * Gives callers a changeable reference to the running engine's sky material.
 */
#include "platform/engine/RenderSettings.h"

#include "platform/engine/Engine.h"

namespace rh {

Material& Sky() { return Engine::Get().renderSettings().skybox; }

}  // namespace rh
