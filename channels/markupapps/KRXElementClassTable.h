#pragma once

#include "platform/markupkit/LKViewElement.h"

#include <cstddef>

// Tables that give kit element classes a behaviour each: a row is looked up for the element's
// class, then for each of its base classes in turn, so a row for a base class serves every class
// below it that has none of its own. Each row's first member is the class's elementClass function.
template <typename Row, size_t N>
const Row* KRXRowForElementClass(const Row (&table)[N], const LKViewElementClass& elementClass) {
    for (const LKViewElementClass* cls = &elementClass; cls; cls = cls->superclass) {
        for (const Row& row : table)
            if (&row.elementClass() == cls) return &row;
    }
    return nullptr;
}
