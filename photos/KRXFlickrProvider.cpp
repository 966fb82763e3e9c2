/*
 * Lists the saved Flickr users as rows and folds loaded results into the account, collection and
 * photo objects. The constructor registers with the shared monitor; a load result enters at
 * handleDataUpdateUpdateData, which picks an apply method by the object's type and the keys of the
 * update. If that method reports a change, the monitor's listeners are told and
 * processChangeForObject posts or delays the data set notice. Applying a result may start the next
 * load, from account to collection to key photo thumbnail. After construction, the account list
 * and the notice times are used under _lock.
 */
#include "photos/KRXFlickrProvider.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/images/GXImageManager.h"
#include "photos/KRXFlickrControlFactory.h"
#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "platform/foundation/Clock.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

std::optional<std::string> stringOf(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// True means that no load is needed, which includes having no URL and a URL the image manager has
// no name for.
bool imageIsCached(const std::optional<std::string>& url) {
    if (!url) return true;
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    std::optional<std::string> name = images->imageNameFromURL(pf::URL::URLWithString(*url));
    return !name || images->imageNamed(*name);
}

// A missing name sorts as an empty one. Once rows() can be called, the caller must hold _lock.
void sortByName(std::vector<pf::Ref<KRXInternetPhotosAccount>>& accounts) {
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
        return pf::compareCaseInsensitive(a->accountName().value_or(""), b->accountName().value_or("")) < 0;
    });
}

// The count comes from the account manager, not from the rows, so it has to be called after the
// manager was changed.
void reportAccountCount() {
    GXUsageReporter::setValueForScalarKey(int64_t(GXAccountManager::sharedInstance()->accountsOfType(GXAccountType::flickr().get()).size()),
                                          KRXFlickrProvider::kAccountCountKey);
}

}  // namespace

KRXFlickrProvider::KRXFlickrProvider(bool persistentAccounts)
    : _uniqueID(pf::UUID::random().UUIDString()), _controlFactory(KRXFlickrControlFactory::controlFactory()),
      _persistent(persistentAccounts) {
    if (KRXFlickrMonitor* shared = monitor()) shared->registerUpdateDelegate(this);
    // A provider without saved accounts still registers for load results, but it starts with no
    // rows and does not watch for users added or removed.
    if (!_persistent) return;
    for (const pf::Ref<GXAccount>& stored : GXAccountManager::sharedInstance()->accountsOfType(GXAccountType::flickr().get())) {
        std::string name = stored->accountName();
        // The name is the row's identity and the key for removal, so a stored account without one
        // gets no row.
        if (name.empty()) continue;
        pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();
        account->setAccountName(name);
        account->setAccountID(stringOf(stored->metadataValueForKey("nsid")));
        _persistentAccounts.push_back(account);
    }
    sortByName(_persistentAccounts);
    // Observing starts after the list is filled and sorted, so a handler never meets a half-built
    // one.
    observeMonitor(KRXInternetPhotosMonitorNewAccount, &KRXFlickrProvider::newAccount);
    observeMonitor(KRXInternetPhotosMonitorAccountRemoved, &KRXFlickrProvider::accountRemoved);
}

KRXFlickrProvider::~KRXFlickrProvider() {
    for (const pf::Ref<pf::Object>& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

pf::Ref<KRXFlickrProvider> KRXFlickrProvider::providerOfPersistentAccounts() { return pf::make<KRXFlickrProvider>(true); }

KRXFlickrMonitor* KRXFlickrProvider::monitor() { return KRXFlickrMonitor::sharedInstance(); }

void KRXFlickrProvider::observeMonitor(const char* name, void (KRXFlickrProvider::*handler)(pf::Notification*)) {
    // The block holds only a weak reference, so being registered does not keep the provider alive;
    // strongRef() holds it for the length of the handler, and the call is skipped once it is gone.
    pf::Weak<KRXFlickrProvider> weakThis(this);
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, monitor(), nullptr, [weakThis, handler](pf::Notification* notification) {
            if (pf::Ref<KRXFlickrProvider> provider = weakThis.strongRef()) (provider.get()->*handler)(notification);
        }));
}

