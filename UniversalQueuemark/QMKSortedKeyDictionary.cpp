/*
 * Copies parallel arrays of keys and objects into a sorted map, which then answers lookups and
 * lists its keys.
 */
#include "UniversalQueuemark/QMKSortedKeyDictionary.h"

QMKSortedKeyDictionary::QMKSortedKeyDictionary(const pf::Value* objects, const std::string* keys, size_t count) {
    // Keys a, b, a leave two entries, with a holding the third object.
    for (size_t i = 0; i < count; ++i) _underlyingDictionary.insert_or_assign(keys[i], objects[i]);
}

const pf::Value& QMKSortedKeyDictionary::objectForKey(std::string_view key) const {
    auto it = _underlyingDictionary.find(key);
    // A missing key gives null without adding an entry.
    return it == _underlyingDictionary.end() ? pf::nullValue() : it->second;
}

std::vector<std::string> QMKSortedKeyDictionary::keyEnumerator() const {
    std::vector<std::string> keys;
    keys.reserve(_underlyingDictionary.size());
    // The underlying map keeps its keys in the order of std::string::compare.
    for (const auto& [key, object] : _underlyingDictionary) keys.push_back(key);
    return keys;
}
