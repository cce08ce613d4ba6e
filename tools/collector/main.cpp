// railhop-collector: receives the game's analytics batches, serves its remote configuration and prints
// the funnel report.
//
//   railhop-collector serve --db FILE|URI --key-file FILE [--config FILE] [--host 127.0.0.1] [--port 8765]
//                           [--threads N] [--verbose]
// --db is an SQLite file (the embedded default) or a PostgreSQL URI, postgresql://user@host:port/db, which
// several collectors (each on its own port) can share.
//   railhop-collector report --db FILE|URI [--html FILE [--config FILE]]
//   railhop-collector keygen --key-file FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tools/collector/CollectorServer.h"
#include "tools/collector/CollectorService.h"
#include "tools/collector/CollectorStore.h"
#include "tools/collector/FunnelReport.h"
#include "tools/collector/HtmlReport.h"
#include "tools/collector/RemoteConfigFile.h"

namespace {

constexpr const char* kUsage =
    "usage: railhop-collector serve --db FILE|URI --key-file FILE [--config FILE] [--host HOST] [--port "
    "PORT] "
    "[--threads N] [--verbose]\n"
    "       railhop-collector report --db FILE|URI [--html FILE [--config FILE]]\n"
    "       railhop-collector keygen --key-file FILE\n";

// Exit codes: 2 for a wrong command line, 1 for work that failed, 0 for success.
int Usage(const std::string& problem) {
    std::cerr << "railhop-collector: " << problem << '\n' << kUsage;
    return 2;
}

// --name value pairs and --flag switches after the command word.
bool ParseOptions(int argc, char** argv, std::map<std::string, std::string>& options, std::string& problem) {
    // Starts at 2, past the program name and the command. Names are not checked against a list,
    // and a repeated option keeps its last value. "serve --port 9000 --verbose" gives {"--port":
    // "9000", "--verbose": "1"}.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            problem = "unexpected argument " + arg;
            return false;
        }
        if (arg == "--verbose") {
            options[arg] = "1";
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like, even when it begins
            // with "--".
            options[arg] = argv[++i];
        } else {
            problem = arg + " needs a value";
            return false;
        }
    }
    return true;
}

// Builds the report from the store, then prints it as text or, with --html, writes it as a page.
// The option checks use count, because operator[] would add an empty entry.
int Report(std::map<std::string, std::string>& options) {
    if (!options.count("--db")) return Usage("report needs --db");
    rh::collector::FunnelReport report;
    std::string error;
    if (!rh::collector::FunnelReport::Build(options["--db"], report, error)) {
        // Print the target through ShownTarget, not raw: a PostgreSQL URI can carry a password.
        std::cerr << "railhop-collector: cannot read "
                  << rh::collector::CollectorStore::ShownTarget(options["--db"]) << ": " << error << '\n';
        return 1;
    }
    if (!options.count("--html")) {
        std::cout << report.Text();
        return 0;
    }
    std::map<std::string, std::string> switches;
    std::string note = "No remote configuration file was given (--config FILE), so no switches are shown.";
    if (options.count("--config")) {
        std::string problem;
        // Reads the file through the same class that serves it, so the page shows what a game
        // would be given. The callback keeps the last problem line, which then replaces the "As
        // served from" note.
        rh::collector::RemoteConfigFile config(options["--config"],
                                               [&problem](std::string_view line) { problem = line; });
        // With exceptions off, text that does not parse gives a value that is not an object, and
        // the switches stay empty. The values are texts by the contract of Current, which
        // get<std::string> below relies on.
        const auto values = nlohmann::json::parse(config.Current(), nullptr, false);
        if (values.is_object()) {
            for (const auto& [key, value] : values.items()) switches[key] = value.get<std::string>();
        }
        note = problem.empty() ? "As served from " + options["--config"] + "." : problem;
    }
    // Written whole or not at all: a page left half written by a failure would mislead.
    const std::string file = options["--html"];
    // Beside the target, so the rename stays within one file system and replaces the old page in
    // one step.
    const std::string temporary = file + ".tmp";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << rh::collector::HtmlReport(report, switches, note);
        // Flushing pushes out the buffered bytes, so a full disk shows here and not after the
        // rename. A file that could not be opened fails the same test.
        if (!out.flush()) {
            std::cerr << "railhop-collector: cannot write " << temporary << '\n';
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::cerr << "railhop-collector: cannot write " << file << ": " << std::strerror(errno) << '\n';
        std::remove(temporary.c_str());
        return 1;
    }
    std::cout << "railhop-collector: wrote " << file << '\n';
    return 0;
}

