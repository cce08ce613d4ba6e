/*
 * Serves HTTP over epoll, with one loop thread that handles the client sockets and a pool of
 * workers that run the handler. The loop collects bytes per connection, ParseHttpRequest cuts a
 * request out of them, and a job goes to the workers; the serialized answer returns through done
 * and the eventfd, and the loop sends it. A connection goes from Reading to Handling to Writing
 * and back, so it has one request under way at a time. The two queues are shared under the mutex.
 * Stop joins the threads before it closes the descriptors they use.
 */
#include "tools/collector/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace rh::collector {

namespace {

using Clock = std::chrono::steady_clock;

// ASCII only and independent of the locale, which suits header names.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// token must be in lower case, since the list is lowered first. "Keep-Alive, Close" is cut at the
// comma and trimmed, so it holds both "keep-alive" and "close", while "closed" would not match
// "close".
bool HasToken(std::string_view list, std::string_view token) {
    const std::string lower = Lower(list);
    std::string_view rest = lower;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        if (Trim(rest.substr(0, comma)) == token) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "Status";
    }
}

HttpResponse ErrorAnswer(int status, std::string_view message) {
    HttpResponse response;
    response.status = status;
    response.body = "{\"error\":\"";
    response.body += message;  // fixed texts only, nothing from the request
    response.body += "\"}";
    return response;
}

}  // namespace

// lowerName must be lower case, as the parser stores names that way. The first of several equal
// names wins, and a missing header looks the same as an empty one. The view points into this
// request.
std::string_view HttpRequest::Header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) return value;
    }
    return {};
}

HttpParse ParseHttpRequest(std::string_view buffer, const HttpLimits& limits, HttpRequest& request,
                           std::size_t& consumed, HttpResponse& error) {
    // The head may be maxHeaderBytes long, and four bytes more leave room for the blank line after
    // it. The limit also bounds the search when a large body is already in the buffer.
    const std::size_t headEnd = buffer.substr(0, limits.maxHeaderBytes + 4).find("\r\n\r\n");
    if (headEnd == std::string_view::npos) {
        if (buffer.size() > limits.maxHeaderBytes) {
            error = ErrorAnswer(431, "the request head is too large");
            return HttpParse::Error;
        }
        return HttpParse::NeedMore;
    }
    request = {};
    std::string_view head = buffer.substr(0, headEnd);
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);

    const std::size_t space1 = line.find(' ');
    // Two spaces are required, with text before the first and between both: "GET /a HTTP/1.1"
    // passes, while "GET /a b HTTP/1.1" has a third space and is refused.
    const std::size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    if (space1 == 0 || space2 == std::string_view::npos || space2 == space1 + 1 ||
        line.find(' ', space2 + 1) != std::string_view::npos) {
        error = ErrorAnswer(400, "malformed request line");
        return HttpParse::Error;
    }
    request.method = std::string(line.substr(0, space1));
    const std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
    // The query is cut off and not kept in the request: "/r?x=1" leaves "/r".
    request.path = std::string(target.substr(0, target.find('?')));
    const std::string_view version = line.substr(space2 + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        error = version.rfind("HTTP/", 0) == 0 ? ErrorAnswer(505, "only HTTP/1.0 and HTTP/1.1 are spoken")
                                               : ErrorAnswer(400, "malformed request line");
        return HttpParse::Error;
    }

    bool haveLength = false;
    std::size_t length = 0;
    while (!head.empty()) {
        const std::size_t end = head.find("\r\n");
        const std::string_view field = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
        const std::size_t colon = field.find(':');
        // The name must be non-empty and have no blanks around it before the colon. This also
        // refuses folded lines, which begin with a space or tab.
        if (colon == std::string_view::npos || colon == 0 || Trim(field.substr(0, colon)).size() != colon) {
            error = ErrorAnswer(400, "malformed header");
            return HttpParse::Error;
        }
        std::string name = Lower(field.substr(0, colon));
        const std::string_view value = Trim(field.substr(colon + 1));
        if (name == "content-length") {
            // At most 18 digits, so 999999999999999999 is the largest value and stoull cannot
            // overflow or throw. Signs and inner spaces fail the digit test.
            if (value.empty() || value.size() > 18 ||
                value.find_first_not_of("0123456789") != std::string_view::npos) {
                error = ErrorAnswer(400, "malformed Content-Length");
                return HttpParse::Error;
            }
            const std::size_t parsed = std::stoull(std::string(value));
            // Repeating the same length is accepted; two different ones would leave the end of the
            // body, and so the start of the next request, undecided.
            if (haveLength && parsed != length) {
                error = ErrorAnswer(400, "conflicting Content-Length");
                return HttpParse::Error;
            }
            haveLength = true;
            length = parsed;
        } else if (name == "transfer-encoding") {
            // This parser finds the end of a body by Content-Length alone, so chunks would be
            // misread as the next request.
            error = ErrorAnswer(501, "chunked bodies are not taken; send Content-Length");
            return HttpParse::Error;
        }
        request.headers.emplace_back(std::move(name), std::string(value));
    }
    // Checked before length enters the sum below, and before the body has arrived, so the refusal
    // comes early.
    if (length > limits.maxBodyBytes) {
        error = ErrorAnswer(413, "the body is larger than the collector takes");
        return HttpParse::Error;
    }
    // Set before NeedMore is returned, because Impl::Parse reserves memory from it while the body
    // is still on its way.
    request.contentLength = length;
    const std::size_t total = headEnd + 4 + length;
    if (buffer.size() < total) return HttpParse::NeedMore;
    request.body = std::string(buffer.substr(headEnd + 4, length));
    const std::string_view connection = request.Header("connection");
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 closes unless told to keep it.
    request.keepAlive =
        version == "HTTP/1.1" ? !HasToken(connection, "close") : HasToken(connection, "keep-alive");
    // Bytes past total belong to the next request and stay with the caller.
    consumed = total;
    return HttpParse::Complete;
}

