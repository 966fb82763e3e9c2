/*
 * Fetches a photo-sharing user's collections, photos, contacts and images and reports what
 * changed. A load call queues a task under an identifier; the task waits for the service's reply,
 * compares it with what the account or collection already holds, and gives the update delegate the
 * difference as new and gone records. Name checks, searches and saved terms are reported by
 * notifications instead. A cancel call builds the same identifier again, so load and cancel must
 * agree on the object and the kind. The account and collection loads skip the service when their
 * last check is recent.
 */
#include "photos/KRXFlickrMonitor.h"

#include "media/images/GXImageManager.h"
#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrAssetLoader.h"
#include "photos/KRXFlickrParserDelegate.h"
#include "photos/KRXFlickrURLFactory.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXURLImageLoader.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

pf::Ref<KRXFlickrMonitor>& installedSingleton() {
    static pf::Ref<KRXFlickrMonitor>& singleton = pf::neverDestroyed<KRXFlickrMonitor>();
    return singleton;
}

std::mutex& singletonLock() {
    // Allocated and never freed, so the lock can still be taken while other statics are destroyed
    // at exit.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// The last check is stored with the account and outlives a restart, so it stays a wall date; one
// the clock has since been set back behind does not read as recent.
bool recentlyChecked(const std::optional<pf::Date>& lastChecked) {
    // Checked at 10:00 and asked at 10:04 gives 240 seconds, which is recent. If the clock was set
    // back to 09:02 the difference is -3480, and its absolute value of 3480 is over 300, so the
    // service is asked again. Without a date the answer is false.
    return lastChecked &&
           std::abs(pf::Date::now().timeIntervalSinceDate(*lastChecked)) <= KRXFlickrMonitor::kRecentlyCheckedInterval;
}

// The record for a collection that no longer exists. Collections are named by "photosetID" here,
// while the records for single photos use "id".
pf::Value gone(const std::string& identifier) {
    return pf::Value::dictionary({{"photosetID", identifier}, {KRXInternetPhotosMonitorUpdateType, KRXInternetPhotosMonitorUpdateTypeGone}});
}

}  // namespace

KRXFlickrMonitor::KRXFlickrMonitor()
    : _backgroundTask(pf::make<KRXBackgroundTask>(0, kRefreshInterval, kRefreshInterval, false)),
      _urlFactory(pf::make<KRXFlickrURLFactory>()) {
    // The folder is the path up to its last slash. It is made here so that it is in place before
    // the first search term is saved.
    std::string path = savedSearchesPath();
    (void)pf::createDirectory(path.substr(0, path.rfind('/')), true);
    // The block looks up the shared instance on each run instead of capturing this, so it does not
    // keep the monitor alive or rely on this one. With no instance installed a run does nothing
    // and still returns true.
    _backgroundTask->setPerformBlock([](KRXBackgroundTask*) {
        if (KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance()) monitor->performDataMonitoring();
        return true;
    });
}

KRXFlickrMonitor::~KRXFlickrMonitor() = default;

// Returns a counted reference taken under the lock, so the monitor stays alive for the caller even
// if another one is installed meanwhile. The plain pointer from sharedInstance gives no such hold.
pf::Ref<KRXFlickrMonitor> KRXFlickrMonitor::singleton() {
    std::lock_guard lock(singletonLock());
    return installedSingleton();
}

void KRXFlickrMonitor::setSingleton(pf::Ref<KRXFlickrMonitor> monitor) {
    std::lock_guard lock(singletonLock());
    // The plain pointer is published before the reference is moved away on the next line, and
    // before the previous monitor's reference is replaced, so the shared slot already names the
    // new monitor when the old one may go.
    setShared(monitor.get());
    installedSingleton() = std::move(monitor);
}

