#include "photos/KRXFlickrProviderForSavedSearches.h"

#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "platform/foundation/Notification.h"

#include <algorithm>

namespace {

pf::Ref<KRXInternetPhotosCollection> searchCollection(const std::string& term) {
    return pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", KRXFlickrSearchResultsCollectionID}, {"title", term}}));
}

}  // namespace

KRXFlickrProviderForSavedSearches::KRXFlickrProviderForSavedSearches() {
    KRXFlickrMonitor* shared = monitor();
    if (!shared) return;
    for (const std::string& term : shared->savedSearchTerms()) _collections.push_back(searchCollection(term));
    shared->registerCollectionListenerWithID(uniqueID());
    observeListenerNotification(KRXInternetPhotosMonitorCollectionListenerNotification);
    observeMonitor(KRXInternetPhotosMonitorNewSavedSearch,
                   static_cast<void (KRXFlickrProvider::*)(pf::Notification*)>(&KRXFlickrProviderForSavedSearches::searchSaved));
    observeMonitor(KRXInternetPhotosMonitorSearchTermRemoved,
                   static_cast<void (KRXFlickrProvider::*)(pf::Notification*)>(&KRXFlickrProviderForSavedSearches::searchRemoved));
}

KRXFlickrProviderForSavedSearches::~KRXFlickrProviderForSavedSearches() {
    if (KRXFlickrMonitor* shared = monitor()) shared->unregisterCollectionListenerWithID(uniqueID());
}

pf::Ref<KRXFlickrProviderForSavedSearches> KRXFlickrProviderForSavedSearches::providerOfSavedSearchCollections() {
    return pf::make<KRXFlickrProviderForSavedSearches>();
}

std::vector<pf::Ref<KRXInternetPhotosCollection>> KRXFlickrProviderForSavedSearches::collections() const {
    std::lock_guard lock(_searchesLock);
    return _collections;
}

std::vector<pf::Value> KRXFlickrProviderForSavedSearches::rows() const {
    std::vector<pf::Value> rows;
    for (const auto& collection : collections()) rows.emplace_back(pf::Ref<pf::Object>(collection));
    return rows;
}

std::optional<std::string> KRXFlickrProviderForSavedSearches::rowIdentity(const pf::Value& row) const {
    auto collection = row.objectValueAs<KRXInternetPhotosCollection>();
    return collection ? collection->collectionName() : std::nullopt;
}

bool KRXFlickrProviderForSavedSearches::reactsToObject(pf::Object* object) const {
    std::vector<pf::Ref<KRXInternetPhotosCollection>> all = collections();
    return std::any_of(all.begin(), all.end(), [&](const auto& c) { return c.get() == object; }) || isKeyPhotoOfCollections(object, all);
}

void KRXFlickrProviderForSavedSearches::searchSaved(pf::Notification* notification) {
    const pf::Value& term = notification->userInfo()[KRXInternetPhotosMonitorSearchTerm];
    if (!term.isString()) return;
    {
        std::lock_guard lock(_searchesLock);
        _collections.push_back(searchCollection(term.stringValue()));
    }
    postDataSetChanged();
}

void KRXFlickrProviderForSavedSearches::searchRemoved(pf::Notification* notification) {
    const pf::Value& term = notification->userInfo()[KRXInternetPhotosMonitorSearchTerm];
    if (!term.isString()) return;
    {
        std::lock_guard lock(_searchesLock);
        auto found = std::find_if(_collections.begin(), _collections.end(),
                                  [&](const auto& c) { return c->collectionName() == term.stringValue(); });
        if (found == _collections.end()) return;
        _collections.erase(found);
    }
    postDataSetChanged();
}
