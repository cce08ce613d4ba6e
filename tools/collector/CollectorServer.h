#pragma once
// The collector's HTTP front: routes the three requests to a CollectorService on a thread pool.
#include <memory>
#include <string>
#include <thread>

#include "tools/collector/CollectorService.h"

namespace httplib {
class Server;
}

namespace rh::collector {

class CollectorServer {
public:
    explicit CollectorServer(CollectorService& service);
    ~CollectorServer();  // stops
    CollectorServer(const CollectorServer&) = delete;
    CollectorServer& operator=(const CollectorServer&) = delete;

    // Listens on host:port (port 0: any free port) in a thread of its own; returns the port, or 0 when it
    // cannot bind.
    int Start(const std::string& host, int port);
    void Stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace rh::collector
