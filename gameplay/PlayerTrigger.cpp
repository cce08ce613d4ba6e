/*
 * Lets only the player's contacts through and runs the bound calls for them.
 */
#include "gameplay/PlayerTrigger.h"

#include "gameplay/Contacts.h"

RH_REGISTER(PlayerTrigger);

void PlayerTrigger::Bind(rh::Binder<PlayerTrigger>& b) {
    b.Field("onEnter", &PlayerTrigger::onEnter).Field("once", &PlayerTrigger::once);
}

void PlayerTrigger::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other) || (once && fired_)) return;
    // Set before the calls run, so that one leading back here finds a once-only zone already used.
    fired_ = true;
    const auto calls = onEnter;  // a call may change the scene
    for (const rh::Binding& call : calls) rh::CallBinding(call);
}
