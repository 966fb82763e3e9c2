/*
 * Sorts, filters, merges and describes containers held in pf::Value. The functions that take a key
 * read elements through valueOf(), so dictionaries and observable objects can be mixed in one
 * array. Results are returned as new values; addObjectIfNotNil() is the one that changes its
 * argument.
 */
#include "ui/core/foundation/CollectionGXAdditions.h"

#include "platform/foundation/KeyValueObserving.h"
#include "ui/core/foundation/DateGXAdditions.h"

#include <algorithm>
#include <optional>

namespace {

// An element's value for a key: a dictionary's entry, or an observable object's property.
pf::Value valueOf(const pf::Value& element, std::string_view key) {
    if (element.isDictionary()) return element[key];
    // An element that is neither a dictionary nor observable ends up as null, which callers treat
    // as a missing value.
    if (auto* observable = dynamic_cast<pf::KeyValueObserving*>(element.objectValue().get()))
        return observable->valueForKey(std::string(key));
    return pf::Value();
}

// -1, 0 or 1 when the two values are of comparable kinds; nullopt otherwise.
std::optional<int> compareValues(const pf::Value& a, const pf::Value& b) {
    // Numbers are compared as doubles, so an integer 1 and a 1.0 count as equal.
    if (a.isNumber() && b.isNumber()) {
        double x = a.doubleValue(), y = b.doubleValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.isString() && b.isString()) {
        // This is a plain byte order, not the locale's: "Z" comes before "a".
        int c = a.stringValue().compare(b.stringValue());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.isDate() && b.isDate()) {
        auto x = a.dateValue(), y = b.dateValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return std::nullopt;
}

}  // namespace

pf::Value uniqueObjectsForKey(const pf::Value& array, std::string_view key) {
    if (key.empty()) return pf::Value();
    pf::Value::Array elements = array.arrayValue();
    // The sort has to be stable so that the element kept from equal ones is the earliest in the
    // input. With values 2, 1, 2 the order becomes 1, first 2, second 2, and the second 2 is
    // dropped below.
    std::stable_sort(elements.begin(), elements.end(), [key](const pf::Value& a, const pf::Value& b) {
        pf::Value x = valueOf(a, key), y = valueOf(b, key);
        auto order = compareValues(x, y);
        // A null goes before a value that is present, and two nulls tie and keep their order.
        if (!order) return !x.isNull() ? false : !y.isNull();
        return *order < 0;
    });
    pf::Value::Array unique;
    for (const auto& element : elements) {
        if (!unique.empty()) {
            // Looking at the last kept element is enough, as equal values are neighbours after the
            // sort. Nulls have no order, so elements without a value are all kept.
            auto order = compareValues(valueOf(unique.back(), key), valueOf(element, key));
            if (order && *order == 0) continue;
        }
        unique.push_back(element);
    }
    return pf::Value(std::move(unique));
}

pf::Value arrayByRemovingObject(const pf::Value& array, const pf::Value& object) {
    const auto& elements = array.arrayValue();
    auto found = std::find(elements.begin(), elements.end(), object);
    if (found == elements.end()) return array;
    pf::Value copy = array;
    // The index was found in the original and holds for the copy, which has not been changed yet.
    copy.removeAt(size_t(found - elements.begin()));
    return copy;
}

pf::Value safeValueForKey(const pf::Value& array, std::string_view key) {
    pf::Value values = pf::Value::array();
    for (const auto& element : array.arrayValue()) {
        pf::Value value = valueOf(element, key);
        // Skipped elements leave no gap, so positions in the result need not match those in the
        // array.
        if (!value.isNull()) values.append(value);
    }
    return values;
}

void addObjectIfNotNil(pf::Value& array, const pf::Value& object) {
    if (!object.isNull()) array.append(object);
}

pf::Value deepMutableCopy(const pf::Value& dictionary) { return dictionary; }

pf::Value dictionaryByReplacingEntriesFromDictionary(const pf::Value& dictionary,
                                                     const pf::Value& replacements) {
    pf::Value merged = dictionary.isDictionary() ? dictionary : pf::Value::dictionary();
    // Values are replaced whole, and nested dictionaries are not merged: {a:1, b:2} with {b:3}
    // gives {a:1, b:3}. A receiver that is not a dictionary counts as empty.
    for (const auto& [key, value] : replacements.dictionaryValue()) merged.setObjectForKey(value, key);
    return merged;
}

std::string displayString(const pf::Value& value) {
    if (value.isNull()) return "";
    if (value.isString()) return value.stringValue();
    if (value.isDate()) return stringForGeneralDisplay(value.dateValue());
    // An object value holding no object falls through to the value's own description.
    if (value.isObject() && value.objectValue()) return value.objectValue()->description();
    return value.description();
}
