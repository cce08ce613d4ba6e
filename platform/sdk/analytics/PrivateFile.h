#pragma once
// Databases and keys hold what players did and what signs their requests: they are created readable
// and writable by their owner only. SQLite gives its journal files the mode of the database file.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace rh::sdk {

// Creates file with mode 0600 when it does not exist yet; an existing file keeps its mode.
inline void CreatePrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

}  // namespace rh::sdk
