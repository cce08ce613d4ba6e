#include "platform/motion/KeyframeAnimator.h"

namespace rh {

RH_REGISTER(KeyframeAnimator);

void ReadField(const FieldSource&, Keyframe&) {}
void ReadField(const FieldSource&, AnimationCurve&) {}
void ReadField(const FieldSource&, AnimationClip&) {}

glm::vec3 AnimationCurve::Sample(float) const { return glm::vec3(0.0f); }
float AnimationClip::Length() const { return 0.0f; }

void KeyframeAnimator::Bind(Binder<KeyframeAnimator>& b) { b.Base<Animator>().Field("clips", &KeyframeAnimator::clips); }
const AnimationClip* KeyframeAnimator::ClipFor(const std::string&) const { return nullptr; }
bool KeyframeAnimator::Finished(int) const { return false; }
void KeyframeAnimator::Evaluate() {}

}  // namespace rh
