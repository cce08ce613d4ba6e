#pragma once
// Text forms of the SDK's calls: the JSON that goes into the queue and the transcript's A lines.
// Both are built by hand because they sit on the main thread's hot path.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rh::sdk {

// Entries of a custom event's parameter map, in the order they were added.
using EventParameters = std::vector<std::pair<std::string, std::string>>;

// Appends text as a JSON string literal. Bytes that are not valid UTF-8 become U+FFFD, so a stray byte
// in a game text can never make a whole batch unreadable for the collector.
void AppendJsonString(std::string& out, std::string_view text);

// Appends the parameters as a JSON object, entries in order. A repeated key is written once, at its
// first place, with its last value (as a map would hold it).
void AppendJsonParameters(std::string& out, const EventParameters& parameters);

// Appends text as one transcript word: as it is when it is non-empty and has no blank, quote, backslash,
// brace or control character; otherwise as a JSON string literal.
void AppendTranscriptWord(std::string& out, std::string_view text);

}  // namespace rh::sdk
