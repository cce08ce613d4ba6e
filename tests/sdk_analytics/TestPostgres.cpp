/*
 * The constructor does the whole setup in order: find pg_ctl, name and create a folder, give it to
 * the postgres user when root, pick a port, run initdb, start the server. A step that fails writes
 * error_ and returns, so running_ turns true only after pg_ctl start has succeeded. The destructor
 * stops the server only when running_ is set, but removes the folder whenever one was named.
 */
#include "tests/sdk_analytics/TestPostgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

namespace rh::sdk::testing {

namespace {

// A loopback port free at this moment.
int FreePort() {
    // The zeroed address leaves the port at 0, which asks the kernel to pick one; getsockname then
    // reads back its choice.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

// Makes the text one shell word; it must hold no single quote itself.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TestPostgres::TestPostgres() {
    for (const char* candidate : {"/usr/lib/postgresql/15/bin", "/usr/local/bin", "/usr/bin"}) {
        if (std::filesystem::exists(std::filesystem::path(candidate) / "pg_ctl")) {
            bin_ = candidate;
            break;
        }
    }
    if (bin_.empty()) {
        error_ = "PostgreSQL 15 is not installed (postgresql-15)";
        return;
    }
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("railhop-pg-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user || chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error_ = "no postgres user to run the server as";
            return;
        }
        // Stays empty for other users, so the same command strings then run directly.
        asPostgres_ = "runuser -u postgres -- ";
    }
    port_ = FreePort();
    const std::string data = (dir_ / "data").string();
    if (!Run(asPostgres_ + bin_ + "/initdb -D " + Quoted(data) +
             " -A trust -U postgres --no-locale -E UTF8 >" + Quoted((dir_ / "initdb.log").string()) +
             " 2>&1")) {
        error_ = "initdb failed, see " + (dir_ / "initdb.log").string();
        return;
    }
    const std::string options = "-p " + std::to_string(port_) + " -k " + dir_.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=on -c max_connections=200";
    // -w waits until the server is up, so Uri() can be used as soon as the constructor returns.
    if (!Run(asPostgres_ + bin_ + "/pg_ctl -D " + Quoted(data) + " -o " + Quoted(options) + " -l " +
             Quoted((dir_ / "server.log").string()) + " -w start >/dev/null 2>&1")) {
        error_ = "pg_ctl start failed, see " + (dir_ / "server.log").string();
        return;
    }
    running_ = true;
}

TestPostgres::~TestPostgres() {
    if (running_) {
        // -w waits for the shutdown, so the data folder is not deleted under a running server.
        Run(asPostgres_ + bin_ + "/pg_ctl -D " + Quoted((dir_ / "data").string()) +
            " -m fast -w stop >/dev/null 2>&1");
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string TestPostgres::Uri() const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

bool TestPostgres::Run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace rh::sdk::testing
