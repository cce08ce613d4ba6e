// The window lives in a module of its own (librailhop_window.so beside the executable), opened only when
// the game runs in a window: SDL, GL, the mixer and the seventy libraries they bring are then never
// loaded by headless runs, which start several times sooner for it.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "app/Game.h"

namespace rh {

int RunWindow(const Host::Options& options, const GameOptions& game) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path module =
        (ec ? std::filesystem::path(".") : exe.parent_path()) / "librailhop_window.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "railhop: no window (%s); --headless runs without one\n", dlerror());
        return 1;
    }
    using Main = int (*)(const Host::Options&, const GameOptions&);
    auto run = reinterpret_cast<Main>(dlsym(handle, "railhop_window_main"));
    if (!run) {
        std::fprintf(stderr, "railhop: %s has no window entry\n", module.c_str());
        return 1;
    }
    return run(options, game);  // the module stays loaded until the process ends
}

}  // namespace rh
