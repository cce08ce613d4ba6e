/*
 * Carries out quit and link requests through the engine, and lets static Application calls reach
 * the same services through the current engine instance.
 */
#include "platform/engine/AppServices.h"

#include "platform/engine/Engine.h"

namespace rh {

void AppServices::Quit() { engine_.Quit(); }

void AppServices::OpenURL(const std::string& url) {
    engine_.Transcript('U', url);
    // The opener is optional; without one, the transcript line is the whole effect.
    if (urlOpener) urlOpener(url);
}

void Application::Quit() { Engine::Get().app().Quit(); }
void Application::OpenURL(const std::string& url) { Engine::Get().app().OpenURL(url); }
NetworkReachability Application::internetReachability() { return Engine::Get().app().reachability; }
void Application::SetSleepTimeout(int value) { Engine::Get().app().sleepTimeout = value; }
int Application::sleepTimeout() { return Engine::Get().app().sleepTimeout; }

}  // namespace rh
