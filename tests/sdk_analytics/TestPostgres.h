#pragma once
// A PostgreSQL 15 server of its own in a temporary folder, on a free loopback port, for tests and the
// benchmark. Run as root (as CI does), the folder belongs to the postgres user and the server runs as
// that user, since PostgreSQL refuses to run as root. Stopped (fast) and removed at the end.
#include <filesystem>
#include <string>

namespace rh::sdk::testing {

class TestPostgres {
public:
    TestPostgres();
    ~TestPostgres();
    TestPostgres(const TestPostgres&) = delete;
    TestPostgres& operator=(const TestPostgres&) = delete;

    // False with Error() when the server could not be set up (PostgreSQL missing, initdb failed...).
    bool Running() const { return running_; }
    const std::string& Error() const { return error_; }
    // A connection URI for the superuser, e.g. postgresql://postgres@127.0.0.1:PORT/postgres.
    std::string Uri() const;

private:
    bool Run(const std::string& command);
    std::filesystem::path dir_;
    std::string bin_;
    std::string asPostgres_;
    int port_ = 0;
    bool running_ = false;
    std::string error_;
};

}  // namespace rh::sdk::testing
