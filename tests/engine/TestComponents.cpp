/*
 * Registers the test components so that scene data can name them.
 */
#include "tests/engine/TestComponents.h"

#include "platform/engine/Registry.h"

namespace rh::test {
RH_REGISTER(Recorder);
RH_REGISTER(Counter);
RH_REGISTER(SelfRemover);
}  // namespace rh::test
