#pragma once
// What the collector answers to each request, apart from HTTP itself: the signature check, storing
// batches and serving the remote configuration (see platform/sdk/analytics/WireFormat.h).
#include <functional>
#include <string>
#include <string_view>

#include "tools/collector/CollectorStore.h"
#include "tools/collector/RemoteConfigFile.h"

namespace rh::collector {

struct Reply {
    Reply() = default;
    Reply(int statusIn, std::string bodyIn, std::string signatureIn = {})
        : status(statusIn), body(std::move(bodyIn)), signature(std::move(signatureIn)) {}
    int status = 200;
    std::string body;
    std::string signature;  // the answer's signature header, when it has one
};

class CollectorService {
public:
    // log receives one line per refused request (and per batch when verbose).
    CollectorService(CollectorStore& store, RemoteConfigFile& config, std::string secretKey,
                     std::function<void(std::string_view)> log, bool verbose = false);

    // signature is the request's signature header, empty when it had none.
    Reply Init(std::string_view body, std::string_view signature);
    Reply Events(std::string_view body, std::string_view signature);
    Reply Config(std::string_view body, std::string_view signature);

private:
    bool Refuse(std::string_view what, std::string_view body, std::string_view signature, Reply& reply);

    CollectorStore& store_;
    RemoteConfigFile& config_;
    const std::string secretKey_;
    const std::function<void(std::string_view)> log_;
    const bool verbose_;
};

}  // namespace rh::collector
