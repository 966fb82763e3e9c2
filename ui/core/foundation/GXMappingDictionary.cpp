#include "ui/core/foundation/GXMappingDictionary.h"

#include "ui/core/foundation/GXValueTransformer.h"

#include "platform/foundation/KeyValueObserving.h"

pf::Value GXValueForKeyPath(const pf::Value& object, const std::string& keyPath) {
    pf::Value current = object;
    size_t start = 0;
    for (;;) {
        size_t dot = keyPath.find('.', start);
        std::string step = keyPath.substr(start, dot == std::string::npos ? dot : dot - start);
        pf::Value next;
        if (current.isDictionary()) {
            next = current[step];
        } else if (auto* observable = dynamic_cast<pf::KeyValueObserving*>(current.objectValue().get())) {
            next = observable->valueForKey(step);
        } else {
            return pf::Value();
        }
        current = next;
        if (dot == std::string::npos) return current;
        start = dot + 1;
    }
}

void GXMappingDictionary::setObjectForKey(pf::Value object, const std::string& key) {
    std::lock_guard lock(_lock);
    _info.setObjectForKey(std::move(object), key);
}

pf::Value GXMappingDictionary::objectForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    return _info[key];
}

void GXMappingDictionary::setValueTransformerForKey(pf::Ref<GXValueTransformer> transformer,
                                                    const std::string& key) {
    std::lock_guard lock(_lock);
    pf::Value transformers = _info[kTransformersKey];
    if (!transformers.isDictionary()) transformers = pf::Value::dictionary();
    transformers.setObjectForKey(pf::Value(transformer), key);
    _info.setObjectForKey(transformers, kTransformersKey);
}

pf::Ref<GXValueTransformer> GXMappingDictionary::valueTransformerForKey(const std::string& key) const {
    std::lock_guard lock(_lock);
    return _info[kTransformersKey][key].objectValueAs<GXValueTransformer>();
}

pf::Value GXMappingDictionary::transformedValueForKeyForObject(const std::string& key,
                                                               const pf::Value& object) const {
    pf::Value keyPath = objectForKey(key);
    if (!keyPath.isString()) return pf::Value();
    pf::Value value = GXValueForKeyPath(object, keyPath.stringValue());
    if (auto transformer = valueTransformerForKey(key)) return transformer->transformedValue(value);
    return value;
}

size_t GXMappingDictionary::count() const {
    std::lock_guard lock(_lock);
    return _info.count();
}

std::vector<std::string> GXMappingDictionary::keyEnumerator() const {
    std::lock_guard lock(_lock);
    std::vector<std::string> keys;
    for (const auto& key : _info.allKeys())
        if (key != kTransformersKey) keys.push_back(key);
    return keys;
}

std::vector<pf::Value> GXMappingDictionary::objectEnumerator() const {
    std::lock_guard lock(_lock);
    std::vector<pf::Value> values;
    for (const auto& [key, value] : _info.dictionaryValue()) values.push_back(value);
    return values;
}
