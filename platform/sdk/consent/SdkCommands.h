#pragma once
// The words of the driver's stand-in commands (`ads ...`, `consent ...`) and the settings files that hold
// the same commands, one a line, so that a data folder can set a stand-in up before the game starts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SdkHost.h"

namespace rh::sdk {

// Handles the words of one command (without the command's own name); false with a message on a mistake.
using CommandHandler = std::function<bool(const std::vector<std::string>& args, std::string& error)>;

// One verb of a stand-in's commands: the verb, the words that follow it (for the usage text), how many
// may follow, and what it does; run sees every word, the verb first, already counted.
struct VerbCommand {
    const char* verb;
    const char* args;
    std::size_t least, most;
    CommandHandler run;
};
inline constexpr std::size_t kAnyWords = static_cast<std::size_t>(-1);
// Finds args[0] among the table's verbs, checks the number of words after it, and runs it. A wrong count
// is answered "NAME VERB: usage: NAME VERB ARGS", an unknown verb with the verbs there are.
bool RunVerb(const std::string& name, const std::vector<VerbCommand>& table,
             const std::vector<std::string>& args, std::string& error);

// Reads DataDir()/fileName when it exists and hands each line to handle. Blank lines and lines starting with
// '#' are skipped; a line that fails is written as the error line "FILE:LINE: message" and the rest goes on.
void ApplySettingsFile(SdkHost& host, const std::string& fileName, const CommandHandler& handle);

// Splits a line into words at blanks.
std::vector<std::string> SplitWords(std::string_view line);
// The words from `first` on, joined by single blanks ("" when there are none).
std::string JoinWords(const std::vector<std::string>& words, std::size_t first);
// The longest latency, stall or countdown a stand-in is set to: longer ones are mistakes (a stall of a
// day hangs the headless run) and are refused.
constexpr double kMaxSettingSeconds = 60.0;
// A number of seconds from 0 to kMaxSettingSeconds.
std::optional<double> ParseSeconds(const std::string& word);
// "seconds from 0 to 60", for messages about a refused number of seconds.
std::string SecondsRange();
std::optional<int> ParseInt(const std::string& word);
// "on"/"off".
std::optional<bool> ParseOnOff(const std::string& word);

}  // namespace rh::sdk
