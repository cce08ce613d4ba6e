// The collector's HTTP front under abuse: huge and packed bodies, slow and idle clients, a second
// collector on the same port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/WireFormat.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tools/collector/CollectorServer.h"
#include "tools/collector/CollectorService.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/RemoteConfigFile.h"

namespace rh::collector {
namespace {

using sdk::testing::TempDir;
using namespace std::chrono_literals;

const std::string kKey = "serving-test-key";

// A client socket on loopback that the test drives byte by byte.
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What arrives until the server closes or wait passes.
    std::string Receive(std::chrono::milliseconds wait) {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            text.append(chunk, static_cast<std::size_t>(n));
        }
        return text;
    }
    bool Closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::string Gzip(const std::string& text) {
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One request; the last one a client sends asks the server to close, so its answer ends the stream.
std::string Post(const std::string& path, const std::string& body, const std::string& extraHeaders = "",
                 bool last = true) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extraHeaders + (last ? "Connection: close\r\n" : "") + "\r\n" + body;
}

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

class Serving : public ::testing::Test {
protected:
    TempDir dir;
    std::vector<std::string> log;
    std::mutex logMutex;
    std::unique_ptr<CollectorStore> store = OpenStore();
    RemoteConfigFile config{"", [](std::string_view) {}};
    CollectorService service{*store, config, kKey, [this](std::string_view line) {
                                 std::lock_guard lock(logMutex);
                                 log.emplace_back(line);
                             }};

    std::unique_ptr<CollectorStore> OpenStore() {
        std::string error;
        auto opened = CollectorStore::Open((dir.Path() / "collector.sqlite").string(), error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    // One signed event batch, as the game sends it.
    static std::string GoodBatch(const std::string& id) {
        return R"({"user":"u1","sent_at":2,"events":[{"id":")" + id +
               R"(","ts":1,"session":"s1","type":"custom","name":"Play_Pressed"}]})";
    }
    static std::string Signed(const std::string& body) {
        return std::string(sdk::wire::kSignatureHeader) + ": " + sdk::SignBody(kKey, body) + "\r\n";
    }
};

// Sizes are judged before anything is read or unpacked: a huge declared body is refused from its header,
// and a small packed body that unpacks past the limit is refused whether it is signed or not.
TEST_F(Serving, RefusesOversizedAndOverpackedBodiesBeforeTheyCostMemory) {
    CollectorServer server(service);
    const int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    RawClient huge(port);
    ASSERT_TRUE(huge.Connected());
    ASSERT_TRUE(huge.Send("POST /v1/events HTTP/1.1\r\nHost: x\r\nContent-Length: 104857600\r\n\r\n"));
    EXPECT_EQ(Status(huge.Receive(2s)), "HTTP/1.1 413 Payload Too Large") << "answered without the body";

    const std::string bomb = Gzip(std::string(64 << 20, ' '));
    ASSERT_LT(bomb.size(), 1u << 20);
    for (const bool sign : {false, true}) {
        RawClient client(port);
        client.Send(
            Post(sdk::wire::kEventsPath, bomb, "Content-Encoding: gzip\r\n" + (sign ? Signed(bomb) : "")));
        EXPECT_EQ(Status(client.Receive(5s)), "HTTP/1.1 413 Payload Too Large")
            << (sign ? "signed" : "unsigned");
    }

    // A packed batch within the limits is taken, its signature checked over what it unpacks to.
    const std::string batch = GoodBatch("packed-1");
    RawClient packed(port);
    packed.Send(Post(sdk::wire::kEventsPath, Gzip(batch), "Content-Encoding: gzip\r\n" + Signed(batch)));
    EXPECT_EQ(Status(packed.Receive(2s).substr(0, 200)), "HTTP/1.1 200 OK");
    EXPECT_EQ(store->EventCount(), 1);
}

// Clients that trickle bytes or sit idle cost a connection slot, never a worker: a normal request is
// answered at once beside hundreds of them, and a request that does not arrive in time is cut off.
TEST_F(Serving, SlowAndIdleClientsDoNotHoldOthersUp) {
    HttpServer::Options options;
    options.workers = 2;
    options.readTimeout = 1500ms;
    CollectorServer server(service, options);
    const int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 500; ++i) crowd.push_back(std::make_unique<RawClient>(port));
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 16; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        slow.back()->Send("POST /v1/events HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"us");
    }
    const auto started = std::chrono::steady_clock::now();
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(3, 0);
    const std::string batch = GoodBatch("beside-the-crowd");
    const auto answer =
        client.Post(sdk::wire::kEventsPath, {{sdk::wire::kSignatureHeader, sdk::SignBody(kKey, batch)}},
                    batch, "application/json");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

    // The trickling clients are answered 408 and closed once the read time-out has passed.
    const std::string cutOff = slow.front()->Receive(4s);
    EXPECT_EQ(Status(cutOff), "HTTP/1.1 408 Request Timeout");
    EXPECT_TRUE(slow.front()->Closed());
}

