#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace pf {

// The list behind the notification centre and key-value observation. Observers may be added or
// removed from any thread, also from inside a callback of the same list, while it is being walked:
// removal only marks an entry, and the list is compacted when no walk is in progress. An entry
// added during a walk is not called by that walk. The lock is never held during a callback.
template <typename Entry> class ObserverList {
public:
    struct Slot {
        explicit Slot(Entry e) : entry(std::move(e)) {}
        Entry entry;
        std::atomic<bool> removed{false};
    };
    using SlotRef = std::shared_ptr<Slot>;

    SlotRef add(Entry entry) {
        auto slot = std::make_shared<Slot>(std::move(entry));
        std::lock_guard lock(_mutex);
        _slots.push_back(slot);
        return slot;
    }

    // Marks every entry for which `matches(entry)` holds; answers how many.
    template <typename Predicate> size_t removeIf(Predicate matches) {
        std::vector<SlotRef> dropped;  // let go after unlocking: entries may own objects
        std::lock_guard lock(_mutex);
        size_t count = 0;
        for (auto& slot : _slots) {
            if (slot->removed.load() || !matches(slot->entry)) continue;
            slot->removed = true;
            ++count;
        }
        if (count) {
            _needsCompaction = true;
            compactIfIdle(dropped);
        }
        return count;
    }

    // For a walker that finds its entry dead (an observer that went away).
    void markRemoved(const SlotRef& slot) {
        std::vector<SlotRef> dropped;
        std::lock_guard lock(_mutex);
        slot->removed = true;
        _needsCompaction = true;
        compactIfIdle(dropped);
    }

    void remove(const SlotRef& slot) {
        if (!slot) return;
        removeIf([&](const Entry& entry) { return &entry == &slot->entry; });
    }

    // Calls `visit(slot)` for each live entry present when the walk began.
    template <typename Visitor> void forEach(Visitor visit) {
        size_t end;
        {
            std::lock_guard lock(_mutex);
            ++_walks;
            end = _slots.size();
        }
        for (size_t i = 0; i < end; ++i) {
            SlotRef slot;
            {
                std::lock_guard lock(_mutex);
                slot = _slots[i];
            }
            if (!slot->removed.load()) visit(slot);
        }
        std::vector<SlotRef> dropped;
        std::lock_guard lock(_mutex);
        --_walks;
        compactIfIdle(dropped);
    }

    // The most recently added live entry for which `matches(entry)` holds, or null.
    template <typename Predicate> SlotRef findLast(Predicate matches) {
        std::lock_guard lock(_mutex);
        for (auto it = _slots.rbegin(); it != _slots.rend(); ++it)
            if (!(*it)->removed.load() && matches((*it)->entry)) return *it;
        return nullptr;
    }

    // Every live entry, oldest first.
    std::vector<SlotRef> liveSlots() {
        std::lock_guard lock(_mutex);
        std::vector<SlotRef> live;
        for (auto& slot : _slots)
            if (!slot->removed.load()) live.push_back(slot);
        return live;
    }

    bool isEmpty() {
        std::lock_guard lock(_mutex);
        for (auto& slot : _slots)
            if (!slot->removed.load()) return false;
        return true;
    }

private:
    void compactIfIdle(std::vector<SlotRef>& dropped) {
        if (_walks || !_needsCompaction) return;
        std::vector<SlotRef> kept;
        for (auto& slot : _slots) (slot->removed.load() ? dropped : kept).push_back(slot);
        _slots.swap(kept);
        _needsCompaction = false;
    }

    std::mutex _mutex;
    std::vector<SlotRef> _slots;
    size_t _walks = 0;
    bool _needsCompaction = false;
};

}  // namespace pf
