// Generation-checked ids. Anything that outlives a frame (tweens, routines, delayed calls,
// queued events) refers to objects and behaviours by one of these and finds out that the
// thing is gone instead of touching freed memory.
#pragma once

#include <cstdint>
#include <vector>

namespace al {

template <class Tag>
struct Id {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;

    bool valid() const { return index != UINT32_MAX; }
    friend bool operator==(const Id&, const Id&) = default;
};

// Slots that hand out ids; a freed slot bumps its generation so old ids stop resolving.
template <class T, class Tag>
class SlotTable {
   public:
    Id<Tag> add(T* item) {
        std::uint32_t index;
        if (!freeList_.empty()) {
            index = freeList_.back();
            freeList_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        slots_[index].item = item;
        return {index, slots_[index].generation};
    }
    void remove(Id<Tag> id) {
        if (get(id) == nullptr) return;
        slots_[id.index].item = nullptr;
        ++slots_[id.index].generation;
        freeList_.push_back(id.index);
    }
    T* get(Id<Tag> id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.item : nullptr;
    }

   private:
    struct Slot {
        T* item = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeList_;
};

struct ObjectTag;
struct BehaviourTag;
using ObjectId = Id<ObjectTag>;
using BehaviourId = Id<BehaviourTag>;

// One number per id, unique among live and dead ids of its kind: the sound channel of an
// object, the key of a trigger contact.
template <class Tag>
constexpr std::uint64_t packId(Id<Tag> id) {
    return (std::uint64_t{id.index} << 32) | id.generation;
}

}  // namespace al