pf::Ref<GXAsyncTaskContext> KRXFlickrMonitor::taskContext() const {
    // A function static, so one context is made on the first call and shared by all monitors; the
    // limit on parallel tasks therefore holds across instances.
    static pf::Ref<GXAsyncTaskContext>& context =
        pf::neverDestroyed(pf::make<GXAsyncTaskContext>(2, "KRXFlickrMonitorTaskContext"));
    return context;
}

pf::Ref<KRXBackgroundTask> KRXFlickrMonitor::backgroundTask() const { return _backgroundTask; }

// Joins the object's address and the kind, as in "0x7f10-AccountMedia". The same object and kind
// give the same text, which is how a cancel finds its load. An address could be reused once its
// object is gone, but the queued load blocks hold a reference to their object, so that cannot
// happen while they wait.
std::string KRXFlickrMonitor::identifierForObject(const pf::Object* object, const char* kind) {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
    return std::string(address) + "-" + kind;
}

void KRXFlickrMonitor::postOnMainThread(const char* name, pf::Value userInfo) {
    postUpdateNotificationOnMainThread(pf::make<pf::Notification>(name, pf::Ref<pf::Object>(this), std::move(userInfo)));
}

// Accounts.

void KRXFlickrMonitor::loadAccountWithName(const std::string& name) {
    // An empty name is dropped silently: no task is queued and no notification follows.
    if (name.empty()) return;
    // There is no account object yet, so the task is named by the user name. The name also travels
    // as the task's object, which the block reads back.
    queueTaskWithIdentifierSelectorObject(name + "-LoadAccount", "loadAccountWithName:", [this](const pf::Value& object) {
        verifyAccount(object.stringValue());
        return GXAsyncTask::voidReturnValue();
    }, name);
}

// Runs inside the task. The new-account notification is posted only when the service knows the
// name, and comes first; the loaded notification follows in either case, so a listener can use it
// as the end of the check.
void KRXFlickrMonitor::verifyAccount(const std::string& name) {
    pf::Ref<KRXFlickrParserDelegate> reply = KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForFindingPersonWithUserName(name));
    if (reply && reply->userNSID())
        postOnMainThread(KRXInternetPhotosMonitorNewAccount,
                         pf::Value::dictionary({{KRXInternetPhotosMonitorAccountName, name},
                                                {KRXInternetPhotosMonitorAccountID, *reply->userNSID()}}));
    // The name the result is for travels in the user info beside the service's error.
    pf::Value info = reply && reply->errInfo().isDictionary() ? reply->errInfo() : pf::Value::dictionary();
    info.setObjectForKey(name, KRXInternetPhotosMonitorAccountName);
    postOnMainThread(KRXInternetPhotosMonitorAccountLoaded, std::move(info));
}

// Posts the same notification as verifyAccount but with the account object itself under another
// key, so listeners must be ready for both forms.
void KRXFlickrMonitor::addAccount(KRXInternetPhotosAccount* account) {
    if (!account) return;
    postOnMainThread(KRXInternetPhotosMonitorNewAccount,
                     pf::Value::dictionary({{KRXInternetPhotosMonitorNewAccountKey, pf::Ref<pf::Object>(account)}}));
}

// Needs no service call and no task: it only announces the name, and nothing is stored here that
// would have to be removed.
void KRXFlickrMonitor::removeAccountWithName(const std::string& name) {
    postUpdateNotification(pf::make<pf::Notification>(KRXInternetPhotosMonitorAccountRemoved, pf::Ref<pf::Object>(this),
                                                      pf::Value::dictionary({{KRXInternetPhotosMonitorAccountName, name}})));
}

void KRXFlickrMonitor::loadMediaForAccount(KRXInternetPhotosAccount* account) {
    if (!account) return;
    // The block keeps its own reference, since the caller may let go of the account before the
    // task has run.
    pf::Ref<KRXInternetPhotosAccount> held(account);
    queueTaskWithIdentifierSelectorObject(identifierForObject(account, "AccountMedia"), "loadMediaForAccount:",
                                          [this, held](const pf::Value&) {
                                              loadAccountCollections(held);
                                              return GXAsyncTask::voidReturnValue();
                                          },
                                          {});
}