void KRXFlickrProvider::observeListenerNotification(const char* name) {
    pf::Weak<KRXFlickrProvider> weakThis(this);
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, monitor(), nullptr, [weakThis](pf::Notification* notification) {
            pf::Ref<KRXFlickrProvider> provider = weakThis.strongRef();
            // Listeners share the notification name, and the ID in the notice tells which one is
            // meant; a notice for another listener ends here.
            if (!provider || notification->userInfo()[KRXInternetPhotosMonitorListenerID].stringValue() != provider->_uniqueID) return;
            pf::Ref<pf::Object> changed = notification->userInfo()[KRXInternetPhotosMonitorListenerModifiedObject].objectValue();
            if (provider->reactsToObject(changed.get())) provider->processChangeForObject(changed.get());
        }));
}

std::vector<pf::Value> KRXFlickrProvider::rows() const {
    // Callers get a snapshot with its own references, so they can walk it without the lock while
    // accounts come and go.
    std::lock_guard lock(_lock);
    std::vector<pf::Value> rows;
    for (const auto& account : _persistentAccounts) rows.emplace_back(pf::Ref<pf::Object>(account));
    return rows;
}

std::optional<std::string> KRXFlickrProvider::rowIdentity(const pf::Value& row) const {
    auto account = row.objectValueAs<KRXInternetPhotosAccount>();
    return account ? account->accountName() : std::nullopt;
}

bool KRXFlickrProvider::reactsToObject(pf::Object*) const { return true; }

bool KRXFlickrProvider::isKeyPhotoOfCollections(pf::Object* object, const std::vector<pf::Ref<KRXInternetPhotosCollection>>& collections) {
    auto* photo = dynamic_cast<KRXFlickrAsset*>(object);
    // A photo without an identifier is refused first, because two missing identifiers would
    // compare equal and match a collection that has no key photo yet.
    if (!photo || !photo->flickrIdentifier()) return false;
    return std::any_of(collections.begin(), collections.end(), [&](const auto& collection) {
        auto* flickr = dynamic_cast<KRXFlickrCollection*>(collection.get());
        return flickr && flickr->keyImageFlickrIdentifier() == photo->flickrIdentifier();
    });
}

int32_t KRXFlickrProvider::dataCount() const { return int32_t(rows().size()); }

pf::Value KRXFlickrProvider::dataAtIndex(int32_t index) const {
    // The list may have shrunk since dataCount() was read. Check and access use the same snapshot,
    // and an index outside it gives a null value.
    std::vector<pf::Value> all = rows();
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)] : pf::Value();
}

std::optional<std::string> KRXFlickrProvider::hashForDataAtIndex(int32_t index) const {
    std::vector<pf::Value> all = rows();
    return index >= 0 && size_t(index) < all.size() ? rowIdentity(all[size_t(index)]) : std::nullopt;
}

bool KRXFlickrProvider::accountIsPersistent(KRXInternetPhotosAccount* account) const {
    std::optional<std::string> name = account ? account->accountName() : std::nullopt;
    return name && GXAccountManager::sharedInstance()->accountWithNameOfType(*name, GXAccountType::flickr().get());
}

// Load results.

