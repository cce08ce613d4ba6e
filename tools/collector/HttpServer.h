#pragma once
// A small HTTP/1.1 server for the collector, built so that no client can hold others up:
// - one event loop owns every socket, non-blocking, so a slow or idle client costs a connection slot and
//   no thread; the handlers run on a pool of workers only once a request has arrived whole;
// - a request must arrive whole within the read time-out and an answer leave within the write time-out;
//   a kept-alive connection may stay idle for the idle time-out; past any of them it is closed;
// - at the connection cap the longest-idle connection makes room for a new one;
// - a body is refused (413) from its Content-Length before any of it is read, bodies under way share a
//   memory budget (503 past it), and answers go out with
//   TCP_NODELAY, so kept-alive clients do not wait for delayed ACKs.
// The parsing and answering are plain functions of bytes, usable without a socket.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rh::collector {

struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    bool keepAlive = true;
    std::size_t contentLength = 0;  // known once the head is in, also while the body is still arriving

    // The value of a header (name in lower case), empty when absent.
    std::string_view Header(std::string_view lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType = "application/json";
};

struct HttpLimits {
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
};

enum class HttpParse { NeedMore, Complete, Error };

// Parses one request from the front of buffer. Complete: request is filled and consumed tells how many
// bytes it took. Error: error holds the answer to send before closing (400, 411, 413, 431, 501, 505).
// A Content-Length past the limit is an Error as soon as the headers are in.
HttpParse ParseHttpRequest(std::string_view buffer, const HttpLimits& limits, HttpRequest& request,
                           std::size_t& consumed, HttpResponse& error);

// The bytes of an answer; close adds "Connection: close".
std::string SerializeHttpResponse(const HttpResponse& response, bool close);

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    struct Options {
        int workers = 4;
        int maxConnections = 1024;
        std::chrono::milliseconds readTimeout{10000};
        std::chrono::milliseconds writeTimeout{10000};
        std::chrono::milliseconds idleTimeout{15000};
        HttpLimits limits;
        // Bodies all connections may have under way at once; a request whose body would pass it is
        // answered 503 (the game sends it again later), so many large bodies cannot exhaust memory.
        std::size_t maxBufferedBytes = 256 * 1024 * 1024;
    };

    HttpServer(Handler handler, Options options);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (port 0: any free port) and serves in threads of its own; returns the port, or
    // 0 with error set (a port that another process already listens on is such an error).
    int Start(const std::string& host, int port, std::string& error);
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rh::collector