// Compares the account with the service and reports the difference. Each way out calls the update
// delegate exactly once, also when nothing was learned, so whoever waits for the load hears that
// it ended.
void KRXFlickrMonitor::loadAccountCollections(const pf::Ref<KRXInternetPhotosAccount>& account) {
    if (recentlyChecked(account->lastCheckedDate())) {
        invokeUpdateDelegateForObjectUpdateData(account.get(), {});
        return;
    }
    pf::Value update = pf::Value::dictionary();
    // The requests below need the service's identifier, not the user name. An account without one
    // is looked up by name first; if that fails too, nothing else can be asked and the empty
    // update is sent.
    std::optional<std::string> nsid = account->accountID();
    if (!nsid) {
        pf::Ref<KRXFlickrParserDelegate> person =
            KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForFindingPersonWithUserName(account->accountName().value_or("")));
        if (person) nsid = person->userNSID();
        if (!nsid) {
            invokeUpdateDelegateForObjectUpdateData(account.get(), update);
            return;
        }
    }
    update.setObjectForKey(*nsid, KRXInternetPhotosMonitorAccountID);

    pf::Ref<KRXFlickrParserDelegate> info = KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForInfoAboutUserWithAccountID(*nsid));
    // The name goes into the update only if it differs from the account's own, so an unchanged
    // profile causes no change. The icon path below follows the same rule.
    if (info && info->userRealName() && info->userRealName() != account->displayName())
        update.setObjectForKey(*info->userRealName(), KRXInternetPhotosMonitorDisplayName);
    if (info && info->userIconServer() && info->userIconFarm()) {
        std::optional<std::string> icon =
            KRXFlickrURLFactory::accountIconPathWithIconFarmIconServerAccountID(*info->userIconFarm(), *info->userIconServer(), *nsid);
        if (icon && icon != account->accountIconPath()) update.setObjectForKey(*icon, KRXInternetPhotosMonitorAccountIconPath);
    }

    // A call that fails leaves the collections as they were: only a reply says what is gone.
    bool everyCallAnswered = true;
    pf::Value records = pf::Value::array();
    // Starts with the collections the account holds. Those the replies confirm are taken out, and
    // what is left at the end is gone. For example, with sets A and B held and a reply of A and C,
    // A is taken out, C becomes a new record and B a gone one.
    std::map<std::string, pf::Ref<KRXInternetPhotosCollection>> known;
    for (const auto& collection : account->mediaCollections())
        if (auto identifier = collection->collectionID()) known[*identifier] = collection;

    // These two collections are not sets on the service but are made up from a user's public
    // photos and favorites. A limit of 1 is enough, because all that matters is whether there is a
    // photo and which one can stand for the collection.
    struct Pseudo {
        const char* identifier;
        pf::URL url;
        const char* title;
        bool goneCarriesOwner;
    } pseudos[] = {
        {KRXFlickrPublicPhotosCollectionID, _urlFactory->URLForPublicPhotosWithAccountIDLimit(*nsid, 1), "FlickrMostRecent", true},
        {KRXFlickrFavoritesCollectionID, _urlFactory->URLForFavoritesWithAccountIDLimit(*nsid, 1), "FlickrFavorites", false},
    };
    for (const Pseudo& pseudo : pseudos) {
        pf::Ref<KRXFlickrParserDelegate> reply = KRXFlickrAssetLoader::loadFlickrURL(pseudo.url);
        if (!reply || reply->errInfo().isDictionary()) {
            everyCallAnswered = false;
            // Without an answer its state is unknown, so it leaves the comparison, and the flag
            // holds back both the leftover gone records and the checked date.
            known.erase(pseudo.identifier);
            continue;
        }
        bool hasPhoto = !reply->photoInfos().empty();
        auto found = known.find(pseudo.identifier);
        if (found != known.end()) {
            // Taken out before the test for photos, so that an emptied collection is reported as
            // gone once here and not again by the leftover loop below. A held collection that
            // still has a photo needs no record; one neither held nor filled gets none either.
            known.erase(found);
            if (hasPhoto) continue;
            pf::Value record = gone(pseudo.identifier);
            if (pseudo.goneCarriesOwner) record.setObjectForKey(*nsid, "nsid");
            records.append(std::move(record));
        } else if (hasPhoto) {
            records.append(pf::Value::dictionary({{KRXInternetPhotosMonitorUpdateType, KRXInternetPhotosMonitorUpdateTypeNew},
                                                     {"photosetID", pseudo.identifier},
                                                     {"primaryPhotoInfo", reply->photoInfos().front()},
                                                     {"nsid", *nsid},
                                                     {"title", localizedStoreString(pseudo.title)}}));
        }
    }

    pf::Ref<KRXFlickrParserDelegate> sets = KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForPhotosetsWithAccountID(*nsid));
    // An error reply clears the flag, but the sets it may still carry are read below; new ones are
    // reported even when nothing can be declared gone.
    if (!sets || sets->errInfo().isDictionary()) everyCallAnswered = false;
    if (sets) {
        for (pf::Value set : sets->photosetInfos()) {
            // A set without a text identifier could not be matched on a later load, so it is
            // skipped.
            if (!set["photosetID"].isString()) continue;
            auto found = known.find(set["photosetID"].stringValue());
            if (found != known.end()) {
                known.erase(found);
                continue;
            }
            set.setObjectForKey(KRXInternetPhotosMonitorUpdateTypeNew, KRXInternetPhotosMonitorUpdateType);
            set.setObjectForKey(*nsid, "nsid");
            records.append(std::move(set));
        }
    }
    // Takes the first record found so far. This stands before the leftovers are appended, so a set
    // that merely vanished from the reply is not named here.
    if (!records.arrayValue().empty()) update.setObjectForKey(records.arrayValue().front(), KRXInternetPhotosMonitorLastModifiedCollection);
    if (everyCallAnswered)
        for (const auto& [identifier, collection] : known) records.append(gone(identifier));
    // The key is left out when nothing changed, so its presence means there is at least one
    // record.
    if (!records.arrayValue().empty()) update.setObjectForKey(records, KRXInternetPhotosMonitortMediaCollections);
    // Only a complete answer counts as checked, so that a failed one is asked again.
    if (everyCallAnswered) update.setObjectForKey(pf::Value(pf::Date::now()), KRXInternetPhotosMonitorLastCheckedDate);
    invokeUpdateDelegateForObjectUpdateData(account.get(), update);
}

