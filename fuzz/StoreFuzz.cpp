// The store's files as a player's device may leave them: a database file and its WAL, any bytes. The
// store opens whatever it finds without failing the game, and a set that returned survives a reopen
// unless an error line said otherwise. Input: two bytes giving the length of the database part, the
// database bytes, then the WAL's (absent when empty).
#include "fuzz/FuzzSupport.h"
#include "platform/engine/Store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, static_cast<size_t>(data[0]) << 8 | data[1]);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::filesystem::path dir = rh::fuzz::Scratch() / "store";
    rh::fuzz::EmptyFolder(dir);
    const std::filesystem::path file = dir / "store.sqlite";
    rh::fuzz::WriteFile(file, rest.substr(0, split));
    if (split < rest.size()) rh::fuzz::WriteFile(dir / "store.sqlite-wal", rest.substr(split));

    std::vector<std::string> errors;
    auto log = [&](const std::string& line) { errors.push_back(line); };
    {
        auto store = rh::Store::Open(file, log);
        store->GetInt("LevelNo");
        store->GetFloat("Volume");
        store->SetInt("fuzz-kept", 7);
        store->SetFloat("fuzz-kept-float", 0.25f);
        RH_FUZZ_CHECK(store->GetInt("fuzz-kept") == 7, "a set is seen at once");
        // SQLite would drop a WAL beside an empty database without a word.
        RH_FUZZ_CHECK(split > 0 || split == rest.size() || !errors.empty(),
                      "an empty database beside a WAL is reported");
        if (!store->IsPersistent()) return 0;  // in memory, with an error line
    }
    const size_t firstErrors = errors.size();
    auto again = rh::Store::Open(file, log);
    if (errors.size() == firstErrors) {
        RH_FUZZ_CHECK(again->GetInt("fuzz-kept") == 7,
                      "a returned set survives a reopen without an error line");
        RH_FUZZ_CHECK(again->GetFloat("fuzz-kept-float") == 0.25f, "a returned float set survives a reopen");
    }
    return 0;
}
