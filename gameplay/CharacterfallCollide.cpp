/*
 * Passes a player's contact on to GameContoller; the level's rules, not a level number tested
 * here, decide between failing at once and respawning.
 */
#include "gameplay/CharacterfallCollide.h"

#include "gameplay/Contacts.h"
#include "gameplay/GameContoller.h"
#include "platform/engine/Registry.h"
#include "state/GameManager.h"
#include "state/LevelRules.h"

RH_REGISTER(CharacterfallCollide);

void CharacterfallCollide::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    if (!RulesOf(GameManager::Instance().CurrentLevel).livesUsed)
        GameContoller::Instance->LevelFailed();
    else
        GameContoller::Instance->RespawnCharacter();
}
