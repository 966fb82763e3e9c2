/*
 * Parses a reply body as JSON, walks down to the wanted dictionary and returns it, or the model
 * made from it; a null value stands for failure at any step.
 */
#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"

#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"

pf::Value QMKDictionaryResponseProcessor::processResponseData(const pf::Bytes& data, pf::Ref<pf::Error>* error) const {
    if (data.empty()) return {};
    std::optional<pf::Value> parsed = pf::JSONObjectWithData(data, error);
    if (!parsed || !parsed->isDictionary()) return {};
    pf::Value found = std::move(*parsed);
    if (_dictionaryKeyPath && !_dictionaryKeyPath->empty()) {
        // With the path "data.item" the walk takes "data", then "item" inside it; a step that is
        // missing or not a dictionary ends it with null.
        for (const std::string& component : pf::split(*_dictionaryKeyPath, ".")) {
            pf::Value inner = found[component];
            if (!inner.isDictionary()) return {};
            found = std::move(inner);
        }
    }
    return _objectClass ? _objectClass(found) : found;
}
