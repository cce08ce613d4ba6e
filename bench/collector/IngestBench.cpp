// Events per second the collector ingests on loopback, with 1, 4 and 16 clients each sending signed
// 500-event batches back to back over a kept-alive connection, for one collector on SQLite and for four
// collectors sharing one PostgreSQL database (a server of its own in a temporary folder); p50 and p99
// are per batch, from sending it to its answer. Prints a Markdown table.
//
//   collector_ingest_bench [--seconds S] [--clients 1,4,16] [--stores sqlite,postgres] [--collector PATH]
// (--collector: another build of railhop-collector to compare with.)
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/analytics/BatchSignature.h"
#include "platform/sdk/analytics/WireFormat.h"
#include "tests/sdk_analytics/FakeHost.h"
#include "tests/sdk_analytics/TestPostgres.h"

namespace {

using Clock = std::chrono::steady_clock;
// The same text signs every batch in Drive and is written to the key file in main, so the client
// and the collector hold one key.
const std::string kKey = "bench-key";
// Starts as the path fixed at build time; main replaces it from --collector before the first
// Collector is built, because the constructor reads it.
std::string collectorPath = COLLECTOR_PATH;

// Owns one collector process from fork to exit. The constructor blocks until the child prints its
// first line, so a non-zero Port() means it has announced its port. A failed pipe, fork or exec,
// or an unexpected first line, leaves the port at 0, which main treats as a failed start.
class Collector {
public:
    Collector(const std::string& db, const std::filesystem::path& keyFile) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output becomes the pipe. Port 0 lets the system pick a free
            // port, so the printed line is how the parent learns it.
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            execl(collectorPath.c_str(), collectorPath.c_str(), "serve", "--port", "0", "--db", db.c_str(),
                  "--key-file", keyFile.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips flushing the output buffers copied from
            // the parent, which may still hold table text that would otherwise land in the pipe.
            _exit(127);
        }
        // Without this close the parent would hold a write end itself, and fgets would wait
        // forever if the child died before printing.
        close(ends[1]);
        output_ = fdopen(ends[0], "r");
        char line[256] = {};
        if (std::fgets(line, sizeof line, output_)) {
            const std::string text = line;
            // The last colon is taken because an address may contain earlier ones; a line ending
            // in ":43121" gives 43121, and stoi stops at the newline.
            const auto colon = text.rfind(':');
            if (text.find("listening") != std::string::npos && colon != std::string::npos)
                port_ = std::stoi(text.substr(colon + 1));
        }
    }
    ~Collector() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // The read end stays open until the child has exited, so a last write during its shutdown
        // doesn't hit a closed pipe.
        if (output_) std::fclose(output_);
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    int port_ = 0;
};

// A batch as the game's SDK writes it, with ids unique to client and sequence.
std::string Batch(int client, std::int64_t sequence) {
    std::string body = R"({"user":"bench-)" + std::to_string(client) + R"(","sent_at":1,"events":[)";
    char id[64];
    for (int i = 0; i < 500; ++i) {
        // Client 3, event 255, sequence 16 gives 00000003-00ff-4000-8000-000000000010: the 36
        // characters of a version 4 UUID, but predictable and without repeats inside a run.
        std::snprintf(id, sizeof id, "%08x-%04x-4000-8000-%012llx", client, i,
                      static_cast<unsigned long long>(sequence));
        if (i) body += ',';
        body += R"({"id":")";
        body += id;
        body += R"(","ts":1767225600000,"session":"s-)" + std::to_string(client) +
                R"(","type":"custom","name":"Level","params":{"Number":")" + std::to_string(i % 15) +
                R"(","Status":"Started"}})";
    }
    return body + "]}";
}

// The percentiles cover accepted batches only and stay 0 when there were none; failed counts
// batches, not events.
struct Figures {
    double eventsPerSecond = 0;
    double p50 = 0, p99 = 0;  // ms per batch
    std::int64_t failed = 0;
};

