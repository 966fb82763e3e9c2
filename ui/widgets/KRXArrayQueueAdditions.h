#pragma once

#include <utility>
#include <vector>

// A list used as a minimal queue: takes the first element out and answers it, or an empty
// value (null for references) when the list is empty.
template <typename T> T pop(std::vector<T>& list) {
    if (list.empty()) return T();
    T first = std::move(list.front());
    list.erase(list.begin());
    return first;
}
