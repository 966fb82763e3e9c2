#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

namespace pf {

// The plain ordering of two values: numbers by value, strings by their code points, dates by time;
// values of different kinds, and kinds without an order, compare equal. -1, 0 or 1.
int compareValues(const Value& a, const Value& b);

// How to order values: by the value under a key (a dictionary's entry; the key "self" or an empty
// key orders the values themselves), in a direction, with a comparison. Sorting is stable, so
// values that compare equal keep their order.
class SortDescriptor final : public Object {
public:
    using Comparator = std::function<int(const Value&, const Value&)>;

    // Without a comparator the values are compared with compareValues.
    SortDescriptor(std::string key, bool ascending, Comparator comparator = {});
    static Ref<SortDescriptor> sortDescriptorWithKeyAscendingComparator(std::string key, bool ascending,
                                                                        Comparator comparator = {});

    const std::string& key() const { return _key; }
    bool ascending() const { return _ascending; }

    // What the descriptor orders `object` by.
    Value valueForObject(const Value& object) const;
    // The comparison of the two objects in the descriptor's direction.
    int compareObjectToObject(const Value& a, const Value& b) const;

    // The array sorted by the descriptors, the first deciding and each next one breaking its ties.
    static Value sortedArrayUsingDescriptors(const Value& array, const std::vector<Ref<SortDescriptor>>& descriptors);

private:
    ~SortDescriptor() override = default;

    const std::string _key;
    const bool _ascending;
    const Comparator _comparator;
};

}  // namespace pf