std::string SerializeHttpResponse(const HttpResponse& response, bool close) {
    std::string out;
    out.reserve(128 + response.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(response.status);
    out += ' ';
    out += Reason(response.status);
    out += "\r\nContent-Type: ";
    out += response.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(response.body.size());
    out += "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    out += response.body;
    return out;
}

struct HttpServer::Impl {
    Impl(Handler handlerIn, Options optionsIn)
        : handler(std::move(handlerIn)), options(std::move(optionsIn)) {}

    enum class State { Reading, Handling, Writing };
    struct Connection {
        int fd = -1;
        std::uint64_t id = 0;
        State state = State::Reading;
        std::string in;
        std::string out;
        std::size_t written = 0;
        bool closeAfterWrite = false;
        // When Sweep may close the connection. It has no effect in the Handling state, so the
        // handler's time is not limited by it.
        Clock::time_point deadline;
        std::size_t reserved = 0;  // of the memory budget, for the body under way
    };
    struct Job {
        // The connection's id, not its socket number: the system reuses socket numbers, and a late
        // answer must not reach a new client on the same one.
        std::uint64_t id;
        HttpRequest request;
    };
    struct Done {
        std::uint64_t id;
        std::string bytes;
        bool close;
    };

    // Called by several workers at once and outside the mutex, so it must stand concurrent calls.
    const Handler handler;
    const Options options;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    bool listenPaused = false;
    int connectionCap = 0;  // the option, within what the process may open
    std::atomic<bool> stopping{false};
    std::thread loop;
    std::vector<std::thread> workers;

    std::mutex mutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    std::vector<Done> done;

    std::unordered_map<int, Connection> connections;  // by socket; only the loop touches it
    std::unordered_map<std::uint64_t, int> socketOf;
    std::uint64_t nextId = 1;
    std::size_t buffered = 0;  // bodies under way, reserved by their Content-Length

    void Wake() {
        const std::uint64_t one = 1;
        // A failed write can be ignored: the eventfd refuses when its counter is full, and then it
        // is readable and wakes the loop anyway.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void Watch(Connection& c, std::uint32_t events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = c.fd;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    }

    // Takes the body's share of the budget once its length is known; false when it does not fit.
    bool Reserve(Connection& c, std::size_t length) {
        // Parse can come here several times for one request as its body arrives, so a share
        // already taken must not be added again. With a budget of 100 and 70 in use, a body of 40
        // is refused while one of 30 fits exactly.
        if (c.reserved != 0 || length == 0) return true;
        if (buffered + length > options.maxBufferedBytes) return false;
        c.reserved = length;
        buffered += length;
        return true;
    }

    void Busy(Connection& c) {
        // Drops what has been received, so that Sweep has no reason to send a 408 behind this
        // answer.
        c.in.clear();
        StartWrite(c, SerializeHttpResponse(ErrorAnswer(503, "busy, send again later"), true), true);
    }

    void Unreserve(Connection& c) {
        // Resetting to 0 makes a second call harmless, as when StartWrite gives the share back and
        // Close follows.
        buffered -= c.reserved;
        c.reserved = 0;
    }

    void Close(int fd) {
        const auto found = connections.find(fd);
        if (found == connections.end()) return;
        Unreserve(found->second);
        socketOf.erase(found->second.id);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        // Destroys the Connection, so a caller must not touch its reference afterwards. fd is
        // taken by value because callers pass c.fd, which goes with the entry.
        connections.erase(found);
    }

    void Accept() {
        for (;;) {
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop listening until the next sweep instead of spinning on a
                    // socket that stays readable; closing connections frees some meanwhile.
                    epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                    listenPaused = true;
                }
                return;  // EAGAIN, or a client that left before being accepted
            }
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // At the cap an idle connection makes room. When none is idle, the newcomer gets a
            // single attempt at a 503 and is closed without entering the tables.
            if (static_cast<int>(connections.size()) >= connectionCap && !EvictIdle()) {
                const std::string busy =
                    SerializeHttpResponse(ErrorAnswer(503, "too many connections"), true);
                [[maybe_unused]] const ssize_t n = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
                ::close(fd);
                continue;
            }
            Connection c;
            c.fd = fd;
            c.id = nextId++;
            c.deadline = Clock::now() + options.idleTimeout;
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = fd;
            if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                continue;
            }
            socketOf[c.id] = fd;
            connections.emplace(fd, std::move(c));
        }
    }

    // Closes the connection that has waited longest without a request under way; false when there is none.
    bool EvictIdle() {
        int oldest = -1;
        Clock::time_point oldestDeadline = Clock::time_point::max();
        for (const auto& [fd, c] : connections) {
            // Connections that pass this test got their deadline as a start time plus the same
            // idleTimeout, so the earliest deadline marks the longest wait.
            if (c.state == State::Reading && c.in.empty() && c.deadline < oldestDeadline) {
                oldest = fd;
                oldestDeadline = c.deadline;
            }
        }
        if (oldest < 0) return false;
        Close(oldest);
        return true;
    }

    void Read(Connection& c) {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                // Set on the first bytes of a request and not moved by later ones, so a client
                // that sends a byte now and then still runs out of time.
                if (c.in.empty()) c.deadline = Clock::now() + options.readTimeout;
                c.in.append(chunk, static_cast<std::size_t>(n));
                // Never keep more than one request's worth: past it the parse below answers 413 or 431.
                if (c.in.size() > options.limits.maxHeaderBytes + options.limits.maxBodyBytes + 4) break;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Close(c.fd);
            if (errno == EINTR) continue;
            break;
        }
        Parse(c);
    }

    void Parse(Connection& c) {
        if (c.in.empty()) return;
        HttpRequest request;
        HttpResponse error;
        std::size_t consumed = 0;
        switch (ParseHttpRequest(c.in, options.limits, request, consumed, error)) {
            case HttpParse::NeedMore:
                if (!Reserve(c, request.contentLength)) return Busy(c);
                return;
            case HttpParse::Error:
                c.in.clear();
                Unreserve(c);
                return StartWrite(c, SerializeHttpResponse(error, true), true);
            case HttpParse::Complete:
                // A request that arrives whole never went through NeedMore, so its share is taken
                // here.
                if (!Reserve(c, request.contentLength)) return Busy(c);
                break;
        }
        // The body keeps its share until its answer goes out: requests waiting for a worker count too.
        c.in.erase(0, consumed);
        // Until the answer is ready the socket is not read: later requests wait in c.in or in the
        // kernel, which keeps answers in request order. EPOLLRDHUP still reports a client that
        // hangs up.
        c.state = State::Handling;
        Watch(c, EPOLLRDHUP);
        {
            std::lock_guard lock(mutex);
            jobs.push_back({c.id, std::move(request)});
        }
        jobReady.notify_one();
    }

    void StartWrite(Connection& c, std::string bytes, bool close) {
        Unreserve(c);
        c.state = State::Writing;
        c.out = std::move(bytes);
        c.written = 0;
        c.closeAfterWrite = close;
        c.deadline = Clock::now() + options.writeTimeout;
        // Tries at once without waiting for epoll; Write asks for EPOLLOUT if the socket is full.
        // c may be gone when it returns.
        Write(c);
    }

    void Write(Connection& c) {
        while (c.written < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
            if (n > 0) {
                c.written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Watch(c, EPOLLOUT | EPOLLRDHUP);
            return Close(c.fd);
        }
        // Error answers end here, which also ends the chain when Parse below leads back into
        // Write.
        if (c.closeAfterWrite) return Close(c.fd);
        c.out.clear();
        c.state = State::Reading;
        c.deadline = Clock::now() + (c.in.empty() ? options.idleTimeout : options.readTimeout);
        // Must come before Parse, which may hand over the next request and narrow the events, or
        // close the connection. In the other order this call would turn reading back on during
        // Handling.
        Watch(c, EPOLLIN | EPOLLRDHUP);
        Parse(c);  // a request sent behind the last one
    }

    void TakeDone() {
        std::uint64_t count;
        // Resets the counter before the queue is taken. An answer queued in between leaves the
        // eventfd readable for another round; in the other order its wake-up could be lost.
        [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
        std::vector<Done> finished;
        {
            std::lock_guard lock(mutex);
            finished.swap(done);
        }
        for (Done& d : finished) {
            const auto fd = socketOf.find(d.id);
            if (fd == socketOf.end()) continue;  // the client left meanwhile
            StartWrite(connections.at(fd->second), std::move(d.bytes), d.close);
        }
    }

    void Sweep() {
        const auto now = Clock::now();
        // Late sockets are collected first, because Close erases from the map being walked.
        std::vector<int> late;
        for (const auto& [fd, c] : connections) {
            // Handling is left out: its deadline is still the one for reading, and StartWrite sets
            // a new one.
            if (c.state != State::Handling && c.deadline <= now) late.push_back(fd);
        }
        static const std::string timedOut =
            SerializeHttpResponse(ErrorAnswer(408, "the request took too long"), true);
        for (const int fd : late) {
            // A request cut short hears why, if its client still listens; an idle connection just ends.
            if (!connections.at(fd).in.empty()) {
                [[maybe_unused]] const ssize_t n = ::send(fd, timedOut.data(), timedOut.size(), MSG_NOSIGNAL);
            }
            Close(fd);
        }
    }

    void Loop() {
        epoll_event events[256];
        auto nextSweep = Clock::now();
        while (!stopping) {
            // Waits at most 100 ms, so the sweep runs on a quiet server too. A failed wait gives
            // -1, and the loop over the events is skipped.
            const int n = epoll_wait(epollFd, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == listenFd) {
                    Accept();
                    continue;
                }
                if (fd == wakeFd) {
                    TakeDone();
                    continue;
                }
                const auto found = connections.find(fd);
                // An earlier event of this batch may have closed it.
                if (found == connections.end()) continue;
                Connection& c = found->second;
                const std::uint32_t what = events[i].events;
                if (c.state == State::Reading && (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))) {
                    Read(c);  // sees the end of the stream when the client hung up
                } else if (c.state == State::Writing && (what & EPOLLOUT)) {
                    Write(c);
                } else if (what & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) {
                    // A client that hangs up takes no answer; one still being worked out is dropped.
                    Close(fd);
                }
            }
            if (Clock::now() >= nextSweep) {
                Sweep();
                // After Sweep, so that the sockets it closed have freed their descriptors before
                // accepting goes on.
                if (listenPaused) {
                    epoll_event ev{};
                    ev.events = EPOLLIN;
                    ev.data.fd = listenFd;
                    epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &ev);
                    listenPaused = false;
                }
                nextSweep = Clock::now() + std::chrono::milliseconds(100);
            }
        }
        for (auto& [fd, c] : connections) ::close(fd);
        connections.clear();
        socketOf.clear();
    }

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpResponse response;
            try {
                response = handler(job.request);
            } catch (const std::exception&) {
                response = ErrorAnswer(500, "the collector failed on this request");
            }
            // The header and Done::close come from the same keepAlive, so the client is told what
            // the loop then does. Serializing here leaves the loop with the sending alone.
            std::string bytes = SerializeHttpResponse(response, !job.request.keepAlive);
            {
                std::lock_guard lock(mutex);
                done.push_back({job.id, std::move(bytes), !job.request.keepAlive});
            }
            // Comes after the answer is in done; a wake-up before that could find the queue empty.
            Wake();
        }
    }

    int Start(const std::string& host, int port, std::string& error) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
            error = "cannot resolve " + host + ": " + gai_strerror(rc);
            return 0;
        }
        const int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // SO_REUSEADDR only lets a restart bind past connections still closing; without SO_REUSEPORT a
        // second collector on a port that one listens on fails to bind instead of splitting the traffic.
        const int one = 1;
        if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (fd < 0 || bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
            // Saved first, as building the text and closing the socket may change errno.
            const int code = errno;
            error = code == EADDRINUSE
                        ? host + ":" + service + " is already in use (is another collector listening on it?)"
                        : "cannot listen on " + host + ":" + service + ": " + std::strerror(code);
            if (fd >= 0) ::close(fd);
            freeaddrinfo(found);
            return 0;
        }
        freeaddrinfo(found);
        sockaddr_storage bound{};
        socklen_t size = sizeof bound;
        // With port 0 the system picks the port, so the real one is read back from the socket.
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
        const int boundPort = bound.ss_family == AF_INET6
                                  ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                  : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        listenFd = fd;
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        for (const int watched : {listenFd, wakeFd}) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.fd = watched;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, watched, &ev);
        }
        // Every connection is a descriptor: take what the hard limit allows, and keep the cap inside it
        // with room for the store's files and connections.
        rlimit files{};
        connectionCap = options.maxConnections;
        if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
            // For maxConnections 1000, wanted is 1256. If the hard limit is 1024, the soft limit
            // rises to 1024 and the cap becomes 1024 - 256 = 768. A very low limit still leaves a
            // cap of 8.
            const rlim_t wanted = static_cast<rlim_t>(options.maxConnections) + 256;
            if (files.rlim_cur < wanted && files.rlim_cur != RLIM_INFINITY) {
                files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
                setrlimit(RLIMIT_NOFILE, &files);
                // Read back, because setrlimit may be refused and the cap must follow the real
                // limit.
                getrlimit(RLIMIT_NOFILE, &files);
            }
            if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
                connectionCap = std::max(8, static_cast<int>(files.rlim_cur) - 256);
            }
        }
        // Must be false before the threads start, or they would return at once.
        stopping = false;
        for (int i = 0; i < std::max(1, options.workers); ++i) workers.emplace_back([this] { Work(); });
        loop = std::thread([this] { Loop(); });
        return boundPort;
    }

    void Stop() {
        // Makes Stop harmless when the server never started or has already stopped, as when the
        // destructor follows an explicit Stop.
        if (!loop.joinable()) return;
        {
            // Under the mutex, so that no worker can test the flag, miss the notify and then
            // sleep; the join below would wait for it forever.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        jobReady.notify_all();
        Wake();
        // Both joins come before the descriptors close: a worker may still call Wake, and the loop
        // uses all three. Stop must not run inside the handler, since a worker cannot join itself.
        loop.join();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
        jobs.clear();
        done.clear();
        for (int* fd : {&listenFd, &epollFd, &wakeFd}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }
};

HttpServer::HttpServer(Handler handler, Options options)
    : impl_(std::make_unique<Impl>(std::move(handler), std::move(options))) {}

// The threads work on impl_, so they must be joined before it is destroyed.
HttpServer::~HttpServer() { Stop(); }

int HttpServer::Start(const std::string& host, int port, std::string& error) {
    return impl_->Start(host, port, error);
}

void HttpServer::Stop() { impl_->Stop(); }

}  // namespace rh::collector
