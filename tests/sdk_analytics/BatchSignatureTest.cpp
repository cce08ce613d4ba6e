/*
 * Checks the signing of request bodies against a published test vector, then signs one body and
 * makes sure that changing the key, the body or the header text in any of the listed ways gets it
 * refused.
 */
#include <gtest/gtest.h>

#include "platform/sdk/analytics/BatchSignature.h"

namespace rh::sdk {
namespace {

TEST(BatchSignature, MatchesTheStandardHmacSha256TestVector) {
    // RFC 4231, test case 2.
    EXPECT_EQ(SignBody("Jefe", "what do ya want for nothing?"),
              "sha256=5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(BatchSignature, VerifiesOnlyTheExactBodyUnderTheSameKey) {
    const std::string body = R"({"user":"u","events":[]})";
    const std::string good = SignBody("key", body);
    EXPECT_TRUE(VerifyBodySignature("key", body, good));

    std::string upper = good;
    for (char& c : upper) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    // The loop also turned the "a" of the prefix into "A"; putting it back leaves the hex digits
    // as the sole difference.
    upper.replace(0, 6, "sha256");

    struct Case {
        const char* what;
        std::string key, body, header;
    };
    // substr(7) cuts off "sha256=". The empty key is refused even though the signature was made
    // with that same key.
    const Case refused[] = {
        {"other key", "other", body, good},
        {"changed body", "key", R"({"user":"v","events":[]})", good},
        {"no header", "key", body, ""},
        {"hex without prefix", "key", body, good.substr(7)},
        {"upper-case hex", "key", body, upper},
        {"cut short", "key", body, good.substr(0, good.size() - 1)},
        {"empty key", "", body, SignBody("", body)},
    };
    for (const Case& c : refused) EXPECT_FALSE(VerifyBodySignature(c.key, c.body, c.header)) << c.what;
}

}  // namespace
}  // namespace rh::sdk
