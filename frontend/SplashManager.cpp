/*
 * Start launches a coroutine that waits, asks for the ad and loads the menu scene without using
 * any result from the ad call.
 */
#include "frontend/SplashManager.h"

#include "ads/AdOutlet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

RH_REGISTER(SplashManager);

void SplashManager::Start() { StartCoroutine(AdHandler()); }

rh::Routine SplashManager::AdHandler() {
    co_await rh::WaitForSeconds{6.0};
    outlets::ShowAppOpenAd();
    co_await rh::WaitForSeconds{1.0};
    rh::SceneManager::LoadScene("MainMenu");
}
