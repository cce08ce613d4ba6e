#include "tools/collector/CollectorServer.h"

#include <zlib.h>

#include <string>

#include "platform/sdk/analytics/WireFormat.h"

namespace rh::collector {

namespace {

HttpResponse Answer(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Unpacks a gzip body into out, never past limit bytes; false when it is not gzip or unpacks larger.
enum class Unpack { Ok, Malformed, TooLarge };
Unpack Gunzip(std::string_view packed, std::size_t limit, std::string& out) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return Unpack::Malformed;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    char chunk[65536];
    int rc = Z_OK;
    Unpack result = Unpack::Ok;
    while (rc != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            result = Unpack::Malformed;
            break;
        }
        const std::size_t produced = sizeof chunk - stream.avail_out;
        if (out.size() + produced > limit) {
            result = Unpack::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_OK && produced == 0 && stream.avail_in == 0) {
            result = Unpack::Malformed;  // the stream ends before its end marker
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

HttpResponse Route(CollectorService& service, const HttpRequest& request, const HttpLimits& limits) {
    Reply (CollectorService::*handle)(std::string_view, std::string_view) = nullptr;
    if (request.path == sdk::wire::kInitPath) handle = &CollectorService::Init;
    if (request.path == sdk::wire::kEventsPath) handle = &CollectorService::Events;
    if (request.path == sdk::wire::kConfigPath) handle = &CollectorService::Config;
    if (!handle) return Answer(404, R"({"error":"no such path"})");
    if (request.method == "OPTIONS") {
        HttpResponse response = Answer(204, "");
        response.headers.emplace_back("Access-Control-Allow-Methods", "POST");
        response.headers.emplace_back("Access-Control-Allow-Headers",
                                      std::string("Content-Type, ") + sdk::wire::kSignatureHeader);
        response.headers.emplace_back("Access-Control-Max-Age", "600");
        return response;
    }
    if (request.method != "POST") {
        HttpResponse response = Answer(405, R"({"error":"only POST is taken"})");
        response.headers.emplace_back("Allow", "POST");
        return response;
    }
    const std::string_view encoding = request.Header("content-encoding");
    std::string unpacked;
    std::string_view body = request.body;
    if (encoding == "gzip") {
        switch (Gunzip(request.body, limits.maxBodyBytes, unpacked)) {
            case Unpack::Ok:
                body = unpacked;
                break;
            case Unpack::Malformed:
                return Answer(400, R"({"error":"the gzip body is damaged"})");
            case Unpack::TooLarge:
                return Answer(413, R"({"error":"the body unpacks larger than the collector takes"})");
        }
    } else if (!encoding.empty() && encoding != "identity") {
        return Answer(415, R"({"error":"only gzip bodies are taken"})");
    }
    const Reply reply = (service.*handle)(body, request.Header("x-railhop-signature"));
    HttpResponse response = Answer(reply.status, reply.body);
    if (!reply.signature.empty()) response.headers.emplace_back(sdk::wire::kSignatureHeader, reply.signature);
    return response;
}

}  // namespace

HttpResponse HandleCollectorRequest(CollectorService& service, const HttpRequest& request,
                                    const HttpLimits& limits) {
    // The browser build posts from a page of another origin; its fetch may only read the answers, and only
    // send the signature header, when the collector allows it (CORS). Any origin may: every request is
    // verified by its signature, and no cookie or credential is ever accepted.
    HttpResponse response = Route(service, request, limits);
    response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    return response;
}

std::string HandleCollectorBytes(CollectorService& service, std::string_view bytes,
                                 const HttpLimits& limits) {
    HttpRequest request;
    HttpResponse error;
    std::size_t consumed = 0;
    switch (ParseHttpRequest(bytes, limits, request, consumed, error)) {
        case HttpParse::Complete:
            return SerializeHttpResponse(HandleCollectorRequest(service, request, limits),
                                         !request.keepAlive);
        case HttpParse::Error:
            return SerializeHttpResponse(error, true);
        case HttpParse::NeedMore:
            break;
    }
    return {};  // not a whole request yet: a server would wait for more
}

CollectorServer::CollectorServer(CollectorService& service, HttpServer::Options options)
    : server_([&service, limits = options.limits](
                  const HttpRequest& request) { return HandleCollectorRequest(service, request, limits); },
              options) {}

CollectorServer::~CollectorServer() { Stop(); }

int CollectorServer::Start(const std::string& host, int port, std::string& error) {
    return server_.Start(host, port, error);
}

int CollectorServer::Start(const std::string& host, int port) {
    std::string error;
    return Start(host, port, error);
}

void CollectorServer::Stop() { server_.Stop(); }

}  // namespace rh::collector
