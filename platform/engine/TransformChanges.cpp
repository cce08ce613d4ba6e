/*
 * Lists changed objects, each holding its entry's index in changeSlot_ (-1 when unlisted), so
 * marking and forgetting need no search.
 */
#include "platform/engine/TransformChanges.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace rh {

void TransformChanges::Mark(GameObject& o, Kind kind) {
    ++version_;
    if (o.changeSlot_ >= 0) {
        entries_[static_cast<size_t>(o.changeSlot_)].kinds |= kind;
        return;
    }
    o.changeSlot_ = static_cast<int>(entries_.size());
    entries_.push_back({&o, kind});
}

void TransformChanges::Forget(GameObject& o) {
    if (o.changeSlot_ < 0) return;
    // Only blanked: erasing would shift the later entries away from the slots their objects hold.
    // Take drops the blanks.
    entries_[static_cast<size_t>(o.changeSlot_)].object = nullptr;
    o.changeSlot_ = -1;
}

void TransformChanges::Take(std::vector<Entry>& out) {
    for (const Entry& e : entries_)
        if (e.object) e.object->changeSlot_ = -1;
    std::erase_if(entries_, [](const Entry& e) { return !e.object; });
    out.swap(entries_);
    entries_.clear();  // keeps what `out` held as room for the next list
}

}  // namespace rh
