/*
 * Binds three plain text fields by name, with no behaviour of its own.
 */
#include "levels/LevelInfo.h"

#include "platform/engine/Registry.h"

RH_REGISTER(LevelInfo);

void LevelInfo::Bind(rh::Binder<LevelInfo>& b) {
    b.Field("title", &LevelInfo::title).Field("file", &LevelInfo::file).Field("kind", &LevelInfo::kind);
}
