// The collector's request handling behind HTTP: signed bodies of any shape to each endpoint. A batch
// stores each event id once: sent again, nothing new is stored, and what was new is counted exactly
// once. The first byte picks the endpoint (and, when odd, leaves the request unsigned); the rest is the
// body.
#include "fuzz/FuzzSupport.h"
#include "platform/sdk/analytics/BatchSignature.h"
#include "tools/collector/CollectorService.h"

namespace {

// The same key signs the bodies below and is given to the service, so a signed input gets past the
// signature check and its body is really exercised.
constexpr const char* kKey = "fuzz-secret";

// The service is built from *store and *config, so it is declared after them: members are
// destroyed in reverse order, and the service goes first.
struct Collector {
    std::unique_ptr<rh::collector::CollectorStore> store;
    std::unique_ptr<rh::collector::RemoteConfigFile> config;
    std::unique_ptr<rh::collector::CollectorService> service;
    Collector() {
        // Emptied before the store opens, so the run starts with no events left by an earlier
        // process that had the same id.
        rh::fuzz::EmptyFolder(rh::fuzz::Scratch() / "collector");
        std::string error;
        store = rh::collector::CollectorStore::Open(
            (rh::fuzz::Scratch() / "collector" / "events.sqlite").string(), error);
        RH_FUZZ_CHECK(store != nullptr, "the store opens: %s", error.c_str());
        config = std::make_unique<rh::collector::RemoteConfigFile>(std::filesystem::path(),
                                                                   [](std::string_view) {});
        service =
            std::make_unique<rh::collector::CollectorService>(*store, *config, kKey, [](std::string_view) {});
    }
};

// Reads a number by plain text search: in {"accepted":3,"duplicates":1}, "accepted" gives 3. A
// missing field gives -1, which cannot pass for a count of zero.
int Field(const std::string& body, const char* name) {
    const std::string key = std::string("\"") + name + "\":";
    const size_t at = body.find(key);
    return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + key.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // One collector serves the inputs of the whole process, so events from earlier inputs are
    // still stored. That is why the checks below compare differences from a count taken first, not
    // totals.
    static Collector c;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool signedRequest = (data[0] & 1) == 0;
    const std::string signature = signedRequest ? rh::sdk::SignBody(kKey, body) : "";
    // Bit 0 is spent on the signature, so the endpoint comes from the bits above it: byte 2 is
    // signed and gives 1, Init; byte 5 is unsigned and gives 2, Config.
    switch ((data[0] >> 1) % 3) {
        case 0: {
            const std::int64_t before = c.store->EventCount();
            const auto first = c.service->Events(body, signature);
            if (!signedRequest) {
                RH_FUZZ_CHECK(first.status == 401, "an unsigned batch is refused, got %d", first.status);
                break;
            }
            // A signed body may still be refused for its content; the counts are compared only for
            // a 200 answer.
            if (first.status != 200) break;
            const int accepted = Field(first.body, "accepted"), duplicates = Field(first.body, "duplicates");
            RH_FUZZ_CHECK(c.store->EventCount() - before == accepted, "stored %lld, answered %d accepted",
                          static_cast<long long>(c.store->EventCount() - before), accepted);
            const auto second = c.service->Events(body, signature);
            RH_FUZZ_CHECK(second.status == 200, "the same batch again is answered, got %d", second.status);
            RH_FUZZ_CHECK(Field(second.body, "accepted") == 0, "a batch sent again stores nothing new: %s",
                          second.body.c_str());
            // If the first answer was 3 accepted and 1 duplicate, the second must be 0 and 4.
            RH_FUZZ_CHECK(Field(second.body, "duplicates") == accepted + duplicates,
                          "a batch sent again is all duplicates: %s then %s", first.body.c_str(),
                          second.body.c_str());
            RH_FUZZ_CHECK(c.store->EventCount() - before == accepted, "nothing stored twice");
            break;
        }
        case 1:
            c.service->Init(body, signature);
            break;
        default:
            c.service->Config(body, signature);
            break;
    }
    return 0;
}
