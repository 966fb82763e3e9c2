#pragma once

#include "platform/base/Value.h"

#include <string_view>

// Additions to arrays and dictionaries (pf::Value containers). An element's value "for a key" is
// a dictionary element's entry, or an observable object's property, under that key.

// The elements sorted ascending by their value for the key, keeping the first of each run of
// equal values; null without a key. Values compare as numbers, strings or dates; elements whose
// value is missing or of another kind sort first, in their original order.
pf::Value uniqueObjectsForKey(const pf::Value& array, std::string_view key);
// Without the first element equal to the object; the array itself when there is none.
pf::Value arrayByRemovingObject(const pf::Value& array, const pf::Value& object);
// The elements' values for the key, without missing (null) ones.
pf::Value safeValueForKey(const pf::Value& array, std::string_view key);
void addObjectIfNotNil(pf::Value& array, const pf::Value& object);

// A copy whose containers can all be changed; with copy-on-write values every copy already is.
pf::Value deepMutableCopy(const pf::Value& dictionary);
// The receiver's entries with the other dictionary's set over them.
pf::Value dictionaryByReplacingEntriesFromDictionary(const pf::Value& dictionary,
                                                     const pf::Value& replacements);
// Any value's description; "" for null; a date as stringForGeneralDisplay shows it.
std::string displayString(const pf::Value& value);
