#pragma once
// HMAC-SHA256 signatures of request bodies, so the collector accepts only what the game sent.
#include <string>
#include <string_view>

namespace rh::sdk {

// The value of the signature header for body under key: "sha256=" and 64 lower-case hex digits.
std::string SignBody(std::string_view key, std::string_view body);

// True when header is exactly the signature of body under key (compared in constant time).
// An empty key verifies nothing.
bool VerifyBodySignature(std::string_view key, std::string_view body, std::string_view header);

// The signature header of an answer: the HMAC of the request body, a line break and the answer body, so
// an answer is bound to the request it answers (whose body carries a fresh nonce) and cannot be replayed
// or altered on the way.
std::string SignAnswer(std::string_view key, std::string_view requestBody, std::string_view answerBody);
bool VerifyAnswerSignature(std::string_view key, std::string_view requestBody, std::string_view answerBody,
                           std::string_view header);

}  // namespace rh::sdk
