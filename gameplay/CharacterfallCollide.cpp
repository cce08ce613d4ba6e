#include "gameplay/CharacterfallCollide.h"

#include "gameplay/Contacts.h"
#include "gameplay/GameContoller.h"
#include "state/GameManager.h"

RH_REGISTER(CharacterfallCollide);

void CharacterfallCollide::OnContactEnter(rh::GameObject& other) {
    if (!IsPlayer(other)) return;
    if (GameManager::Instance().CurrentLevel == 9)
        GameContoller::Instance->LevelFailed();
    else
        GameContoller::Instance->RespawnCharacter();
}
