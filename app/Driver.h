#pragma once
// The scripted driver: plays a script of commands against a running game and checks expectations.
// One command a line; '#' starts a comment. See README for the command list.
#include <functional>
#include <glm/vec2.hpp>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Host.h"
#include "platform/engine/Service.h"

namespace rh {

class Driver final : public CommandTable {
public:
    explicit Driver(Host& host) : host_(host) {}

    // Commands that belong to a stand-in ("ads", "consent", "remote", ...): the words after the first.
    void AddCommand(const std::string& word, Handler handler) override {
        handlers_[word] = std::move(handler);
    }

    // How a frame passes: by default one tick of the host (1/60 s headless). The window plays a real frame
    // here instead, and `wait` then runs frames until the host's real clock has moved on by as much.
    void SetFrameStep(std::function<void()> step) { step_ = std::move(step); }

    // Plays the script; returns false at the first line that fails, with the reason in error().
    bool Run(std::istream& script, const std::string& name);
    bool RunLine(const std::string& line);
    const std::string& error() const { return error_; }

private:
    struct Line;
    struct Command;
    // The driver's own commands and the words of `expect`, each with its usage and argument count.
    static const std::vector<Command>& Commands();
    static const std::vector<Command>& Expectations();
    static std::string Usage(const Command& c, const char* prefix);
    bool Dispatch(const std::vector<Command>& table, const Line& line, size_t at, const char* prefix);

    bool Fail(const std::string& why);
    void Step();
    bool Point(const Line& line, size_t first, glm::vec2& out) const;
    bool Expect(const Line& line);
    bool ExpectActive(const std::string& name, bool active);
    bool ExpectLine(const Line& line, bool present);
    bool ExpectPressable(const std::string& op, bool pressable);
    bool Press(const std::string& op, const std::string* arg);
    bool Call(const std::string& target, const std::string* arg);
    GameObject* AnyObject(const std::string& name) const;
    bool HasLine(char kind, const std::string& text, bool prefix) const;
    int CountLines(char kind, const std::string& text) const;

    Host& host_;
    std::map<std::string, Handler> handlers_;
    std::function<void()> step_;
    std::string error_;
    size_t mark_ = 0;  // expectations about lines look from here on
};

// Splits a line into words; "double quotes" keep spaces inside one word.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace rh
