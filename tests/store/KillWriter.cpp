// Writes to a store as fast as it can until it is killed. Step n sets key "k<n % 10>" to n (an int for odd n,
// a float for even n, so keys keep changing type) and then "counter" to n, and only then reports "n" on
// stdout: every reported step's sets have returned. It carries on from the counter it finds, so values keep
// growing across runs. Error lines go to stderr. Left alone, it stops by itself after a few seconds.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/engine/Store.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE_FILE\n", argv[0]);
        return 2;
    }
    auto store =
        rh::Store::Open(argv[1], [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int n = store->GetInt("counter") + 1; std::chrono::steady_clock::now() < deadline; ++n) {
        std::string key = "k" + std::to_string(n % 10);
        if (n % 2)
            store->SetInt(key, n);
        else
            store->SetFloat(key, static_cast<float>(n));
        store->SetInt("counter", n);
        // One write per report: a pipe write this small is atomic, so a kill never leaves half a line.
        std::string report = std::to_string(n) + "\n";
        if (write(STDOUT_FILENO, report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            return 1;
    }
    return 0;
}
