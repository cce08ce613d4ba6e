/*
 * Signs request bodies and answers with HMAC-SHA256 and checks such signatures. Everything rests
 * on SignBody: a check recomputes the expected header and compares, and the answer pair first
 * joins request and answer into one text. Either crypto library leaves its result in digest and
 * length for the shared hex step.
 */
#include "platform/sdk/analytics/BatchSignature.h"

#ifdef __EMSCRIPTEN__
// The browser build has nettle where the native one has OpenSSL.
#include <nettle/hmac.h>
#include <nettle/memops.h>
#else
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace rh::sdk {

namespace {
constexpr std::string_view kPrefix = "sha256=";
}

std::string SignBody(std::string_view key, std::string_view body) {
#ifdef __EMSCRIPTEN__
    unsigned char digest[SHA256_DIGEST_SIZE];
    const unsigned int length = SHA256_DIGEST_SIZE;
    hmac_sha256_ctx ctx;
    hmac_sha256_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    hmac_sha256_update(&ctx, body.size(), reinterpret_cast<const uint8_t*>(body.data()));
    hmac_sha256_digest(&ctx, length, digest);
#else
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest, &length);
#endif
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kPrefix);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so byte 0x3F is written as 3f.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

bool VerifyBodySignature(std::string_view key, std::string_view body, std::string_view header) {
    // HMAC accepts an empty key, so without this test a header made with no key would pass.
    if (key.empty()) return false;
    // Both branches below compare the sizes first, because the constant-time comparison reads
    // expected.size() bytes from each side and would run past the end of a shorter header.
    const std::string expected = SignBody(key, body);
#ifdef __EMSCRIPTEN__
    return header.size() == expected.size() &&
           memeql_sec(header.data(), expected.data(), expected.size()) != 0;
#else
    return header.size() == expected.size() &&
           CRYPTO_memcmp(header.data(), expected.data(), expected.size()) == 0;
#endif
}

namespace {
std::string AnswerText(std::string_view requestBody, std::string_view answerBody) {
    std::string text;
    text.reserve(requestBody.size() + 1 + answerBody.size());
    text += requestBody;
    // Marks where the request ends. Joined without it, "ab" with "c" and "a" with "bc" would give
    // the same text and so the same signature.
    text += '\n';
    text += answerBody;
    return text;
}
}  // namespace

std::string SignAnswer(std::string_view key, std::string_view requestBody, std::string_view answerBody) {
    return SignBody(key, AnswerText(requestBody, answerBody));
}

bool VerifyAnswerSignature(std::string_view key, std::string_view requestBody, std::string_view answerBody,
                           std::string_view header) {
    return VerifyBodySignature(key, AnswerText(requestBody, answerBody), header);
}

}  // namespace rh::sdk
