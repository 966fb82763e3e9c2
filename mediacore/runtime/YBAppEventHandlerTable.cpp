/*
 * Stores event handlers in a linear-probing hash table that owns its infos. A lookup starts at the
 * key's hashed slot and walks on, wrapping round, until it meets the key or an empty slot. Removal
 * leaves a deleted mark, and insertion rebuilds the table before live and deleted slots together
 * can stay at half of it, so probing always finds an empty slot.
 */
#include "mediacore/runtime/YBAppEventHandlerTable.h"

#include <utility>

YBAppEventHandlerInfo::YBAppEventHandlerInfo(YBAppEventFunction function, YBAppEventHandlerProc handler, void* refCon)
    : _function(std::move(function)), _handler(handler), _refCon(refCon) {}

void YBAppEventHandlerInfo::invoke(LMFourCharCode eventClass, LMFourCharCode eventID, size_t length,
                                   const void* data) const {
    if (_function) {
        _function(eventClass, eventID, length, data);
    } else if (_handler) {
        _handler(eventClass, eventID, _refCon, length, data);
    }
}

YBAppEventHandlerTable::YBAppEventHandlerTable() : _slots(64) {}

YBAppEventHandlerTable::~YBAppEventHandlerTable() { clear(); }

size_t YBAppEventHandlerTable::indexFor(uint64_t key) const {
    // A 64-bit mix, so codes that differ only in their last characters spread over the table.
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    // The mask works as a modulo only while the capacity is a power of two: it starts at 64 and
    // only ever doubles.
    return size_t(h ^ (h >> 29)) & (_slots.size() - 1);
}

YBAppEventHandlerInfo* YBAppEventHandlerTable::find(uint64_t key) const {
    if (!isUsableKey(key)) return nullptr;
    for (size_t i = indexFor(key), probes = 0; probes < _slots.size(); i = (i + 1) & (_slots.size() - 1), ++probes) {
        if (_slots[i].key == kEmpty) return nullptr;
        if (_slots[i].key == key) return _slots[i].info;
    }
    return nullptr;
}

bool YBAppEventHandlerTable::insert(uint64_t key, YBAppEventHandlerInfo* info) {
    if (!isUsableKey(key) || !info || find(key)) return false;
    size_t i = indexFor(key);
    while (_slots[i].key != kEmpty && _slots[i].key != kDeleted) i = (i + 1) & (_slots.size() - 1);
    // A deleted slot can be reused because find has already shown that the key is not further
    // along the chain.
    if (_slots[i].key == kDeleted) --_deleted;
    _slots[i] = {key, info};
    ++_live;
    // With 64 slots this triggers at 32 used. If 32 are live, more than 21, the table grows to
    // 128; with 10 live and 22 deleted it is rebuilt at 64, just to drop the marks.
    if (_live + _deleted >= _slots.size() / 2) {
        rebuild(_live > _slots.size() / 3 ? _slots.size() * 2 : _slots.size());
    }
    return true;
}

YBAppEventHandlerInfo* YBAppEventHandlerTable::remove(uint64_t key) {
    if (!isUsableKey(key)) return nullptr;
    for (size_t i = indexFor(key), probes = 0; probes < _slots.size(); i = (i + 1) & (_slots.size() - 1), ++probes) {
        if (_slots[i].key == kEmpty) return nullptr;
        if (_slots[i].key == key) {
            YBAppEventHandlerInfo* info = _slots[i].info;
            // Marked deleted rather than empty, since an empty slot would end the search for keys
            // that had probed past this one.
            _slots[i] = {kDeleted, nullptr};
            --_live;
            ++_deleted;
            return info;
        }
    }
    return nullptr;
}

void YBAppEventHandlerTable::rebuild(size_t capacity) {
    // Every key is placed afresh, because its index depends on the new capacity; infos move by
    // pointer and are not recreated.
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(capacity, Slot{});
    _live = 0;
    _deleted = 0;
    for (const Slot& slot : old) {
        if (!isUsableKey(slot.key)) continue;
        size_t i = indexFor(slot.key);
        while (_slots[i].key != kEmpty) i = (i + 1) & (_slots.size() - 1);
        _slots[i] = slot;
        ++_live;
    }
}

void YBAppEventHandlerTable::clear() {
    for (Slot& slot : _slots) {
        // Empty and deleted slots hold a null info, which delete ignores.
        delete slot.info;
        slot = Slot{};
    }
    _live = 0;
    _deleted = 0;
}

void YBAppEventHandlerTable::abandon() {
    _slots.assign(_slots.size(), Slot{});
    _live = 0;
    _deleted = 0;
}