void KRXFlickrProvider::handleDataUpdateUpdateData(pf::Object* object, const pf::Value& update) {
    // Listeners told below may drop the last reference to the provider; this one keeps it alive
    // until the method returns.
    pf::Ref<KRXFlickrProvider> protectedThis(this);
    KRXFlickrMonitor* shared = monitor();
    if (auto* account = dynamic_cast<KRXInternetPhotosAccount*>(object)) {
        // The keys decide in this order: contacts, then an icon image, then everything else. An
        // empty update therefore reaches applyCollections, which takes it as nothing new.
        bool changed = update[KRXInternetPhotosMonitorSubAccounts].isArray()    ? applyContacts(account, update)
                       : !update[KRXInternetPhotosMonitorImageAccountIcon].isNull() ? applyIcon(account, update)
                                                                                 : applyCollections(account, update);
        if (!changed) return;
        if (shared) shared->notifyAccountListenersOfChangeToObject(account);
        if (reactsToObject(account)) processChangeForObject(account);
        return;
    }
    bool changed = false;
    if (auto* collection = dynamic_cast<KRXFlickrCollection*>(object)) changed = applyPhotos(collection, update);
    else if (dynamic_cast<KRXFlickrAsset*>(object)) changed = applyImage(object, update);
    else return;
    if (!changed) return;
    if (shared) {
        shared->notifyCollectionListenersOfChangeToObject(object);
        shared->notifyAccountListenersOfChangeToObject(object);
    }
    if (reactsToObject(object)) processChangeForObject(object);
}

bool KRXFlickrProvider::applyCollections(KRXInternetPhotosAccount* account, const pf::Value& update) {
    KRXFlickrMonitor* shared = monitor();
    // An empty update brings no new data but is used to catch up: an icon not yet held is
    // requested again, and the last modified collection has its photos loaded. It counts as a
    // change only for an account without collections.
    if (!update.isDictionary() || update.dictionaryValue().empty()) {
        if (!imageIsCached(account->accountIconPath()) && shared) shared->loadAccountIconForAccount(account);
        if (pf::Ref<KRXInternetPhotosCollection> last = account->lastModifiedCollection())
            if (shared) shared->loadAssetsForCollection(last.get());
        return account->mediaCollections().empty();
    }
    if (update[KRXInternetPhotosMonitorLastCheckedDate].isDate())
        account->setLastCheckedDate(update[KRXInternetPhotosMonitorLastCheckedDate].dateValue());
    if (auto nsid = stringOf(update[KRXInternetPhotosMonitorAccountID])) account->setAccountID(nsid);
    if (auto name = stringOf(update[KRXInternetPhotosMonitorDisplayName])) account->setDisplayName(name);
    if (auto icon = stringOf(update[KRXInternetPhotosMonitorAccountIconPath])) {
        account->setAccountIconPath(icon);
        if (!imageIsCached(icon) && shared) shared->loadAccountIconForAccount(account);
    }

    std::vector<pf::Ref<KRXInternetPhotosCollection>> before = account->mediaCollections();
    // known holds the IDs from before the update, and both passes test against it. With A and B
    // present, a record for A marked gone and one for C marked new leave B and C: removals come
    // first, then new sets go at the end.
    std::set<std::string> known;
    for (const auto& collection : before)
        if (auto identifier = collection->collectionID()) known.insert(*identifier);
    std::vector<pf::Ref<KRXInternetPhotosCollection>> after = before;
    std::vector<pf::Value> remaining;
    for (const pf::Value& record : update[KRXInternetPhotosMonitortMediaCollections].arrayValue()) {
        std::string identifier = record["photosetID"].stringValue();
        if (record[KRXInternetPhotosMonitorUpdateType].intValue(-1) == KRXInternetPhotosMonitorUpdateTypeGone && known.count(identifier)) {
            after.erase(std::remove_if(after.begin(), after.end(), [&](const auto& c) { return c->collectionID() == identifier; }),
                        after.end());
            continue;
        }
        remaining.push_back(record);
    }
    for (const pf::Value& record : remaining) {
        std::string identifier = record["photosetID"].stringValue();
        if (record[KRXInternetPhotosMonitorUpdateType].intValue(-1) != KRXInternetPhotosMonitorUpdateTypeNew || identifier.empty() ||
            known.count(identifier))
            continue;
        after.push_back(pf::make<KRXFlickrCollection>(record));
    }
    // An account whose last collection went keeps its old list rather than showing nothing.
    if (!after.empty()) account->setMediaCollections(after);

    // Read back from the account, because the list just built may have been empty and the old one
    // kept.
    std::vector<pf::Ref<KRXInternetPhotosCollection>> collections = account->mediaCollections();
    std::optional<std::string> representative = stringOf(update[KRXInternetPhotosMonitorLastModifiedCollection]["photosetID"]);
    // If the update names no collection, the first in the list stands in. If the named one is not
    // listed, the loop matches nothing and the previous choice stays.
    if (!representative && !collections.empty()) representative = collections.front()->collectionID();
    for (const auto& collection : collections) {
        // The first test matters for collections without an ID, which would otherwise equal a
        // missing representative.
        if (!representative || collection->collectionID() != representative) continue;
        account->setLastModifiedCollection(collection);
        if (shared) shared->loadAssetsForCollection(collection.get());
        break;
    }
    return true;
}

