#pragma once
// Tells cheaply whether an object's world placement can have changed since it was last taken, so the
// physics world need not work out the placement of every static collider and trigger in every step.
// It keeps the local placement of the object and of each of its parents as they were, and compares them
// in the next step; a parent shared by many objects (a level's root) is compared once per step.
//
// A snapshot stays good only while it is asked about in every step: skip an object for a step and
// Forget its snapshot. Pointers to parents are compared, never followed, once those parents may be gone.
#include <bit>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Compat.h"

namespace rh {

// The bits in which two floats differ; or-ing these over many fields and testing once is cheaper than a
// float compare (and its branch) per field. The same bits make the same placement.
inline std::uint32_t BitsApart(float a, float b) {
    return BitCast<std::uint32_t>(a) ^ BitCast<std::uint32_t>(b);
}
inline std::uint32_t BitsApart(const glm::vec3& a, const glm::vec3& b) {
    return BitsApart(a.x, b.x) | BitsApart(a.y, b.y) | BitsApart(a.z, b.z);
}
inline std::uint32_t BitsApart(const glm::quat& a, const glm::quat& b) {
    return BitsApart(a.x, b.x) | BitsApart(a.y, b.y) | BitsApart(a.z, b.z) | BitsApart(a.w, b.w);
}

class PlacementWatch {
public:
    struct Locals {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool Same(const Transform& t) const {
            return (BitsApart(t.localPosition, position) | BitsApart(t.localRotation, rotation) |
                    BitsApart(t.localScale, scale)) == 0;
        }
    };
    // One object's snapshot, kept by its owner.
    struct Seen {
        Locals locals;
        const GameObject* parent = nullptr;
        int above = -1;           // the parent's row in the table
        unsigned generation = 0;  // 0: nothing taken
    };

    void BeginStep();
    // True when the object and all its parents have the local placement they had when taken.
    bool Unchanged(const GameObject& object, const Seen& seen) {
        if (seen.generation != generation_ || !seen.locals.Same(object.transform)) return false;
        const GameObject* parent = object.parent();
        if (parent != seen.parent) return false;
        return !parent || !Changed(seen.above, *parent);
    }
    void Take(const GameObject& object, Seen& seen);
    static void Forget(Seen& seen) { seen.generation = 0; }
    // Parents rearranged above some object, or many rows left behind by objects that went: start afresh.
    void EndStep(size_t watched);

private:
    struct Row {
        const GameObject* object;
        const GameObject* parent;
        int above;
        Locals locals;
        unsigned long long stamp = 0;  // the step it was last compared in, and what it found
        bool changed = false;
    };
    bool Changed(int row, const GameObject& object);
    int RowOf(const GameObject& object);

    std::vector<Row> rows_;
    std::unordered_map<const GameObject*, int> index_;
    unsigned generation_ = 1;
    unsigned long long stamp_ = 0;
    bool rearranged_ = false;
};

}  // namespace rh
