/*
 * Reads keyframe clips from scene data and, on each Evaluate, writes their sampled values into
 * transforms and colours. Reading goes from clip to curve to key, and the curve reader sorts its
 * keys; Sample and Length rely on that order. Evaluate finds the clip for each layer's current
 * state, turns the state's time into a clip time and samples the curves at it.
 */
#include "platform/motion/KeyframeAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Ui.h"

namespace rh {

RH_REGISTER(KeyframeAnimator);

namespace {
void ReadProperty(const FieldSource& s, CurveProperty& out) {
    std::string name;
    if (!s.GetString(name)) s.Fail("expected a property: \"position\", \"rotation\", \"scale\" or \"alpha\"");
    if (name == "position")
        out = CurveProperty::Position;
    else if (name == "rotation")
        out = CurveProperty::Rotation;
    else if (name == "scale")
        out = CurveProperty::Scale;
    else if (name == "alpha")
        out = CurveProperty::Alpha;
    else
        s.Fail("unknown animated property '" + name + "'");
}

void SetAlpha(GameObject& o, float a) {
    if (auto* f = o.GetComponent<ScreenFade>()) f->alpha = a;
    if (auto* i = o.GetComponent<Image>()) i->color.a = a;
    if (auto* t = o.GetComponent<Text>()) t->color.a = a;
    if (auto* m = o.GetComponent<MeshRenderer>()) m->color.a = a;
}
}  // namespace

void ReadField(const FieldSource& s, Keyframe& out) {
    auto t = s.Member("t");
    auto v = s.Member("v");
    // Fail must not return: the lines below dereference t and v.
    if (!t || !v) s.Fail("a key needs \"t\" and \"v\"");
    ReadField(*t, out.t);
    if (v->IsArray()) {
        ReadField(*v, out.v);
    } else {
        // A plain number fills x; y and z are cleared so that nothing from a reused key remains.
        out.v = glm::vec3(0.0f);
        ReadField(*v, out.v.x);
    }
}

void ReadField(const FieldSource& s, AnimationCurve& out) {
    auto prop = s.Member("property");
    if (!prop) s.Fail("a curve needs \"property\"");
    ReadProperty(*prop, out.property);
    out.path.clear();
    if (auto p = s.Member("path")) ReadField(*p, out.path);
    auto keys = s.Member("keys");
    if (!keys) s.Fail("a curve needs \"keys\"");
    ReadField(*keys, out.keys);
    if (out.keys.empty()) keys->Fail("a curve needs at least one key");
    // Stable, so keys with equal times keep their file order and the value steps from the earlier
    // to the later one.
    std::stable_sort(out.keys.begin(), out.keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.t < b.t; });
}

void ReadField(const FieldSource& s, AnimationClip& out) {
    auto state = s.Member("state");
    if (!state) s.Fail("a clip needs \"state\"");
    ReadField(*state, out.state);
    // Loop and curves are reset first, so a member the scene data leaves out gets its default, not
    // an old value.
    out.loop = true;
    if (auto l = s.Member("loop")) ReadField(*l, out.loop);
    out.curves.clear();
    if (auto c = s.Member("curves")) ReadField(*c, out.curves);
}

glm::vec3 AnimationCurve::Sample(float t) const {
    if (keys.empty()) return glm::vec3(0.0f);
    if (t <= keys.front().t) return keys.front().v;
    if (t >= keys.back().t) return keys.back().v;
    // The checks above leave t strictly between the first and last times, so hi is neither begin
    // nor end and lo is valid. With value 0 at time 0 and 4 at time 2, t = 0.5 gives a fraction of
    // 0.25 and the value 1.
    const auto hi =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.t; });
    const auto lo = hi - 1;
    const float span = hi->t - lo->t;
    return glm::mix(lo->v, hi->v, span > 0.0f ? (t - lo->t) / span : 1.0f);
}

// The longest curve sets the length; shorter ones hold their last key until it ends.
float AnimationClip::Length() const {
    float len = 0.0f;
    for (auto& c : curves)
        if (!c.keys.empty()) len = std::max(len, c.keys.back().t);
    return len;
}

void KeyframeAnimator::Bind(Binder<KeyframeAnimator>& b) {
    b.Base<Animator>().Field("clips", &KeyframeAnimator::clips);
}

// The first match wins when two clips share a state. The pointer goes into clips, so it dangles
// once that vector reallocates.
const AnimationClip* KeyframeAnimator::ClipFor(const std::string& state) const {
    for (auto& c : clips)
        if (c.state == state) return &c;
    return nullptr;
}

bool KeyframeAnimator::Finished(int layer) const {
    const AnimationClip* clip = ClipFor(CurrentState(layer));
    return clip && !clip->loop && StateTime(layer) >= clip->Length();
}

void KeyframeAnimator::Evaluate() {
    for (int layer = 0; !CurrentState(layer).empty(); ++layer) {
        const AnimationClip* clip = ClipFor(CurrentState(layer));
        if (!clip) continue;
        const float length = clip->Length();
        float t = StateTime(layer);
        // At state time 5 a looping clip of length 2 is sampled at 1, one that plays once at 2. A
        // looping clip of zero length takes the second branch, as fmod by zero gives nan.
        if (clip->loop && length > 0.0f)
            t = std::fmod(t, length);
        else
            t = std::min(t, length);
        for (const AnimationCurve& curve : clip->curves) {
            GameObject* target = curve.path.empty() ? &gameObject() : gameObject().FindChild(curve.path);
            if (!target) continue;
            const glm::vec3 v = curve.Sample(t);
            Transform& tr = target->transform;
            switch (curve.property) {
                case CurveProperty::Position:
                    tr.SetLocalPosition(v);
                    break;
                case CurveProperty::Rotation:
                    tr.SetLocalEulerAngles(v);
                    break;
                case CurveProperty::Scale:
                    tr.SetLocalScale(v);
                    break;
                case CurveProperty::Alpha:
                    SetAlpha(*target, v.x);
                    break;
            }
        }
    }
}

}  // namespace rh