bool KRXFlickrProvider::applyContacts(KRXInternetPhotosAccount* account, const pf::Value& update) {
    std::vector<pf::Ref<KRXInternetPhotosAccount>> contacts;
    for (const pf::Value& record : update[KRXInternetPhotosMonitorSubAccounts].arrayValue()) {
        pf::Ref<KRXInternetPhotosAccount> contact = KRXInternetPhotosAccount::account();
        contact->setAccountName(stringOf(record["username"]));
        contact->setAccountID(stringOf(record["nsid"]));
        contacts.push_back(contact);
    }
    // An empty answer keeps the contacts already set, yet the method still reports a change, so
    // listeners hear of that result too.
    if (!contacts.empty()) account->setSubAccounts(std::move(contacts));
    return true;
}

bool KRXFlickrProvider::applyIcon(KRXInternetPhotosAccount* account, const pf::Value& update) {
    auto image = update[KRXInternetPhotosMonitorImageAccountIcon].objectValueAs<KRXImage>();
    std::optional<std::string> path = account->accountIconPath();
    // The icon is filed under the name derived from the account's icon path, the same derivation
    // imageIsCached uses, so a later check looks under the same name. Without a path there is no
    // name and the image is dropped.
    std::optional<std::string> name =
        path ? GXImageManager::generalPurposeManager()->imageNameFromURL(pf::URL::URLWithString(*path)) : std::nullopt;
    if (!image || !name) return false;
    GXImageManager::generalPurposeManager()->receivedRemoteImageForID(image, *name);
    return true;
}

