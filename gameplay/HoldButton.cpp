/*
 * Forwards press and release to bound calls while the component is active and enabled.
 */
#include "gameplay/HoldButton.h"

RH_REGISTER(HoldButton);

void HoldButton::Bind(rh::Binder<HoldButton>& b) {
    b.Field("onDown", &HoldButton::onDown).Field("onUp", &HoldButton::onUp);
}

namespace {
void CallAll(const std::vector<rh::Binding>& calls) {
    // Iterates over a copy, so a call that changes the bindings cannot invalidate the loop.
    const auto copy = calls;
    for (const rh::Binding& call : copy) rh::CallBinding(call);
}
}  // namespace

void HoldButton::OnMouseDown() {
    if (isActiveAndEnabled()) CallAll(onDown);
}
void HoldButton::OnMouseUp() {
    if (isActiveAndEnabled()) CallAll(onUp);
}
