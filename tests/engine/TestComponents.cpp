#include "tests/engine/TestComponents.h"

namespace rh::test {
RH_REGISTER(Recorder);
RH_REGISTER(Counter);
RH_REGISTER(SelfRemover);
}  // namespace rh::test
