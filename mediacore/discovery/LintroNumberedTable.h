#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

// Values handed across threads by number instead of by pointer: whoever comes with a number
// after the value was taken or the table was cleared finds nothing, so a late or repeated
// delivery can never reach freed memory. Thread-safe. `T` is a unique or shared pointer.
template <typename T>
class LintroNumberedTable {
public:
    intptr_t add(T value) {
        std::lock_guard<std::mutex> lock(_mutex);
        intptr_t number = _nextNumber++;
        _values.emplace(number, std::move(value));
        return number;
    }
    // A copy of the value (shared pointers), left in the table.
    T find(intptr_t number) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _values.find(number);
        return it == _values.end() ? T() : it->second;
    }
    T take(intptr_t number) {
        std::lock_guard<std::mutex> lock(_mutex);
        auto it = _values.find(number);
        if (it == _values.end()) return T();
        T value = std::move(it->second);
        _values.erase(it);
        return value;
    }
    // The values are destroyed outside the lock: their destructors may use the table.
    void clear() {
        std::map<intptr_t, T> dropped;
        std::lock_guard<std::mutex> lock(_mutex);
        dropped.swap(_values);
    }

private:
    std::mutex _mutex;
    std::map<intptr_t, T> _values;
    intptr_t _nextNumber = 1;
};
