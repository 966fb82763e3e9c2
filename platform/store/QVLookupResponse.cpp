/*
 * Wraps the dictionaries of a lookup answer in items, once for the full list and again on request.
 */
#include "platform/store/QVLookupResponse.h"

#include "platform/store/QVLookupItem.h"

QVLookupResponse::QVLookupResponse(const pf::Value& responseDictionary) : _results(responseDictionary["results"]) {
    for (const auto& [identifier, item] : _results.dictionaryValue())
        if (item.isDictionary()) _items.push_back(pf::make<QVLookupItem>(item));
}

QVLookupResponse::~QVLookupResponse() = default;

// Makes a new item at each call; null when the entry is absent or no dictionary.
pf::Ref<QVLookupItem> QVLookupResponse::itemForIdentifier(const std::string& identifier) const {
    const pf::Value& item = _results[identifier];
    return item.isDictionary() ? pf::make<QVLookupItem>(item) : nullptr;
}
