#pragma once
// What the analytics SDK and the collector agree on over HTTP. Every request body is JSON and carries
// the signature header; answers are JSON.
//
//   POST /v1/init    {"user":ID,"session":ID,"sdk":VERSION}        -> 200 {"ok":true}
//   POST /v1/events  {"user":ID,"sent_at":MS,"events":[EVENT,...]} -> 200 {"accepted":N,"duplicates":N}
//   POST /v1/config  {"user":ID,"nonce":RANDOM}                    -> 200 {"KEY":"VALUE",...}
//
// An EVENT is {"id":UUID,"ts":CLIENT_MS,"session":ID,"type":"custom"|"progression"|"ad",...} with
//   custom:      "name":TEXT, and "params":{TEXT:TEXT,...} when the event has a parameter map (in order)
//   progression: "status":"started"|"completed"|"failed", "environment":TEXT, "stage":TEXT
//   ad:          "ad_type":"interstitial"|"reward", "location":TEXT, "identifier":TEXT, "provider":TEXT
// The configuration answer carries the signature header too, over the request body, "\n" and the answer
// body (see SignAnswer); the game keeps its cached values when it is missing or wrong.
// A missing or wrong signature is answered 401, a body that is not such JSON 400, a batch of more than
// kMaxBatchEvents events or a body past the collector's size limit 413; the collector's own faults are
// 5xx. The SDK drops a batch only on 400, 413 and 422 and keeps it for a later try on every other answer.

#include <cstddef>

namespace rh::sdk::wire {

inline constexpr const char* kInitPath = "/v1/init";
inline constexpr const char* kEventsPath = "/v1/events";
inline constexpr const char* kConfigPath = "/v1/config";
// "sha256=" followed by the lower-case hex HMAC-SHA256 of the body under the game's secret key.
inline constexpr const char* kSignatureHeader = "X-Railhop-Signature";
inline constexpr const char* kSdkVersion = "railhop-analytics/1";
inline constexpr int kMaxBatchEvents = 500;
// The SDK keeps a batch body under this size; the collector takes bodies up to twice as large.
inline constexpr std::size_t kMaxBatchBytes = 4 * 1024 * 1024;

}  // namespace rh::sdk::wire