bool KRXFlickrProvider::applyPhotos(KRXInternetPhotosCollection* collection, const pf::Value& update) {
    auto* flickr = dynamic_cast<KRXFlickrCollection*>(collection);
    KRXFlickrMonitor* shared = monitor();
    std::vector<pf::IRef<GXMediaAsset>> before = collection->mediaAssets();
    auto photoOf = [](const pf::IRef<GXMediaAsset>& asset) { return dynamic_cast<KRXFlickrAsset*>(asset.get()); };
    // With nothing new, only a missing thumbnail of the key photo is requested again. The result
    // is true just for a collection without photos, so that its emptiness is reported.
    if (!update.isDictionary() || update.dictionaryValue().empty()) {
        for (const auto& asset : before) {
            KRXFlickrAsset* photo = photoOf(asset);
            if (photo && flickr && photo->flickrIdentifier() == flickr->keyImageFlickrIdentifier() && !photo->thumbnailArt() && shared)
                shared->loadThumbnailImageForAsset(photo);
        }
        return before.empty();
    }
    if (update[KRXInternetPhotosMonitorLastCheckedDate].isDate())
        collection->setLastCheckedDate(update[KRXInternetPhotosMonitorLastCheckedDate].dateValue());
    std::set<std::string> known;
    for (const auto& asset : before)
        if (KRXFlickrAsset* photo = photoOf(asset))
            if (auto identifier = photo->flickrIdentifier()) known.insert(*identifier);
    std::vector<pf::IRef<GXMediaAsset>> after = before;
    bool changed = false;
    for (const pf::Value& record : update[KRXInternetPhotosMonitorMediaAssets].arrayValue()) {
        std::string identifier = record["id"].stringValue();
        if (record[KRXInternetPhotosMonitorUpdateType].intValue(-1) == KRXInternetPhotosMonitorUpdateTypeGone) {
            size_t count = after.size();
            after.erase(std::remove_if(after.begin(), after.end(),
                                       [&](const auto& asset) { return photoOf(asset) && photoOf(asset)->flickrIdentifier() == identifier; }),
                        after.end());
            changed = changed || after.size() != count;
        } else if (record[KRXInternetPhotosMonitorUpdateType].intValue(-1) == KRXInternetPhotosMonitorUpdateTypeNew &&
                   !identifier.empty() && !known.count(identifier)) {
            after.push_back(pf::IRef<GXMediaAsset>(KRXFlickrAsset::assetWithAssetInfo(record)));
            // Added at once, so a photo listed twice in one update enters once: p1 and p2, with p1
            // gone and p3 new twice, become p2 and p3.
            known.insert(identifier);
            changed = true;
        }
    }
    // Unlike the collections of an account, a list that became empty is stored as such; no key
    // photo is chosen then.
    if (changed) collection->setMediaAssets(after);
    if (after.empty()) return true;
    // The current key photo stays while it is still in the list. Otherwise the first asset takes
    // over, and if that is not a KRXFlickrAsset the key is left alone.
    KRXFlickrAsset* key = nullptr;
    for (const auto& asset : after)
        if (KRXFlickrAsset* photo = photoOf(asset); photo && flickr && photo->flickrIdentifier() == flickr->keyImageFlickrIdentifier()) {
            key = photo;
            break;
        }
    if (!key) key = photoOf(after.front());
    if (!key) return true;
    if (flickr) flickr->setKeyImageFlickrIdentifier(key->flickrIdentifier());
    collection->setKeyAssetID(key->assetID());
    if (!key->thumbnailArt() && shared) shared->loadThumbnailImageForAsset(key);
    return true;
}

bool KRXFlickrProvider::applyImage(pf::Object* object, const pf::Value& update) {
    // The caller has already tested that the object is a KRXFlickrAsset; the lines below rely on
    // it.
    auto* photo = dynamic_cast<KRXFlickrAsset*>(object);
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    const struct {
        const char* key;
        std::string name;
        bool reported;
    } sizes[] = {{KRXInternetPhotosMonitorImageSizeThumb, photo->thumbnailArtID(), true},
                 {KRXInternetPhotosMonitorImageSizeCoverArt, photo->coverArtID(), false},
                 {KRXInternetPhotosMonitorImageSizeFull, photo->fullSizeArtID(), false}};
    bool changed = false;
    for (const auto& size : sizes) {
        auto image = update[size.key].objectValueAs<KRXImage>();
        // A size already held is skipped, so a repeated delivery stores nothing and causes no
        // notice. A full size image alone is stored but gives false; together with a new thumbnail
        // the result is true.
        if (!image || size.name.empty() || images->imageNamed(size.name)) continue;
        images->receivedRemoteImageForID(image, size.name);
        // Views of the larger sizes hear of the image from the image manager itself.
        changed = changed || size.reported;
    }
    return changed;
}

// Notices.

