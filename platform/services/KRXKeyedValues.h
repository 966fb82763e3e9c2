#pragma once

#include "platform/base/Value.h"

#include <string_view>

// The keyed values of the data model's objects: storing null removes the entry, so "unset" and
// "never set" read the same.
inline void KRXStoreKeyedValue(pf::Value& dictionary, pf::Value value, std::string_view key) {
    if (value.isNull()) {
        dictionary.removeObjectForKey(key);
    } else {
        dictionary.setObjectForKey(std::move(value), key);
    }
}
