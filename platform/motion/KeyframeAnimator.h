#pragma once
// An Animator whose states play keyframe clips: curves of local position, rotation (Euler degrees),
// scale or a colour's alpha, on the object itself or a child named by path. A clip loops or plays
// once and holds its last key. Each layer plays its own state; later layers win where they overlap.
//
// Scene file:
//   {"type": "KeyframeAnimator", "fields": {"states": ["Still", "Swing"], "updateMode": 1,
//     "clips": [{"state": "Swing", "loop": true, "curves": [
//       {"property": "position", "path": "", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 2, "v": [4, 0, 0]}]},
//       {"property": "alpha", "path": "Glow", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]}]}]}}
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Registry.h"

namespace rh {

enum class CurveProperty { Position = 0, Rotation = 1, Scale = 2, Alpha = 3 };

struct Keyframe {
    float t = 0.0f;
    glm::vec3 v{0.0f};  // alpha uses v.x
};

struct AnimationCurve {
    CurveProperty property = CurveProperty::Position;
    std::string path;            // child of the animated object, "a/b"; empty for the object itself
    std::vector<Keyframe> keys;  // sorted by time
    glm::vec3 Sample(float t) const;
};

struct AnimationClip {
    std::string state;
    bool loop = true;
    std::vector<AnimationCurve> curves;
    float Length() const;
};

void ReadField(const FieldSource& s, Keyframe& out);
void ReadField(const FieldSource& s, AnimationCurve& out);
void ReadField(const FieldSource& s, AnimationClip& out);

class KeyframeAnimator : public Animator {
public:
    std::vector<AnimationClip> clips;

    const AnimationClip* ClipFor(const std::string& state) const;
    // A clip played once has finished on this layer.
    bool Finished(int layer = 0) const;

    static void Bind(Binder<KeyframeAnimator>& b);

protected:
    void Evaluate() override;
};

}  // namespace rh
