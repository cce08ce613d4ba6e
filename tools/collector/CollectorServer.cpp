#include "tools/collector/CollectorServer.h"

#include <httplib.h>

#include <chrono>
#include <string>

#include "platform/sdk/analytics/WireFormat.h"

namespace rh::collector {

CollectorServer::CollectorServer(CollectorService& service) : server_(std::make_unique<httplib::Server>()) {
    const auto route = [this, &service](const char* path, Reply (CollectorService::*handle)(std::string_view,
                                                                                             std::string_view)) {
        server_->Post(path, [&service, handle](const httplib::Request& request, httplib::Response& response) {
            const std::string signature = request.get_header_value(sdk::wire::kSignatureHeader);
            const Reply reply = (service.*handle)(request.body, signature);
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        });
    };
    route(sdk::wire::kInitPath, &CollectorService::Init);
    route(sdk::wire::kEventsPath, &CollectorService::Events);
    route(sdk::wire::kConfigPath, &CollectorService::Config);

    // The browser build posts from a page of another origin; its fetch may only read the answers, and only
    // send the signature header, when the collector allows it (CORS). Any origin may: every request is
    // verified by its signature, and no cookie or credential is ever accepted.
    server_->set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    server_->Options(R"(/v1/.*)", [](const httplib::Request&, httplib::Response& response) {
        response.status = 204;
        response.set_header("Access-Control-Allow-Methods", "POST");
        response.set_header("Access-Control-Allow-Headers", std::string("Content-Type, ") + sdk::wire::kSignatureHeader);
        response.set_header("Access-Control-Max-Age", "600");
    });
}

CollectorServer::~CollectorServer() { Stop(); }

int CollectorServer::Start(const std::string& host, int port) {
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return 0;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // There is no wait-until-ready in this httplib; is_running() turns true once it accepts.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return bound;
}

void CollectorServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

}  // namespace rh::collector
