#include "platform/motion/Tween.h"

#include "platform/engine/Transform.h"

namespace rh {

struct TweenState {};

float Evaluate(Ease, float t) { return t; }
Tween& Tween::SetEase(Ease) { return *this; }
Tween& Tween::SetLoops(int, LoopType) { return *this; }
Tween& Tween::OnComplete(std::function<void()>) { return *this; }
Tween& Tween::SetUnscaledTime(bool) { return *this; }
Tween& Tween::SetDelay(float) { return *this; }
Tween& Tween::SetSnapping(bool) { return *this; }
void Tween::Kill(bool) {}
void Tween::Pause() {}
void Tween::Play() {}
bool Tween::IsActive() const { return false; }
bool Tween::IsPlaying() const { return false; }
float Tween::Elapsed() const { return 0.0f; }

namespace tween {
Tween LocalMove(Transform&, const glm::vec3&, float) { return {}; }
Tween LocalMoveX(Transform&, float, float) { return {}; }
Tween LocalMoveY(Transform&, float, float) { return {}; }
Tween LocalMoveZ(Transform&, float, float) { return {}; }
Tween Scale(Transform&, const glm::vec3&, float) { return {}; }
Tween Scale(Transform&, float, float) { return {}; }
int KillAll(GameObject&, bool) { return 0; }
int ActiveCount() { return 0; }
}  // namespace tween

}  // namespace rh
