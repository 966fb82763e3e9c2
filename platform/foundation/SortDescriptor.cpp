/*
 * Sorts arrays of values by a chain of descriptors. Each descriptor picks the value to compare out
 * of both objects, hands the pair to its comparator and flips the sign when descending; the sort
 * takes the first answer that is not zero.
 */
#include "platform/foundation/SortDescriptor.h"

#include <algorithm>

namespace pf {

namespace {

template <typename T> int order(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

int compareValues(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        // One real operand makes both compare as doubles. Two integers stay integers, so large
        // neighbours that a double would round together still differ.
        if (a.isReal() || b.isReal()) return order(a.doubleValue(), b.doubleValue());
        return order(a.intValue(), b.intValue());
    }
    if (a.isString() && b.isString()) return order(a.stringValue(), b.stringValue());
    if (a.isDate() && b.isDate()) return order(a.dateValue().timeIntervalSinceReferenceDate(),
                                               b.dateValue().timeIntervalSinceReferenceDate());
    return 0;
}

SortDescriptor::SortDescriptor(std::string key, bool ascending, Comparator comparator)
    : _key(std::move(key)), _ascending(ascending), _comparator(comparator ? std::move(comparator) : compareValues) {}

Ref<SortDescriptor> SortDescriptor::sortDescriptorWithKeyAscendingComparator(std::string key, bool ascending,
                                                                             Comparator comparator) {
    return make<SortDescriptor>(std::move(key), ascending, std::move(comparator));
}

Value SortDescriptor::valueForObject(const Value& object) const {
    // A value that is not a dictionary is ordered by itself, even when a key is set.
    if (_key.empty() || _key == "self" || !object.isDictionary()) return object;
    return object[_key];
}

int SortDescriptor::compareObjectToObject(const Value& a, const Value& b) const {
    const int result = _comparator(valueForObject(a), valueForObject(b));
    return _ascending ? result : -result;
}

Value SortDescriptor::sortedArrayUsingDescriptors(const Value& array,
                                                  const std::vector<Ref<SortDescriptor>>& descriptors) {
    Value::Array items = array.arrayValue();
    std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) {
        for (const Ref<SortDescriptor>& descriptor : descriptors) {
            if (!descriptor) continue;
            // If the first descriptor gives 0 and the second 1, the second decides and `a` does
            // not go before `b`.
            if (int result = descriptor->compareObjectToObject(a, b)) return result < 0;
        }
        // Still tied, or no descriptors: neither goes first, and the stable sort keeps the input
        // order.
        return false;
    });
    return Value(std::move(items));
}

}  // namespace pf
