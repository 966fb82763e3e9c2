#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace pf {

// A read-only array seen through three accessors of its owner: the count, the object at an
// index (null where the owner has none at the moment) and the index of an object. Nothing is
// copied, so an array of a hundred thousand rows costs what its loaded part costs.
template <typename T>
class KeyValueArray {
public:
    static constexpr int32_t kNotFound = 2147483647;

    using CountFunction = std::function<int32_t()>;
    using ObjectFunction = std::function<T*(int32_t)>;
    using IndexFunction = std::function<int32_t(const T*)>;

    KeyValueArray() = default;
    KeyValueArray(CountFunction count, ObjectFunction object, IndexFunction index)
        : _count(std::move(count)), _object(std::move(object)), _index(std::move(index)) {}

    int32_t count() const { return _count ? _count() : 0; }
    T* objectAtIndex(int32_t index) const {
        return _object && index >= 0 && index < count() ? _object(index) : nullptr;
    }
    int32_t indexOfObject(const T* object) const {
        return _index && object ? _index(object) : kNotFound;
    }

private:
    CountFunction _count;
    ObjectFunction _object;
    IndexFunction _index;
};

}  // namespace pf