// Cancels downward: the account's own load, then each collection's load, which in turn cancels the
// thumbnails of its photos.
void KRXFlickrMonitor::cancelLoadMediaForAccount(KRXInternetPhotosAccount* account) {
    if (!account) return;
    cancelTaskWithIdentifier(identifierForObject(account, "AccountMedia"));
    for (const auto& collection : account->mediaCollections()) cancelLoadAssetsForCollection(collection.get());
}

void KRXFlickrMonitor::loadSubAccountsForAccount(KRXInternetPhotosAccount* account) {
    if (!account) return;
    pf::Ref<KRXInternetPhotosAccount> held(account);
    queueTaskWithIdentifierSelectorObject(identifierForObject(account, "AccountSubAccounts"), "loadSubAccountsForAccount:",
                                          [this, held](const pf::Value&) {
                                              loadContacts(held);
                                              return GXAsyncTask::voidReturnValue();
                                          },
                                          {});
}

// Contacts are fetched only while the account has none. Otherwise, or when the call fails, the
// list sent is empty, so an empty list means nothing to add and not that the contacts are gone.
void KRXFlickrMonitor::loadContacts(const pf::Ref<KRXInternetPhotosAccount>& account) {
    pf::Value contacts = pf::Value::array();
    if (account->subAccounts().empty()) {
        pf::Ref<KRXFlickrParserDelegate> reply =
            KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForContactsWithAccountID(account->accountID().value_or("")));
        if (reply)
            for (const pf::Value& contact : reply->contactInfos()) contacts.append(contact);
    }
    invokeUpdateDelegateForObjectUpdateData(account.get(), pf::Value::dictionary({{KRXInternetPhotosMonitorSubAccounts, contacts}}));
}

