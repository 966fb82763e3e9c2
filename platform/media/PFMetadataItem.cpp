#include "platform/media/PFMetadataItem.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"

#include <algorithm>

PFMetadataItem::PFMetadataItem(pf::Value key, std::string keySpace, pf::Value value)
    : _key(std::move(key)), _keySpace(std::move(keySpace)), _value(std::move(value)) {}
PFMetadataItem::~PFMetadataItem() = default;

void PFMetadataItem::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>&,
                                                                      std::function<void()> completion) {
    // The value came with the item; the answer still arrives from the run loop, as loads do.
    if (completion) pf::RunLoop::performOnMainThread(std::move(completion));
}

namespace {

// The value and its typed readings: each is null when the value is not of that type.
bool isValueKey(const std::string& key) {
    return key == "value" || key == "stringValue" || key == "numberValue" || key == "dataValue" || key == "dateValue";
}

}  // namespace

int PFMetadataItem::statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error) const {
    if (error) *error = nullptr;
    if (!isValueKey(key)) {
        if (error)
            *error = pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorUnsupportedKey,
                                                "The key \"" + key + "\" cannot be loaded.");
        return PFKeyValueStatusFailed;
    }
    return PFKeyValueStatusLoaded;
}

// Nothing is ever outstanding: the value is read with the item.
void PFMetadataItem::cancelLoading() {}

pf::Value PFMetadataItem::valueForKey(const std::string& key) const {
    if (key == "value") return _value;
    if (key == "stringValue") return _value.isString() ? _value : pf::Value();
    if (key == "numberValue") return _value.isNumber() ? _value : pf::Value();
    if (key == "dataValue") return _value.isData() ? _value : pf::Value();
    if (key == "dateValue") return _value.isDate() ? _value : pf::Value();
    if (key == "key") return _key;
    if (key == "keySpace") return _keySpace;
    if (key == "commonKey") return _commonKey;
    if (key == "locale") return _locale;
    if (key == "time") return _time.dictionaryRepresentation();
    if (key == "extraAttributes") return _extraAttributes;
    return KeyValueObserving::valueForKey(key);
}

std::vector<pf::Ref<PFMetadataItem>> PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(
    const std::vector<pf::Ref<PFMetadataItem>>& items, const pf::Value& key, const std::string& keySpace) {
    std::vector<pf::Ref<PFMetadataItem>> found;
    for (const auto& item : items) {
        if (!key.isNull() && item->key() != key) continue;
        if (!keySpace.empty() && item->keySpace() != keySpace) continue;
        found.push_back(item);
    }
    return found;
}

std::vector<pf::Ref<PFMetadataItem>> PFMetadataItem::metadataItemsFromArrayWithLocale(
    const std::vector<pf::Ref<PFMetadataItem>>& items, const std::string& locale) {
    std::vector<pf::Ref<PFMetadataItem>> found;
    for (const auto& item : items)
        if (item->locale() == locale) found.push_back(item);
    return found;
}

std::vector<pf::Ref<PFMetadataItem>> PFMetadataItem::itemsOfValue(const pf::Value& list) {
    std::vector<pf::Ref<PFMetadataItem>> items;
    for (size_t i = 0; i < list.count(); ++i)
        if (auto item = list[i].objectValueAs<PFMetadataItem>()) items.push_back(item);
    return items;
}

PFTimedMetadataGroup::PFTimedMetadataGroup(std::vector<pf::Ref<PFMetadataItem>> items, pf::MediaTimeRange timeRange)
    : _items(std::move(items)), _timeRange(timeRange) {}
PFTimedMetadataGroup::~PFTimedMetadataGroup() = default;