void KRXFlickrProvider::processChangeForObject(pf::Object*) {
    // The spacing of notices is counted on the monotonic clock: a step of the wall date neither
    // holds them back nor lets a burst through.
    double now = pf::Clock::currentUptime();
    {
        std::lock_guard lock(_lock);
        // With an interval T and a notice at 0, a change at 0.2T schedules one post for about
        // 1.2T, and a change at 0.5T finds it pending and adds nothing. The first change has no
        // earlier notice to wait for and posts at once.
        if (_lastNotification && now - *_lastNotification < kNotificationInterval) {
            if (_updatePending) return;
            _updatePending = true;
            pf::Weak<KRXFlickrProvider> weakThis(this);
            // The delay runs on the main run loop, so it does not depend on the calling thread
            // having a loop of its own. The weak reference lets the provider go away during the
            // wait, and the post is then dropped.
            pf::RunLoop::performOnMainThread([weakThis] {
                pf::RunLoop::main()->performAfterDelay(kNotificationInterval, [weakThis] {
                    if (pf::Ref<KRXFlickrProvider> provider = weakThis.strongRef()) provider->postDataSetChanged();
                });
            });
            return;
        }
    }
    postDataSetChanged();
}

void KRXFlickrProvider::postDataSetChanged() {
    {
        std::lock_guard lock(_lock);
        // Time and flag are set before the post, so a change made while listeners react counts as
        // a later one and gets its own notice. The lock is free by then, which lets listeners call
        // rows().
        _lastNotification = pf::Clock::currentUptime();
        _updatePending = false;
    }
    auto notification = pf::make<pf::Notification>(GXProviderDataSetChangedNotification, pf::Ref<pf::Object>(this));
    if (KRXFlickrMonitor* shared = monitor()) shared->postUpdateNotificationOnMainThread(notification);
    else pf::NotificationCenter::defaultCenter()->postNotification(notification);
}

// Saved users.

void KRXFlickrProvider::newAccount(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    pf::Ref<KRXInternetPhotosAccount> account = info[KRXInternetPhotosMonitorNewAccountKey].objectValueAs<KRXInternetPhotosAccount>();
    // The notification may carry the account object itself, which then becomes the row, so later
    // changes to it show there; otherwise one is built from name and ID.
    if (!account) {
        std::optional<std::string> name = stringOf(info[KRXInternetPhotosMonitorAccountName]);
        if (!name) return;
        account = KRXInternetPhotosAccount::account();
        account->setAccountName(name);
        account->setAccountID(stringOf(info[KRXInternetPhotosMonitorAccountID]));
    }
    std::optional<std::string> name = account->accountName();
    if (!name || name->empty()) return;
    pf::Ref<GXAccountManager> manager = GXAccountManager::sharedInstance();
    // A name already stored ends the method, so a repeated notification gives neither a second
    // saved account nor a second row.
    if (manager->accountWithNameOfType(*name, GXAccountType::flickr().get())) return;
    pf::Ref<GXAccount> stored = manager->accountWithNameOfTypeCreate(*name, GXAccountType::flickr().get(), true);
    if (!stored) return;
    if (auto nsid = account->accountID()) stored->setMetadataValueForKey(*nsid, "nsid");
    manager->manageAccount(stored.get());
    reportAccountCount();
    {
        // Adding and sorting share one lock, so rows() never returns a list out of order.
        std::lock_guard lock(_lock);
        _persistentAccounts.push_back(account);
        sortByName(_persistentAccounts);
    }
    postDataSetChanged();
}

void KRXFlickrProvider::accountRemoved(pf::Notification* notification) {
    std::string name = notification->userInfo()[KRXInternetPhotosMonitorAccountName].stringValue();
    {
        std::lock_guard lock(_lock);
        auto found = std::find_if(_persistentAccounts.begin(), _persistentAccounts.end(),
                                  [&](const auto& account) { return account->accountName() == name; });
        // A name that is not among the rows ends here, and the account manager is not touched. The
        // comparison is exact, though the sorting ignores case.
        if (found == _persistentAccounts.end()) return;
        _persistentAccounts.erase(found);
    }
    pf::Ref<GXAccountManager> manager = GXAccountManager::sharedInstance();
    if (pf::Ref<GXAccount> stored = manager->accountWithNameOfType(name, GXAccountType::flickr().get())) manager->removeAccount(stored.get());
    reportAccountCount();
    postDataSetChanged();
}