void KRXFlickrMonitor::cancelLoadSubAccountsForAccount(KRXInternetPhotosAccount* account) {
    cancelTaskWithIdentifier(identifierForObject(account, "AccountSubAccounts"));
}

void KRXFlickrMonitor::loadAccountIconForAccount(KRXInternetPhotosAccount* account) {
    if (!account) return;
    pf::Ref<KRXInternetPhotosAccount> held(account);
    queueTaskWithIdentifierSelectorObject(identifierForObject(account, "AccountIcon"), "loadAccountIconForAccount:",
                                          [this, held](const pf::Value&) {
                                              loadIcon(held);
                                              return GXAsyncTask::voidReturnValue();
                                          },
                                          {});
}

// Unlike the collection loads, this calls the delegate only when an image was fetched. A missing
// path, a cached icon or a failed download ends without a word.
void KRXFlickrMonitor::loadIcon(const pf::Ref<KRXInternetPhotosAccount>& account) {
    std::optional<std::string> path = account->accountIconPath();
    // The path comes from the account, so it is checked to be one of the service's image addresses
    // before anything is requested.
    if (!path || !KRXFlickrURLFactory::isServiceImageURL(*path)) return;
    pf::URL url = pf::URL::URLWithString(*path);
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    std::optional<std::string> name = images->imageNameFromURL(url);
    if (name && images->imageNamed(*name)) return;
    if (pf::Ref<KRXImage> image = KRXURLImageLoader::imageForRequestSynchronously(KRXFlickrURLFactory::imageRequestForURL(url)))
        invokeUpdateDelegateForObjectUpdateData(account.get(),
                                                pf::Value::dictionary({{KRXInternetPhotosMonitorImageAccountIcon, pf::Ref<pf::Object>(image)}}));
}

void KRXFlickrMonitor::cancelLoadAccountIconForAccount(KRXInternetPhotosAccount* account) {
    cancelTaskWithIdentifier(identifierForObject(account, "AccountIcon"));
}

// Collections and photos.

bool KRXFlickrMonitor::loadAssetsForCollection(pf::Object* object) {
    auto* collection = dynamic_cast<KRXInternetPhotosCollection*>(object);
    if (!collection) return false;
    pf::Ref<KRXInternetPhotosCollection> held(collection);
    queueTaskWithIdentifierSelectorObject(identifierForObject(collection, "CollectionAssets"), "loadAssetsForCollection:",
                                          [this, held](const pf::Value&) {
                                              loadCollectionPhotos(held);
                                              return GXAsyncTask::voidReturnValue();
                                          },
                                          {});
    // True says that a load was queued, not that it has finished or succeeded.
    return true;
}