// Runs a closed loop: each client sends its next batch only after the last one was answered or
// failed, so the load adapts to the collector's speed. Needs at least one port, because clients
// are spread by remainder.
Figures Drive(const std::vector<int>& ports, int clients, double seconds) {
    std::atomic<std::int64_t> events{0}, failed{0};
    // One vector per client, all created before the threads start, so each thread appends to its
    // own without a lock.
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // With four collectors, 16 clients put four on each, while a single client uses only
            // the first.
            httplib::Client client("127.0.0.1", ports[c % ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30, 0);
            std::int64_t sequence = 0;
            while (!stop) {
                const std::string body = Batch(c, sequence++);
                const httplib::Headers headers{
                    {rh::sdk::wire::kSignatureHeader, rh::sdk::SignBody(kKey, body)}};
                // Building and signing the batch come before this point, so they are left out of
                // the latency but still lower events per second.
                const auto sent = Clock::now();
                const auto answer =
                    client.Post(rh::sdk::wire::kEventsPath, headers, body, "application/json");
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                // The answer tests false when no response arrived at all, so connection errors and
                // timeouts count as failed along with other statuses.
                if (answer && answer->status == 200) {
                    events += 500;
                    latencies[c].push_back(ms);
                } else {
                    ++failed;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // Clients check this between batches, so those under way still finish. The elapsed time is
    // taken after the joins to cover the events they add.
    stop = true;
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Figures f;
    f.eventsPerSecond = static_cast<double>(events) / elapsed;
    f.failed = failed;
    if (!all.empty()) {
        // With 200 sorted samples p50 is index 100 and p99 is index 198; a single sample serves as
        // both.
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return f;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(item);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    std::vector<std::string> clientCounts{"1", "4", "16"}, stores{"sqlite", "postgres"};
    // Arguments are read in pairs, so a last one without a value is ignored, and an unknown name
    // is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--seconds") seconds = std::stod(argv[i + 1]);
        if (arg == "--clients") clientCounts = Split(argv[i + 1]);
        if (arg == "--stores") stores = Split(argv[i + 1]);
        if (arg == "--collector") collectorPath = argv[i + 1];
    }
    rh::sdk::testing::TempDir dir;
    const auto keyFile = dir.Path() / "key";
    std::ofstream(keyFile) << kKey << "\n";
    std::filesystem::permissions(keyFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::cout << "| store | collectors | clients | events/s | p50 ms/batch | p99 ms/batch | failed |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (const std::string& store : stores) {
        // Declared outside the client loop so one server, started on first use, serves every
        // client count, and before the collectors so that it outlives them.
        std::unique_ptr<rh::sdk::testing::TestPostgres> postgres;
        for (const std::string& count : clientCounts) {
            const int clients = std::stoi(count);
            std::string db;
            int collectorCount = 1;
            if (store == "postgres") {
                if (!postgres) postgres = std::make_unique<rh::sdk::testing::TestPostgres>();
                if (!postgres->Running()) {
                    std::cerr << "PostgreSQL: " << postgres->Error() << '\n';
                    return 1;
                }
                db = postgres->Uri();
                collectorCount = 4;
                // Batch ids start again from sequence 0 in each run, so rows left by the previous
                // client count would clash with the new ones. SQLite gets a new file per count
                // instead.
                std::system(
                    ("psql -q -d " + db + " -c 'DROP TABLE IF EXISTS events, sessions' >/dev/null 2>&1")
                        .c_str());
            } else {
                db = (dir.Path() / ("run-" + count + ".sqlite")).string();
            }
            std::vector<std::unique_ptr<Collector>> collectors;
            std::vector<int> ports;
            for (int i = 0; i < collectorCount; ++i) {
                collectors.push_back(std::make_unique<Collector>(db, keyFile));
                if (collectors.back()->Port() == 0) {
                    std::cerr << "a collector did not start\n";
                    return 1;
                }
                ports.push_back(collectors.back()->Port());
            }
            const Figures f = Drive(ports, clients, seconds);
            char row[256];
            std::snprintf(row, sizeof row, "| %s | %d | %d | %.0f | %.1f | %.1f | %lld |\n", store.c_str(),
                          collectorCount, clients, f.eventsPerSecond, f.p50, f.p99,
                          static_cast<long long>(f.failed));
            // Flushing shows each row as soon as it is measured and leaves nothing buffered for
            // the next fork to copy.
            std::cout << row << std::flush;
        }
    }
    return 0;
}
