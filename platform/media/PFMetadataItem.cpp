/*
 * Holds single pieces of metadata, some with their value at hand and some that fetch it through a
 * loader on a worker queue. A first load moves the item to loading and starts the worker; further
 * calls meanwhile only queue their completions, and the worker stores the value and runs them all.
 * The mutex guards the value, the load status and the queued completions, which the caller's
 * thread and the worker share. The remaining fields are not locked. The static helpers filter
 * lists of items without changing them.
 */
#include "platform/media/PFMetadataItem.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"

#include <algorithm>

PFMetadataItem::PFMetadataItem(pf::Value key, std::string keySpace, pf::Value value)
    : _key(std::move(key)), _keySpace(std::move(keySpace)), _value(std::move(value)) {}
PFMetadataItem::~PFMetadataItem() = default;

pf::Ref<PFMetadataItem> PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(pf::Value key, std::string keySpace,
                                                                              ValueLoader loader) {
    auto item = pf::make<PFMetadataItem>(std::move(key), std::move(keySpace), pf::Value());
    item->_loader = std::move(loader);
    // A new item starts out as loaded, so without this reset a load would take the early way out
    // and the loader would never run.
    item->_loadStatus = PFKeyValueStatusUnknown;
    return item;
}

// A string key is used as it is; a key of another type goes in as its description text.
std::string PFMetadataItem::identifier() const {
    std::string key = _key.isString() ? _key.stringValue() : _key.description();
    return _keySpace + "/" + key;
}

// Returns a copy made under the lock, since the worker may be replacing the value at that moment.
pf::Value PFMetadataItem::value() const {
    std::lock_guard lock(_loadMutex);
    return _value;
}

std::string PFMetadataItem::stringValue() const {
    pf::Value v = value();
    return v.isString() ? v.stringValue() : std::string();
}

pf::Bytes PFMetadataItem::dataValue() const {
    pf::Value v = value();
    return v.isData() ? v.dataValue() : pf::Bytes();
}

void PFMetadataItem::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>&,
                                                                      std::function<void()> completion) {
    std::unique_lock lock(_loadMutex);
    if (!_loader || _loadStatus == PFKeyValueStatusLoaded || _loadStatus == PFKeyValueStatusFailed) {
        // The mutex is not recursive, so it is let go before calling out: a completion that reads
        // value() takes it again.
        lock.unlock();
        // The value came with the item; the answer still arrives from the run loop, as loads do.
        if (completion) pf::RunLoop::performOnMainThread(std::move(completion));
        return;
    }
    if (completion) _loadCompletions.push_back(std::move(completion));
    if (_loadStatus == PFKeyValueStatusLoading) return;
    // Set before the lock is released, so a second caller sees the load under way and joins it
    // instead of starting another worker. A cancelled item gets this far as well, which is how it
    // can be asked again.
    _loadStatus = PFKeyValueStatusLoading;
    lock.unlock();
    pf::Ref<PFMetadataItem> protectedThis(this);  // the load finishes into the item
    pf::DispatchQueue::global()->async([protectedThis] {
        // The loader runs without the lock, so a slow one does not hold up value() or
        // cancelLoading().
        pf::Value loaded = protectedThis->_loader();
        std::vector<std::function<void()>> completions;
        {
            std::lock_guard lock(protectedThis->_loadMutex);
            // If the load was cancelled meanwhile, the status is no longer loading and the fetched
            // value is dropped.
            if (protectedThis->_loadStatus == PFKeyValueStatusLoading) {
                protectedThis->_value = std::move(loaded);
                protectedThis->_loadStatus = PFKeyValueStatusLoaded;
            }
            // Taking the whole list under the lock leaves none behind to run twice; they are
            // called after it is released, cancelled or not, so they may use the item freely.
            completions.swap(protectedThis->_loadCompletions);
        }
        for (auto& completion : completions) completion();
    });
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
    // One status serves all five value keys, because they are readings of the same value.
    std::lock_guard lock(_loadMutex);
    return _loadStatus;
}

void PFMetadataItem::cancelLoading() {
    std::lock_guard lock(_loadMutex);
    // The worker still finishes, but into nothing: the keys stay cancelled until asked again.
    if (_loadStatus == PFKeyValueStatusLoading) _loadStatus = PFKeyValueStatusCancelled;
}

pf::Value PFMetadataItem::valueForKey(const std::string& key) const {
    if (isValueKey(key)) {
        // Read once, so the type test and the result concern the same value even if a load
        // finishes in between. Nothing is converted: a string "3" gives null for "numberValue".
        pf::Value v = value();
        if (key == "value") return v;
        if (key == "stringValue") return v.isString() ? v : pf::Value();
        if (key == "numberValue") return v.isNumber() ? v : pf::Value();
        if (key == "dataValue") return v.isData() ? v : pf::Value();
        // "dateValue" is the one value key left here; a key added to isValueKey needs its own line
        // above or it would be read as a date.
        return v.isDate() ? v : pf::Value();
    }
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
        // A null key and an empty key space each match anything, so passing both returns every
        // item.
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
    // An entry that is not a metadata item is passed over, so the result can be shorter than the
    // list and its indexes need not agree.
    for (size_t i = 0; i < list.count(); ++i)
        if (auto item = list[i].objectValueAs<PFMetadataItem>()) items.push_back(item);
    return items;
}

// The group holds references, so a later change to an item, such as a finished load, shows through
// the group too.
PFTimedMetadataGroup::PFTimedMetadataGroup(std::vector<pf::Ref<PFMetadataItem>> items, pf::MediaTimeRange timeRange)
    : _items(std::move(items)), _timeRange(timeRange) {}
PFTimedMetadataGroup::~PFTimedMetadataGroup() = default;
