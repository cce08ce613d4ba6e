#pragma once
// A point that cameras hang on while it carries them round (a turning rig for a shot that circles the
// rider). It keeps each camera hung on it clear of solid geometry and decor: the camera pulls in along
// its line to the pivot at once, and eases back out to where it was hung once the way is clear again.
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"

namespace rh {

class GameObject;

class CameraPivot : public Component {
public:
    Ref<GameObject> ignore;        // what the cameras look at: its own colliders are not in the way
    float probeRadius = 0.2f;      // kept clear of walls, trunks and poles
    float returnSharpness = 3.0f;  // how quickly a pulled-in camera goes back out (0: at once)

    void LateUpdate() override;
    static void Bind(Binder<CameraPivot>& b);

private:
    struct Held {
        Ref<GameObject> camera;
        glm::vec3 rest{0.0f};  // where it was hung, in the pivot's local space
        float reach = 1.0f;    // how much of the way out to it the camera stands, 0 to 1
    };
    std::vector<Held> held_;
};

}  // namespace rh
