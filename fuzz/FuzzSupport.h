#pragma once
// What the fuzz targets share: a scratch folder of their own, the game's content, and a check that
// stops the run with a message when a property that must hold does not.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace rh::fuzz {

// A folder for this process under the system's temporary folder, emptied on request.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("railhop-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void EmptyFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path ContentDir() { return std::filesystem::path(RAILHOP_SOURCE_DIR) / "content"; }

// A broken property is a crash for the fuzzer, with the reason on stderr.
#define RH_FUZZ_CHECK(cond, ...)                                    \
    do {                                                            \
        if (!(cond)) {                                              \
            std::fprintf(stderr, "fuzz check failed: %s: ", #cond); \
            std::fprintf(stderr, __VA_ARGS__);                      \
            std::fputc('\n', stderr);                               \
            std::abort();                                           \
        }                                                           \
    } while (0)

}  // namespace rh::fuzz
