#pragma once
// The best stars won on a level, shown on its tile of the level selection: gold for each star earned, a
// faint outline for the rest, nothing while the level is still locked.
#include "platform/engine/Component.h"
#include "platform/engine/Registry.h"

class LevelTileStars : public rh::Component {
public:
    int level = 0;  // the tile's level index

    void Update() override;
    static void Bind(rh::Binder<LevelTileStars>& b);
};
