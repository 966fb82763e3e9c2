#pragma once

#include "mediacore/runtime/YBAppEvent.h"

#include <cstdint>
#include <vector>

class YBAppEventFactory;

// One installed handler: a function object, or a plain function with its reference constant.
class YBAppEventHandlerInfo {
public:
    YBAppEventHandlerInfo(YBAppEventFunction function, YBAppEventHandlerProc handler, void* refCon);
    virtual ~YBAppEventHandlerInfo() = default;
    void invoke(LMFourCharCode eventClass, LMFourCharCode eventID, size_t length, const void* data) const;

private:
    YBAppEventFunction _function;
    YBAppEventHandlerProc _handler;
    void* _refCon;
};

// Handlers by (class, id), in an open-addressing table. The pairs (0, 0) and (all ones, all
// ones) mark empty and deleted slots, so they cannot name events. Main context only.
class YBAppEventHandlerTable {
public:
    YBAppEventHandlerTable();
    ~YBAppEventHandlerTable();
    YBAppEventHandlerTable(const YBAppEventHandlerTable&) = delete;
    YBAppEventHandlerTable& operator=(const YBAppEventHandlerTable&) = delete;

    static uint64_t keyOf(LMFourCharCode eventClass, LMFourCharCode eventID) {
        return uint64_t(eventClass) << 32 | eventID;
    }
    static bool isUsableKey(uint64_t key) { return key != kEmpty && key != kDeleted; }

    YBAppEventHandlerInfo* find(uint64_t key) const;
    // Takes `info`; false (the caller keeps it) when the key is taken or unusable.
    [[nodiscard]] bool insert(uint64_t key, YBAppEventHandlerInfo* info);
    // The removed info (the caller destroys it), or null when the key had none.
    YBAppEventHandlerInfo* remove(uint64_t key);
    // Destroys every info.
    void clear();
    // Forgets every info without destroying it (they are left to the process's end).
    void abandon();
    size_t capacity() const { return _slots.size(); }

private:
    static constexpr uint64_t kEmpty = 0;
    static constexpr uint64_t kDeleted = ~uint64_t(0);
    struct Slot {
        uint64_t key = kEmpty;
        YBAppEventHandlerInfo* info = nullptr;
    };
    size_t indexFor(uint64_t key) const;
    void rebuild(size_t capacity);

    std::vector<Slot> _slots;
    size_t _live = 0;
    size_t _deleted = 0;
};
