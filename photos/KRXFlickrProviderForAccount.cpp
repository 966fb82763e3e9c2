#include "photos/KRXFlickrProviderForAccount.h"

#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"

#include <algorithm>

KRXFlickrProviderForAccount::KRXFlickrProviderForAccount(pf::Ref<KRXInternetPhotosAccount> account) : _account(std::move(account)) {
    KRXFlickrMonitor* shared = monitor();
    if (!shared) return;
    shared->registerAccountListenerWithID(uniqueID());
    observeListenerNotification(KRXInternetPhotosMonitorAccountListenerNotification);
    shared->loadMediaForAccount(_account.get());
}

KRXFlickrProviderForAccount::~KRXFlickrProviderForAccount() {
    if (KRXFlickrMonitor* shared = monitor()) shared->unregisterAccountListenerWithID(uniqueID());
}

pf::Ref<KRXFlickrProviderForAccount> KRXFlickrProviderForAccount::providerForAccount(const pf::Ref<KRXInternetPhotosAccount>& account) {
    return account ? pf::make<KRXFlickrProviderForAccount>(account) : nullptr;
}

std::vector<pf::Value> KRXFlickrProviderForAccount::rows() const {
    std::vector<pf::Value> rows;
    for (const auto& collection : _account->mediaCollections()) rows.emplace_back(pf::Ref<pf::Object>(collection));
    return rows;
}

std::optional<std::string> KRXFlickrProviderForAccount::rowIdentity(const pf::Value& row) const {
    auto collection = row.objectValueAs<KRXInternetPhotosCollection>();
    return collection ? collection->collectionName() : std::nullopt;
}

bool KRXFlickrProviderForAccount::reactsToObject(pf::Object* object) const {
    if (object == _account.get()) return true;
    std::vector<pf::Ref<KRXInternetPhotosCollection>> collections = _account->mediaCollections();
    return std::any_of(collections.begin(), collections.end(), [&](const auto& c) { return c.get() == object; }) ||
           isKeyPhotoOfCollections(object, collections);
}
