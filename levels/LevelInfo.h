#pragma once
// What a level's root object says about the level it holds: its name, the level file it was built from
// (where the bot and the tools find its route) and its kind.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/RegistryFwd.h"

class LevelInfo : public rh::Component {
public:
    std::string title;
    std::string file;
    std::string kind;
    static void Bind(rh::Binder<LevelInfo>& b);
};