// At the connection cap the longest-idle connection makes room, so idle sockets cannot lock clients out.
TEST_F(Serving, IdleConnectionsMakeRoomAtTheCap) {
    HttpServer::Options options;
    options.maxConnections = 8;
    CollectorServer server(service, options);
    const int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(std::make_unique<RawClient>(port));
    std::this_thread::sleep_for(100ms);

    const std::string batch = GoodBatch("past-the-cap");
    RawClient client(port);
    client.Send(Post(sdk::wire::kEventsPath, batch, Signed(batch)));
    EXPECT_EQ(Status(client.Receive(2s).substr(0, 200)), "HTTP/1.1 200 OK");
    EXPECT_TRUE(idle.front()->Receive(1s).empty() && idle.front()->Closed())
        << "the oldest idle one was closed";
}

// Bodies under way share a memory budget: past it a new one is answered 503 (kept and sent again by the
// game) before it is read, and a body that finished frees its share.
TEST_F(Serving, BodiesUnderWayShareAMemoryBudget) {
    HttpServer::Options options;
    options.maxBufferedBytes = 3u << 20;
    CollectorServer server(service, options);
    const int port = server.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    const std::string head =
        "POST /v1/events HTTP/1.1\r\nContent-Length: 2000000\r\nConnection: close\r\n\r\n";
    RawClient first(port);
    first.Send(head + "{");
    std::this_thread::sleep_for(100ms);
    RawClient second(port);
    second.Send(head + "{");
    EXPECT_EQ(Status(second.Receive(2s)), "HTTP/1.1 503 Service Unavailable");

    first.Send(std::string(1999999, ' '));  // the first body completes (a bad one: unsigned)
    EXPECT_EQ(Status(first.Receive(2s)), "HTTP/1.1 401 Unauthorized");
    RawClient third(port);
    third.Send(head + "{");
    EXPECT_TRUE(third.Receive(300ms).empty()) << "its body is awaited again";
}

// Kept-alive clients send request after request on one connection, pipelined or not.
TEST_F(Serving, KeepsConnectionsAliveAndAnswersPipelinedRequestsInOrder) {
    CollectorServer server(service);
    const int port = server.Start("127.0.0.1", 0);
    RawClient client(port);
    const std::string a = GoodBatch("a"), b = GoodBatch("b");
    client.Send(Post(sdk::wire::kEventsPath, a, Signed(a), false) +
                Post(sdk::wire::kEventsPath, b, Signed(b), false) + Post("/nowhere", "{}"));
    const std::string answers = client.Receive(2s);
    EXPECT_TRUE(client.Closed());
    const auto first = answers.find("HTTP/1.1 200 OK");
    const auto second = answers.find("HTTP/1.1 200 OK", first + 1);
    EXPECT_NE(second, std::string::npos) << answers;
    EXPECT_NE(answers.find("HTTP/1.1 404 Not Found", second), std::string::npos) << answers;
    EXPECT_EQ(store->EventCount(), 2);
}

TEST(HttpParsing, RefusesMalformedRequestsWithTheRightStatus) {
    const struct {
        const char* what;
        std::string bytes;
        int status;  // 0: needs more bytes
    } cases[] = {
        {"no version", "POST /v1/events\r\n\r\n", 400},
        {"HTTP/2 text", "POST / HTTP/2.0\r\n\r\n", 505},
        {"header without a colon", "POST / HTTP/1.1\r\nHost x\r\n\r\n", 400},
        {"length with a sign", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        {"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"head too large", "POST / HTTP/1.1\r\nX: " + std::string(20000, 'a'), 431},
        {"head not finished", "POST / HTTP/1.1\r\nHost: x\r\n", 0},
        {"body not finished", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", 0},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        HttpResponse error;
        std::size_t consumed = 0;
        const HttpParse parsed = ParseHttpRequest(c.bytes, {}, request, consumed, error);
        if (c.status == 0) {
            EXPECT_EQ(parsed, HttpParse::NeedMore) << c.what;
        } else {
            EXPECT_EQ(parsed, HttpParse::Error) << c.what;
            EXPECT_EQ(error.status, c.status) << c.what;
        }
    }
    HttpRequest request;
    HttpResponse error;
    std::size_t consumed = 0;
    const std::string two =
        "POST /v1/init?x=1 HTTP/1.0\r\nContent-Length: 2\r\nconnection: Keep-Alive\r\n\r\n{}GET";
    ASSERT_EQ(ParseHttpRequest(two, {}, request, consumed, error), HttpParse::Complete);
    EXPECT_EQ(request.path, "/v1/init");
    EXPECT_EQ(request.body, "{}");
    EXPECT_TRUE(request.keepAlive);
    EXPECT_EQ(consumed, two.size() - 3);
}

// A second collector on a port that one already listens on fails to start instead of sharing the traffic.
TEST_F(Serving, ASecondCollectorOnTheSamePortFailsToStart) {
    CollectorServer first(service);
    const int port = first.Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    CollectorServer second(service);
    std::string error;
    EXPECT_EQ(second.Start("127.0.0.1", port, error), 0);
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;

    // And the program says so and exits with a failure.
    const std::string keyFile = (dir.Path() / "key").string();
    std::ofstream(keyFile) << kKey;
    const std::string command = std::string(COLLECTOR_PATH) + " serve --port " + std::to_string(port) +
                                " --db " + (dir.Path() / "second.sqlite").string() + " --key-file " +
                                keyFile + " 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    std::string text;
    char line[512];
    while (std::fgets(line, sizeof line, program)) text += line;
    const int status = pclose(program);
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("already in use"), std::string::npos) << text;
}

}  // namespace
}  // namespace rh::collector