// The photo counterpart of loadAccountCollections: here too each way out calls the delegate once,
// and a recent check sends an empty update without asking the service.
void KRXFlickrMonitor::loadCollectionPhotos(const pf::Ref<KRXInternetPhotosCollection>& collection) {
    if (recentlyChecked(collection->lastCheckedDate())) {
        invokeUpdateDelegateForObjectUpdateData(collection.get(), {});
        return;
    }
    std::string identifier = collection->collectionID().value_or("");
    std::string owner = collection->parentAccountID().value_or("");
    // Public photos and favorites are asked for by owner, a search collection by its name, which
    // serves as the search term, and anything else by its own identifier as a set.
    pf::URL url = identifier == KRXFlickrPublicPhotosCollectionID ? _urlFactory->URLForPublicPhotosWithAccountIDLimit(owner, 500)
                  : identifier == KRXFlickrFavoritesCollectionID  ? _urlFactory->URLForFavoritesWithAccountIDLimit(owner, 500)
                  : identifier == KRXFlickrSearchResultsCollectionID
                      ? _urlFactory->URLForFindingPhotosWithSearchTerm(collection->collectionName().value_or(""))
                      : _urlFactory->URLForPhotosInCollectionWithIdentifier(identifier);
    pf::Ref<KRXFlickrParserDelegate> reply = KRXFlickrAssetLoader::loadFlickrURL(url);
    // No answer says nothing about which photos are gone: the collection stays as it is.
    if (!reply || reply->errInfo().isDictionary()) {
        invokeUpdateDelegateForObjectUpdateData(collection.get(), pf::Value::dictionary());
        return;
    }
    // Used as a set of photo identifiers; the bool has no meaning. Assets that are not of this
    // service's type or lack an identifier stay out, so they are never reported as gone.
    std::map<std::string, bool> known;
    for (const auto& asset : collection->mediaAssets())
        if (auto* photo = dynamic_cast<KRXFlickrAsset*>(asset.get()))
            if (auto photoID = photo->flickrIdentifier()) known[*photoID] = true;
    pf::Value records = pf::Value::array();
    for (pf::Value photo : reply->photoInfos()) {
        if (!photo["id"].isString()) continue;
        // The erase returns 1 for a photo already held, which is then skipped. With 1 and 2 held
        // and a reply of 2 and 3, photo 2 is dropped, 3 becomes a new record, and 1 is left for
        // the gone loop below.
        if (known.erase(photo["id"].stringValue())) continue;
        photo.setObjectForKey(KRXInternetPhotosMonitorUpdateTypeNew, KRXInternetPhotosMonitorUpdateType);
        records.append(std::move(photo));
    }
    for (const auto& [photoID, unused] : known)
        records.append(pf::Value::dictionary({{"id", photoID}, {KRXInternetPhotosMonitorUpdateType, KRXInternetPhotosMonitorUpdateTypeGone}}));
    // Only an answered call gets this far, so the date can be set without a flag. It is sent even
    // without changes, to hold off the next request.
    pf::Value update = pf::Value::dictionary({{KRXInternetPhotosMonitorLastCheckedDate, pf::Value(pf::Date::now())}});
    if (!records.arrayValue().empty()) update.setObjectForKey(records, KRXInternetPhotosMonitorMediaAssets);
    invokeUpdateDelegateForObjectUpdateData(collection.get(), update);
}

void KRXFlickrMonitor::cancelLoadAssetsForCollection(pf::Object* object) {
    auto* collection = dynamic_cast<KRXInternetPhotosCollection*>(object);
    if (!collection) return;
    cancelTaskWithIdentifier(identifierForObject(collection, "CollectionAssets"));
    // Only thumbnails are cancelled with the collection; cover art and full-size loads have their
    // own cancel calls.
    for (const auto& asset : collection->mediaAssets()) cancelLoadThumbnailImageForAsset(dynamic_cast<pf::Object*>(asset.get()));
}

namespace {

// Built from the asset's identifier and not its address, as in "123-AssetCoverArtImage", so two
// objects for the same photo share one task name. Other objects and photos without an identifier
// give an empty text, which loadImage never queues.
std::string imageTaskIdentifier(pf::Object* object, const char* kind) {
    auto* photo = dynamic_cast<KRXFlickrAsset*>(object);
    if (!photo) return {};
    std::optional<std::string> assetID = photo->assetID();
    return assetID ? *assetID + "-" + kind : std::string();
}

}  // namespace

