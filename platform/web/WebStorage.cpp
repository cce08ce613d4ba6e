/*
 * Keeps the data folder usable and saved in the browser. PrepareDataDir runs before the store is
 * opened; then StoreSync compares the store files' stamps after each frame and has the page's
 * script write the folder out when they differ.
 */
#include "platform/web/WebStorage.h"

#include <emscripten.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <system_error>

namespace rh::web {

void PrepareDataDir() {
    // The 1 makes this VFS SQLite's default, so later opens that name no VFS use it.
    if (sqlite3_vfs* vfs = sqlite3_vfs_find("unix-dotfile")) sqlite3_vfs_register(vfs, 1);
    std::error_code ec;
    std::filesystem::create_directories(kDataDir, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(kDataDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto& path = it->path();
        if (path.extension() == ".lock" && it->is_directory()) {
            std::error_code removed;
            std::filesystem::remove_all(path, removed);
            // The folder has just been deleted, so the iterator must not step into it.
            it.disable_recursion_pending();
        }
    }
}

void FlushThen(const char* key) {
    EM_ASM({ Module.railhopSync(UTF8ToString($0)); }, key);
}

void StoreSync::Watch(const std::filesystem::path& storeFile) {
    file_ = storeFile;
    // Taking the present state as the baseline means that watching alone causes no write.
    last_ = Stamp();
}

std::string StoreSync::Stamp() const {
    std::string stamp;
    // One entry per file, with "-;" for a missing one, so a journal appearing or vanishing also
    // changes the stamp: a store alone might give "4096:17.5;-;-;".
    for (const char* suffix : {"", "-journal", "-wal"}) {
        struct stat st {};
        const std::string name = file_.string() + suffix;
        if (::stat(name.c_str(), &st) == 0)
            stamp += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec) + ";";
        else
            stamp += "-;";
    }
    return stamp;
}

void StoreSync::AfterFrame() {
    if (file_.empty()) return;
    std::string now = Stamp();
    if (now == last_) return;
    // Remembered before the flush, so that the following unchanged frames don't write again.
    last_ = std::move(now);
    Flush();
}

void StoreSync::Flush() {
    EM_ASM({ Module.railhopSync(""); });
}

}  // namespace rh::web
