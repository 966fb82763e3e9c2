#pragma once

#include "platform/base/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr const char* ListControlScrollWillStartNotification =
    "ListControlScrollWillStartNotification";
inline constexpr const char* ListControlSelectionFinalizedNotification =
    "ListControlSelectionFinalizedNotification";

// "No index" of lists and grids: the largest signed 32-bit integer.
inline constexpr int32_t GXNotFound = 2147483647;

// A range of data indices.
struct GXIndexRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const GXIndexRange&) const = default;
    bool isEmpty() const { return length == 0; }
    bool contains(size_t index) const { return index >= location && index < location + length; }
    GXIndexRange intersection(const GXIndexRange& other) const;
};

inline GXIndexRange GXIndexRange::intersection(const GXIndexRange& other) const {
    size_t start = location > other.location ? location : other.location;
    size_t end = location + length < other.location + other.length ? location + length
                                                                     : other.location + other.length;
    return end > start ? GXIndexRange{start, end - start} : GXIndexRange{};
}

// A row of a list that loads its display information (artwork) when asked.
class GXListRowDisplayInfoLoading {
public:
    virtual void loadDisplayInfo() = 0;
    virtual void cancelLoadDisplayInfo() = 0;

protected:
    ~GXListRowDisplayInfoLoading() = default;
};

// What the UI framework asks of the list control. The list posts the two notifications above
// with itself (notificationObject()) as their object.
class GXListControlInterface {
public:
    // The rows on screen in data order (row j holds data index range.location + j).
    virtual std::vector<pf::Ref<pf::Object>> visibleRowsAndRange(GXIndexRange* range) const = 0;
    virtual int32_t dataCount() const = 0;
    virtual int64_t selection() const = 0;
    virtual const pf::Object* notificationObject() const = 0;

protected:
    ~GXListControlInterface() = default;
};
