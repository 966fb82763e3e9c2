#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>
#include <string>
#include <vector>

class GXValueTransformer;

// Display keys mapped to key paths of a data object, each with an optional value transformer.
// Filled once when its owner is set up, read afterwards.
class GXMappingDictionary final : public pf::Object {
public:
    // The reserved entry that holds the transformers once one is set.
    static constexpr const char* kTransformersKey = "robotsInDisguise";

    GXMappingDictionary() = default;

    void setObjectForKey(pf::Value object, const std::string& key);
    pf::Value objectForKey(const std::string& key) const;
    void setValueForKey(pf::Value value, const std::string& key) { setObjectForKey(std::move(value), key); }
    pf::Value valueForKey(const std::string& key) const { return objectForKey(key); }

    void setValueTransformerForKey(pf::Ref<GXValueTransformer> transformer, const std::string& key);
    pf::Ref<GXValueTransformer> valueTransformerForKey(const std::string& key) const;

    // The value at the key's key path of the data object (see GXValueForKeyPath),
    // transformed when a transformer is set; null without a key path.
    pf::Value transformedValueForKeyForObject(const std::string& key, const pf::Value& object) const;

    // Entries, the reserved one included once it exists.
    size_t count() const;
    // Keys without the reserved one.
    std::vector<std::string> keyEnumerator() const;
    // Values, the transformer dictionary included.
    std::vector<pf::Value> objectEnumerator() const;

private:
    ~GXMappingDictionary() override = default;

    pf::Value _info = pf::Value::dictionary();
    // Guards the lazy creation of the transformer entry.
    mutable std::mutex _lock;
};

// The value at a dotted key path, each step through a dictionary or an object's key-value
// coding; null when a step is missing.
pf::Value GXValueForKeyPath(const pf::Value& object, const std::string& keyPath);