// The three loads differ only in the size key, which selects the address and cache name and is
// also the key the image is delivered under.
void KRXFlickrMonitor::loadThumbnailImageForAsset(pf::Object* asset) { loadImage(pf::Ref<pf::Object>(asset), KRXInternetPhotosMonitorImageSizeThumb); }
void KRXFlickrMonitor::loadCoverArtImageForAsset(pf::Object* asset) { loadImage(pf::Ref<pf::Object>(asset), KRXInternetPhotosMonitorImageSizeCoverArt); }
void KRXFlickrMonitor::loadFullSizeImageForAsset(pf::Object* asset) { loadImage(pf::Ref<pf::Object>(asset), KRXInternetPhotosMonitorImageSizeFull); }

void KRXFlickrMonitor::cancelLoadThumbnailImageForAsset(pf::Object* asset) {
    cancelTaskWithIdentifier(imageTaskIdentifier(asset, "AssetThumbnailImage"));
}
void KRXFlickrMonitor::cancelLoadCoverArtImageForAsset(pf::Object* asset) {
    cancelTaskWithIdentifier(imageTaskIdentifier(asset, "AssetCoverArtImage"));
}
void KRXFlickrMonitor::cancelLoadFullSizeImageForAsset(pf::Object* asset) {
    cancelTaskWithIdentifier(imageTaskIdentifier(asset, "AssetFullSizeImage"));
}

void KRXFlickrMonitor::loadImage(const pf::Ref<pf::Object>& asset, const char* sizeKey) {
    // The key is compared by address, not by text, so callers must pass the constants themselves.
    // Any other pointer is treated as full size.
    const char* kind = sizeKey == KRXInternetPhotosMonitorImageSizeThumb      ? "AssetThumbnailImage"
                       : sizeKey == KRXInternetPhotosMonitorImageSizeCoverArt ? "AssetCoverArtImage"
                                                                               : "AssetFullSizeImage";
    std::string identifier = imageTaskIdentifier(asset.get(), kind);
    if (identifier.empty()) return;
    pf::Ref<KRXFlickrAsset> photo = pf::dynamicCast<KRXFlickrAsset>(asset);
    queueTaskWithIdentifierSelectorObject(identifier, "loadImageForAsset:", [this, photo, sizeKey](const pf::Value&) {
        std::optional<std::string> url;
        std::string cacheName;
        if (sizeKey == KRXInternetPhotosMonitorImageSizeThumb) {
            url = photo->thumbURL();
            cacheName = photo->thumbnailArtID();
        } else if (sizeKey == KRXInternetPhotosMonitorImageSizeCoverArt) {
            url = photo->coverArtURL();
            cacheName = photo->coverArtID();
        } else {
            // The photo does not carry its large address, so the service is asked for its sizes
            // first. If that gives no path, the cover art address is used instead, and the result
            // is still stored under the full-size key.
            cacheName = photo->fullSizeArtID();
            if (auto photoID = photo->flickrIdentifier())
                if (auto sizes = KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForInfoAboutSizesOfPhotoWithIdentifier(*photoID)))
                    url = sizes->largeImagePath();
            if (!url) url = photo->coverArtURL();
        }
        // An image already in the manager ends the task without calling the delegate, so callers
        // should look there before they wait for an update.
        if (GXImageManager::generalPurposeManager()->imageNamed(cacheName)) return GXAsyncTask::voidReturnValue();
        if (!url || !KRXFlickrURLFactory::isServiceImageURL(*url)) return GXAsyncTask::voidReturnValue();
        if (pf::Ref<KRXImage> image = KRXURLImageLoader::imageForRequestSynchronously(
                KRXFlickrURLFactory::imageRequestForURL(pf::URL::URLWithString(*url))))
            invokeUpdateDelegateForObjectUpdateData(photo.get(), pf::Value::dictionary({{sizeKey, pf::Ref<pf::Object>(image)}}));
        return GXAsyncTask::voidReturnValue();
    }, {});
}

