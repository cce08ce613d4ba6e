#pragma once
// Which objects had their local placement, parent or activation changed, each listed once, in the order
// of their first change since the list was last taken. The engine keeps one; the physics world takes it
// every step, so that a step costs what changed, not what exists. An object destroyed meanwhile drops
// out of the list. Changes to an object also move everything below it: the taker walks the children.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rh {

class GameObject;

class TransformChanges {
public:
    enum Kind : std::uint8_t { kPlacement = 1, kParent = 2, kActivation = 4 };
    struct Entry {
        GameObject* object;
        std::uint8_t kinds;  // Kind bits
    };

    void Mark(GameObject& object, Kind kind);
    void Forget(GameObject& object);
    // Hands the list over (in `out`, replacing what it held) and starts a new one.
    void Take(std::vector<Entry>& out);
    // Grows with every change marked, listed or not: an unchanged version means nothing moved.
    unsigned long long version() const { return version_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<Entry> entries_;
    unsigned long long version_ = 0;
};

}  // namespace rh