// A new secret key in a new file that only its owner can read; an existing file is never overwritten.
int Keygen(std::map<std::string, std::string>& options) {
    if (!options.count("--key-file")) return Usage("keygen needs --key-file");
    // 32 random bytes become 64 hexadecimal digits.
    unsigned char random[32];
    std::ifstream source("/dev/urandom", std::ios::binary);
    if (!source.read(reinterpret_cast<char*>(random), sizeof random)) {
        std::cerr << "railhop-collector: cannot read /dev/urandom\n";
        return 1;
    }
    std::string key;
    for (const unsigned char byte : random) {
        // High half first: the byte 0xA7 gives "a7".
        key += "0123456789abcdef"[byte >> 4];
        key += "0123456789abcdef"[byte & 15];
    }
    key += '\n';
    const std::string& file = options["--key-file"];
    // O_EXCL makes the call fail if the name exists, with no gap between check and creation. The
    // mode is given at creation, so the file is at no moment open to other users.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::cerr << "railhop-collector: cannot create " << file << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    if (!written) {
        std::cerr << "railhop-collector: cannot write " << file << '\n';
        return 1;
    }
    std::cout << "railhop-collector: a new key is in " << file << '\n';
    return 0;
}

// Checks the key, opens the store, builds the service and then starts the server. Locals are
// destroyed in reverse order, so the server goes first, then the service, and after it the
// configuration and the store it was given.
int Serve(std::map<std::string, std::string>& options) {
    if (!options.count("--db") || !options.count("--key-file"))
        return Usage("serve needs --db and --key-file");
    std::ifstream keyFile(options["--key-file"], std::ios::binary);
    std::ostringstream keyText;
    keyText << keyFile.rdbuf();
    // Line ends after the key are dropped, so the newline Keygen writes, or a CR LF from an
    // editor, is not part of the key.
    std::string key = keyText.str();
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    // Covers a file that could not be opened as well as one that holds nothing but line ends.
    if (!keyFile || key.empty()) {
        std::cerr << "railhop-collector: no secret key in " << options["--key-file"] << '\n';
        return 1;
    }
    struct stat keyStat {};
    // 077 selects the group and other permission bits: 0640 leaves 040 and warns, 0600 leaves 0.
    // It is a warning only, and the service starts anyway.
    if (::stat(options["--key-file"].c_str(), &keyStat) == 0 && (keyStat.st_mode & 077) != 0) {
        std::cerr << "railhop-collector: warning: " << options["--key-file"]
                  << " can be read by other users; chmod 600 it\n";
    }
    int port = 8765;
    if (options.count("--port")) {
        try {
            port = std::stoi(options["--port"]);
        } catch (const std::exception&) {
            return Usage("--port needs a number");
        }
    }
    // Without --host the service can be reached from this machine only.
    const std::string host = options.count("--host") ? options["--host"] : "127.0.0.1";

    std::mutex logMutex;
    // The mutex keeps lines from different threads whole. It is captured by reference, so it must
    // outlive everything that holds a copy of log.
    const auto log = [&logMutex](std::string_view line) {
        std::lock_guard lock(logMutex);
        std::cerr << "railhop-collector: " << line << std::endl;
    };
    std::string error;
    auto store = rh::collector::CollectorStore::Open(options["--db"], error);
    if (!store) {
        std::cerr << "railhop-collector: cannot open "
                  << rh::collector::CollectorStore::ShownTarget(options["--db"]) << ": " << error << '\n';
        return 1;
    }
    rh::collector::RemoteConfigFile config(options.count("--config") ? options["--config"] : "", log);
    rh::collector::CollectorService service(*store, config, key, log, options.count("--verbose") > 0);

    // SIGINT and SIGTERM end the service; every thread started from here on has them blocked.
    sigset_t stopSignals;
    // The block must be in place before the server starts, because new threads inherit the mask. A
    // thread without it could take the signal, whose default action would end the process before
    // sigwait saw it.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    rh::collector::HttpServer::Options serving;
    if (options.count("--threads")) {
        try {
            serving.workers = std::stoi(options["--threads"]);
        } catch (const std::exception&) {
            return Usage("--threads needs a number");
        }
        if (serving.workers < 1 || serving.workers > 256) return Usage("--threads takes 1 to 256");
    }
    rh::collector::CollectorServer server(service, serving);
    // Start returns the port it bound, with 0 for failure; the line printed below shows that port,
    // not the requested one.
    const int bound = server.Start(host, port, error);
    if (bound == 0) {
        std::cerr << "railhop-collector: " << error << '\n';
        return 1;
    }
    std::cout << "railhop-collector: listening on http://" << host << ':' << bound << std::endl;
    int signal = 0;
    // The main thread sleeps here until a stop signal arrives. As this is no signal handler, the
    // code after it may lock, print and join threads freely.
    sigwait(&stopSignals, &signal);
    // Stopped before the events are counted, so the total is not read while the server is still
    // taking batches.
    server.Stop();
    std::cout << "railhop-collector: stopped, " << store->EventCount() << " events stored" << std::endl;
    return 0;
}

}  // namespace

// Options are parsed before the command is looked up, so "foo bar" is reported as an unexpected
// argument and not as an unknown command.
int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    const std::string command = argv[1];
    std::map<std::string, std::string> options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem)) return Usage(problem);
    if (command == "serve") return Serve(options);
    if (command == "report") return Report(options);
    if (command == "keygen") return Keygen(options);
    return Usage("unknown command " + command);
}