// Searches.

void KRXFlickrMonitor::searchWithSearchTerm(const std::optional<std::string>& term) {
    if (!term || term->empty()) {
        // A missing or empty term still completes, with no user info, so a screen waiting for the
        // end of a search is not left hanging.
        postOnMainThread(KRXInternetPhotosMonitorSearchComplete, {});
        return;
    }
    // Named apart from every other task, whatever the user types.
    queueTaskWithIdentifierSelectorObject("Search-" + *term, "searchWithSearchTerm:", [this](const pf::Value& object) {
        search(object.stringValue());
        return GXAsyncTask::voidReturnValue();
    }, *term);
}

// Posts completion in every case. The results key is set only when photos were found, so a failed
// call and an empty result look the same to the listener, who can match the answer to the request
// by the term.
void KRXFlickrMonitor::search(const std::string& term) {
    pf::Ref<KRXFlickrParserDelegate> reply = KRXFlickrAssetLoader::loadFlickrURL(_urlFactory->URLForFindingPhotosWithSearchTerm(term));
    pf::Value info = pf::Value::dictionary({{KRXInternetPhotosMonitorSearchTerm, term}});
    if (reply && !reply->photoInfos().empty()) {
        pf::Value results = pf::Value::array();
        for (const pf::Value& photo : reply->photoInfos()) results.append(photo);
        info.setObjectForKey(results, KRXInternetPhotosMonitorSearchResults);
    }
    postOnMainThread(KRXInternetPhotosMonitorSearchComplete, std::move(info));
}

std::string KRXFlickrMonitor::savedSearchesPath() {
    return ourApplicationSupportPath() + "/Flickr Saved Searches/Flickr Saved Searches.plist";
}

std::vector<std::string> KRXFlickrMonitor::savedSearchTerms() const {
    std::vector<std::string> terms;
    // Entries that are not text are skipped, and would be lost at the next save, because the whole
    // list is written back.
    for (const pf::Value& term : pf::propertyListWithContentsOfFile(savedSearchesPath()).arrayValue())
        if (term.isString()) terms.push_back(term.stringValue());
    return terms;
}

bool KRXFlickrMonitor::writeSavedSearchTerms(const std::vector<std::string>& terms) const {
    pf::Value list = pf::Value::array();
    for (const std::string& term : terms) list.append(term);
    return pf::writePropertyListToFile(list, savedSearchesPath(), pf::PropertyListFormat::XML);
}

void KRXFlickrMonitor::saveSearchTerm(const std::optional<std::string>& term) {
    if (!term) return;
    std::vector<std::string> terms = savedSearchTerms();
    // Goes to the end without a look for an equal term, so the file keeps the order of saving and
    // may hold a term twice.
    terms.push_back(*term);
    (void)writeSavedSearchTerms(terms);
    postOnMainThread(KRXInternetPhotosMonitorNewSavedSearch, pf::Value::dictionary({{KRXInternetPhotosMonitorSearchTerm, *term}}));
}

void KRXFlickrMonitor::removeSavedSearchTerm(const std::optional<std::string>& term) {
    if (!term) return;
    std::vector<std::string> terms = savedSearchTerms();
    // Only the first match is removed: taking "a" from a, b, a leaves b, a. A term that is not in
    // the list changes nothing and posts nothing.
    auto found = std::find(terms.begin(), terms.end(), *term);
    if (found == terms.end()) return;
    terms.erase(found);
    (void)writeSavedSearchTerms(terms);
    postOnMainThread(KRXInternetPhotosMonitorSearchTermRemoved, pf::Value::dictionary({{KRXInternetPhotosMonitorSearchTerm, *term}}));
}

void KRXFlickrMonitor::addPathsToSaveTo(std::set<std::string>& paths) { paths.insert(savedSearchesPath()); }
