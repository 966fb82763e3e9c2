#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An immutable dictionary whose every enumeration runs in ascending key order, so that anything
// written from it (a property list to be hashed, say) comes out the same for the same entries.
class QMKSortedKeyDictionary final : public pf::Object {
public:
    // The i-th object goes under the i-th key; a later repeat of a key wins.
    QMKSortedKeyDictionary(const pf::Value* objects, const std::string* keys, size_t count);

    size_t count() const { return _underlyingDictionary.size(); }
    const pf::Value& objectForKey(std::string_view key) const;
    // Every key, in ascending order of comparison.
    std::vector<std::string> keyEnumerator() const;
    const pf::Value::Dictionary& underlyingDictionary() const { return _underlyingDictionary; }

private:
    ~QMKSortedKeyDictionary() override = default;
    pf::Value::Dictionary _underlyingDictionary;
};
