// Small content helpers: a component that writes a log line when its scene starts and on request.
#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"

namespace rh {

class LogMessage : public Component {
public:
    std::string text;
    std::string error;
    void Start() override {
        if (!text.empty()) Debug::Log(text);
        if (!error.empty()) Debug::LogError(error);
    }
    void Say(std::string line) { Debug::Log(line); }
    static void Bind(Binder<LogMessage>& b) {
        b.Field("text", &LogMessage::text).Field("error", &LogMessage::error).Op("Say", &LogMessage::Say);
    }
};
RH_REGISTER(LogMessage);

}  // namespace rh
