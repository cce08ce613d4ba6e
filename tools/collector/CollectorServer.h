#pragma once
// The collector's HTTP front: routes the three requests to a CollectorService. Request bodies may come
// gzip-compressed (Content-Encoding: gzip); they are unpacked up to the body limit and no further.
#include <memory>
#include <string>
#include <string_view>

#include "tools/collector/CollectorService.h"
#include "tools/collector/HttpServer.h"

namespace rh::collector {

// The answer to one parsed request.
HttpResponse HandleCollectorRequest(CollectorService& service, const HttpRequest& request,
                                    const HttpLimits& limits = {});
// The answer to the bytes of one request, as a socket would carry them (for fuzzing and tests).
std::string HandleCollectorBytes(CollectorService& service, std::string_view bytes,
                                 const HttpLimits& limits = {});

class CollectorServer {
public:
    explicit CollectorServer(CollectorService& service, HttpServer::Options options = {});
    ~CollectorServer();  // stops
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    // Listens on host:port (port 0: any free port) in threads of its own; returns the port, or 0 with
    // error set when it cannot listen.
    int Start(const std::string& host, int port, std::string& error);
    int Start(const std::string& host, int port);
    void Stop();

private:
    HttpServer server_;
};

}  // namespace rh::collector
