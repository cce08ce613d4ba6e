#include "platform/physics/PlacementWatch.h"

namespace rh {

namespace {
PlacementWatch::Locals LocalsOf(const GameObject& o) {
    return {o.transform.localPosition, o.transform.localRotation, o.transform.localScale};
}
}  // namespace

void PlacementWatch::BeginStep() { ++stamp_; }

// `object` is the live parent that the row stands for: the caller found it where the row's object was.
bool PlacementWatch::Changed(int row, const GameObject& object) {
    Row& r = rows_[static_cast<size_t>(row)];
    if (r.object != &object) {
        rearranged_ = true;
        return true;
    }
    if (r.stamp == stamp_) return r.changed;
    r.stamp = stamp_;
    const GameObject* parent = object.parent();
    bool changed = !r.locals.Same(object.transform);
    if (parent != r.parent) {
        changed = true;
        rearranged_ = true;
    } else if (parent && Changed(r.above, *parent)) {
        changed = true;
    }
    // Everything below this row is compared against the placement it has now, in this step too.
    rows_[static_cast<size_t>(row)].locals = LocalsOf(object);
    rows_[static_cast<size_t>(row)].changed = changed;
    return changed;
}

int PlacementWatch::RowOf(const GameObject& object) {
    if (auto it = index_.find(&object);
        it != index_.end() && rows_[static_cast<size_t>(it->second)].parent == object.parent())
        return it->second;
    const GameObject* parent = object.parent();
    const int above = parent ? RowOf(*parent) : -1;
    const int row = static_cast<int>(rows_.size());
    rows_.push_back({&object, parent, above, LocalsOf(object), stamp_, false});
    index_[&object] = row;
    return row;
}

void PlacementWatch::Take(const GameObject& object, Seen& seen) {
    seen.locals = LocalsOf(object);
    seen.parent = object.parent();
    seen.above = seen.parent ? RowOf(*seen.parent) : -1;
    seen.generation = generation_;
}

void PlacementWatch::EndStep(size_t watched) {
    if (!rearranged_ && rows_.size() <= 4 * watched + 64) return;
    rearranged_ = false;
    rows_.clear();
    index_.clear();
    if (++generation_ == 0) generation_ = 1;
}

}  // namespace rh
