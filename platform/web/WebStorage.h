#pragma once
// Progress in the browser: the data folder lives in the page's memory and is kept in IndexedDB, read back
// before the game starts (pre.js) and written through once a frame has changed the store's file.
#include <filesystem>
#include <string>

namespace rh::web {

inline constexpr const char* kDataDir = "/data";

// Before the first open: SQLite locks with lock folders (the browser's file system has no file locks or
// shared memory), and a lock a closed tab left behind is removed, since no other page runs this game's
// files at once.
void PrepareDataDir();

// Writes the data folder to IndexedDB, then sets window.railhop[key] = true.
void FlushThen(const char* key);

// Watches the store's file and its journal; after a frame that changed either, the folder is written.
class StoreSync {
public:
    void Watch(const std::filesystem::path& storeFile);
    void AfterFrame();
    void Flush();

private:
    std::string Stamp() const;
    std::filesystem::path file_;
    std::string last_;
};

}  // namespace rh::web
