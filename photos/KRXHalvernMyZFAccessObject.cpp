/*
 * Keeps one account's photo list in step with the stream daemon: in memory, in a database and as
 * stored images. Callbacks from the daemon, the push server and the load task hand their work to
 * _queueOperation, and the underscored methods then change the list. A new photo becomes a record
 * in state new, must fit the size and count limits, is requested from the subscriber and ends as
 * loaded once its image is written. The current instance, guarded by a mutex, is where the daemon
 * finds its plug-in; the old one must be torn down before another replaces it.
 */
#include "photos/KRXHalvernMyZFAccessObject.h"

#include "media/images/GXImageManager.h"
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernMyZFPlatform.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Digest.h"
#include "platform/cloudphotos/CloudAssetCollection.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace {

constexpr const char* kHalvernLog = "HALVERN";
constexpr int32_t kNoMatchingAssetError = 1500;

// Guards both the current-instance slot and the daemon override. It is not recursive, so
// currentInstance, daemon and tearDown, which lock it themselves, must be called without it.
std::mutex currentInstanceMutex;
pf::Ref<KRXHalvernMyZFAccessObject>& currentInstanceSlot() {
    static pf::Ref<KRXHalvernMyZFAccessObject>& slot = pf::neverDestroyed<KRXHalvernMyZFAccessObject>();
    return slot;
}
pf::Ref<pf::CloudStreamDaemon>& daemonOverride() {
    static pf::Ref<pf::CloudStreamDaemon>& daemon = pf::neverDestroyed<pf::CloudStreamDaemon>();
    return daemon;
}

// Orders undated photos first, then the oldest to the newest: no date, 1 May, 3 May. Two undated
// photos count as equal, which keeps this a valid ordering for the sort. trimmedAssets relies on
// the newest being at the end.
bool earlierContent(const pf::Ref<KRXHalvernMyZFAsset>& a, const pf::Ref<KRXHalvernMyZFAsset>& b) {
    std::optional<pf::Date> left = a->dateContentCreated(), right = b->dateContentCreated();
    if (!right) return false;
    if (!left) return true;
    return *left < *right;
}

}  // namespace

KRXHalvernMyZFAccessObject::KRXHalvernMyZFAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount)
    : KRXHalvernAccessObject(std::move(zeltoAccount)) {}

KRXHalvernMyZFAccessObject::~KRXHalvernMyZFAccessObject() { closeDB(); }

pf::Ref<pf::CloudStreamSubscriber> KRXHalvernMyZFAccessObject::subscriber() const { return _subscriber.strongRef(); }

void KRXHalvernMyZFAccessObject::setDaemonForTesting(pf::Ref<pf::CloudStreamDaemon> daemon) {
    std::lock_guard lock(currentInstanceMutex);
    daemonOverride() = std::move(daemon);
}

// A daemon set for testing wins over the platform's. The result is null when there is no platform,
// so callers check it before use.
pf::Ref<pf::CloudStreamDaemon> KRXHalvernMyZFAccessObject::daemon() const {
    {
        std::lock_guard lock(currentInstanceMutex);
        if (daemonOverride()) return daemonOverride();
    }
    pf::IRef<pf::CloudStreamPlatform> platform = pf::CloudStreamDaemon::platform();
    return platform ? platform->theDaemon() : nullptr;
}

// Returns a strong reference, so the object stays alive for the caller even if the slot is cleared
// right after the lock is released.
pf::Ref<KRXHalvernMyZFAccessObject> KRXHalvernMyZFAccessObject::currentInstance() {
    std::lock_guard lock(currentInstanceMutex);
    return currentInstanceSlot();
}

pf::Ref<KRXHalvernMyZFAccessObject> KRXHalvernMyZFAccessObject::accessObjectWithZeltoAccount(
    const pf::Ref<pf::SystemAccount>& account) {
    pf::Ref<KRXHalvernMyZFAccessObject> current = currentInstance();
    std::string personID = account ? account->personID() : "";
    if (current && current->personID() == personID) return current;
    // The old object must go before the new one takes the slot: tearDown returns early for an
    // object that is no longer current, and its database, images and subscription would then stay
    // behind.
    if (current) current->tearDown();
    auto made = pf::make<KRXHalvernMyZFAccessObject>(account);
    std::lock_guard lock(currentInstanceMutex);
    currentInstanceSlot() = made;
    return made;
}

pf::IRef<pf::CloudStreamSubscriberPlugin> KRXHalvernMyZFAccessObject::subscriberPluginForPersonID(
    const std::string& personID) {
    pf::Ref<KRXHalvernMyZFAccessObject> current = currentInstance();
    // Answers only for the person whose list this object holds; for anyone else the daemon gets no
    // plug-in.
    if (!current || current->personID() != personID) return nullptr;
    return pf::IRef<pf::CloudStreamSubscriberPlugin>(current);
}

pf::IRef<pf::CloudStreamDeleterPlugin> KRXHalvernMyZFAccessObject::deleterPluginForPersonID(
    const std::string& personID) {
    pf::Ref<KRXHalvernMyZFAccessObject> current = currentInstance();
    if (!current || current->personID() != personID) return nullptr;
    return pf::IRef<pf::CloudStreamDeleterPlugin>(current);
}

std::optional<std::vector<std::string>> KRXHalvernMyZFAccessObject::personIDsForPollingTriggeredByPushNotification() {
    pf::Ref<KRXHalvernMyZFAccessObject> current = currentInstance();
    if (!current) return std::nullopt;
    return std::vector<std::string>{current->personID()};
}

void KRXHalvernMyZFAccessObject::tearDown() {
    // The slot may hold the last reference, and clearing it below would otherwise destroy the
    // object in the middle of its own tear-down.
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    {
        std::lock_guard lock(currentInstanceMutex);
        // Makes a second call, or a call on an object already replaced, do nothing.
        if (currentInstanceSlot() != this) return;
        // The daemon finds its plug-in for the person here. Still current once the tear-down has
        // told it to forget the person, this object would be found by what the daemon handles
        // after that (a poll answer on its way): the daemon would keep a subscriber with this
        // object as its plug-in and the answer's photos as known, and every later object of the
        // person would hear nothing of them.
        currentInstanceSlot() = nullptr;
    }
    // Cleared before the base class tears down, so that a tellDelegate still to come finds nobody
    // to call.
    _delegate.clear();
    KRXHalvernAccessObject::tearDown();
}

void KRXHalvernMyZFAccessObject::_runSetup() {
    _createOrOpenDB();
    // The held records must be in place before the answer to the poll below is handled, because
    // that answer is checked against them; with an empty list, known photos would be added again.
    // A load that yields nothing starts an empty list.
    _assets = _loadAssetsFromDB().value_or(std::vector<pf::Ref<KRXHalvernMyZFAsset>>{});
    _loadImages();
    KRXPushNotificationServer::sharedInstance()->addListenerForTopic(
        pf::IWeak<KRXPushNotificationListener>(this), kSubscriptionPushTopic);
    if (pf::Ref<pf::CloudStreamDaemon> stream = daemon()) stream->pollForSubscriptionUpdatesForPersonID(personID());
    _imageLoadTask = pf::make<KRXHalvernMyZFImageLoadTask>();
    // Set before the task is registered, so that a change reported straight after registration
    // already has a listener.
    _imageLoadTask->setDelegate(pf::IWeak<KRXHalvernMyZFImageLoadTaskDelegate>(this));
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_imageLoadTask.get());
}

void KRXHalvernMyZFAccessObject::_tearDown() {
    _assets.clear();
    _removeDB();
    KRXPushNotificationServer::sharedInstance()->removeListener(this);
    if (pf::Ref<pf::CloudStreamDaemon> stream = daemon()) stream->forgetPersonID(personID());
    _subscriber.clear();
    _purgeImages();
    if (_imageLoadTask) {
        KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_imageLoadTask.get());
        _imageLoadTask->setDelegate(nullptr);
        // A background fetch still under way holds its own reference to the task. When it ends it
        // compares that task with this field, finds them different and does not start another
        // load.
        _imageLoadTask = nullptr;
    }
}

void KRXHalvernMyZFAccessObject::runOnSharedQueue(std::function<void()> block) {
    // Without a synchronizer the block runs at once on the caller's thread; otherwise it is queued
    // and may not have run when this returns.
    if (!synchronizer()) {
        block();
        return;
    }
    KRXHalvernAOSynchronizer::sharedQueue()->async(std::move(block));
}

void KRXHalvernMyZFAccessObject::tellDelegate() {
    if (pf::IRef<KRXHalvernMyZFAccessObjectDelegate> delegate = _delegate.strongRef())
        delegate->assetsDidChangeForMyZFAccessObject(this);
}

void KRXHalvernMyZFAccessObject::sortAssets() {
    std::stable_sort(_assets.begin(), _assets.end(), earlierContent);
}

pf::Ref<KRXHalvernMyZFAsset> KRXHalvernMyZFAccessObject::_assetForAssetID(const std::string& assetID) const {
    for (const auto& record : _assets)
        if (record->assetID() == assetID) return record;
    return nullptr;
}

// Hooks of the fetch queue.

pf::Ref<KRXImage> KRXHalvernMyZFAccessObject::_imageForAssetIDCanLoad(const std::string& assetID, bool* canLoad) {
    pf::Ref<KRXHalvernMyZFAsset> record = _assetForAssetID(assetID);
    // A photo can be loaded while it is new or requested, and also when no record is known for it.
    // Any other state, such as loaded or write-failed, answers false. The caller may pass null
    // when it only wants the image.
    if (canLoad)
        *canLoad = !record || record->state() == KRXHalvernAsset::kStateNew ||
                   record->state() == KRXHalvernAsset::kStateRequested;
    return _imageForAssetID(assetID);
}

pf::Ref<KRXHalvernAsset> KRXHalvernMyZFAccessObject::_imageTokenForAssetID(const std::string& assetID) {
    return _assetForAssetID(assetID);
}

void KRXHalvernMyZFAccessObject::_loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) {
    pf::Ref<pf::CloudStreamSubscriber> subscriber = _subscriber.strongRef();
    if (!subscriber) {
        // Nobody can download yet: these fetches fail now instead of holding the queue.
        pf::Ref<KRXHalvernMyZFAccessObject> self(this);
        // The tokens keep the state they had, so a photo that was new still counts as loadable and
        // can be fetched once a subscriber has been assigned.
        _queueOperation([self, tokens] {
            for (const auto& token : tokens)
                _postProcessFetchForAccessObjectImageTokenWithHandler(self.get(), token, [](bool* flag) {
                    *flag = false;
                    return pf::Ref<KRXImage>();
                });
        });
        return;
    }
    std::vector<pf::Ref<pf::CloudStreamAsset>> assets;
    for (const auto& token : tokens) {
        // Marks the record as taken before the request goes out: _imageLoadTaskPerform picks only
        // records in state new and will now pass over this one.
        token->setState(KRXHalvernAsset::kStateRequested);
        if (pf::Ref<pf::CloudStreamAsset> asset = token->asset()) assets.push_back(asset);
    }
    subscriber->retrieveAssets(assets);
}

// The daemon's callbacks.

void KRXHalvernMyZFAccessObject::subscriberWillAssignPluginAsDelegateOfSubscriber(pf::CloudStreamSubscriber* subscriber) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    // Keeps the subscriber alive until the operation has run. The field it is stored in is weak,
    // so afterwards this object does not hold it.
    pf::Ref<pf::CloudStreamSubscriber> kept(subscriber);
    _queueOperation([self, kept] { self->_subscriber = kept.get(); });
}

void KRXHalvernMyZFAccessObject::subscriberDidRequestAssetRetrievalForAssetCollectionsStreamID(
    pf::CloudStreamSubscriber*, const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections, const std::string&) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self, collections] { self->_didRequestAssetRetrievalForAssetCollections(collections); });
}

void KRXHalvernMyZFAccessObject::subscriberDidFinishRetrievingAssetError(pf::CloudStreamSubscriber*,
                                                                        const pf::Ref<pf::CloudStreamAsset>& asset,
                                                                        const pf::Ref<pf::Error>& error) {
    // The file is read here, in the callback, so that the queued operation receives the bytes and
    // has no file to read. A read error takes the place of the missing download error, and both
    // then follow the same failure path.
    pf::Ref<pf::Error> failure = error;
    std::optional<pf::Bytes> data;
    if (!failure && asset) data = pf::readFile(asset->path(), &failure);
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self, asset, data, failure] { self->_didFinishRetrievingAssetImageDataError(asset, data, failure); });
}

void KRXHalvernMyZFAccessObject::subscriberDidReceiveDeleteForAssetCollectionsStreamID(
    pf::CloudStreamSubscriber*, const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections, const std::string&) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self, collections] { self->_didReceiveDeleteForAssetCollections(collections); });
}

void KRXHalvernMyZFAccessObject::deleterDidFinishDeletingAssetCollectionError(
    pf::CloudStreamDaemon*, const pf::Ref<pf::CloudAssetCollection>& collection, const pf::Ref<pf::Error>&) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self, collection] { self->_didFinishDeletingAssetCollectionError(collection); });
}

void KRXHalvernMyZFAccessObject::pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer*,
                                                                                        const std::string&,
                                                                                        const pf::Value&) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self] {
        // The message serves only as a trigger and its content is not read; the changes themselves
        // come in through the subscriber callbacks.
        if (pf::Ref<pf::CloudStreamDaemon> stream = self->daemon())
            stream->pollForSubscriptionUpdatesForPersonID(self->personID());
    });
}

void KRXHalvernMyZFAccessObject::imageLoadTaskDidChangeShouldPerformLoad(KRXHalvernMyZFImageLoadTask* task) {
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    _queueOperation([self] {
        // Looked at again when the operation runs, since a tear-down may have dropped the task, or
        // the task may have changed its mind, in the meantime.
        if (self->_imageLoadTask && self->_imageLoadTask->shouldPerformLoad()) self->_imageLoadTaskPerform();
    });
}

// The algorithms.

void KRXHalvernMyZFAccessObject::_didRequestAssetRetrievalForAssetCollections(
    const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections) {
    // Starts with the identifiers already held and grows with each record added below, so one set
    // catches repeats of both kinds.
    std::set<std::string> seen;
    for (const auto& record : _assets) seen.insert(record->assetID());
    std::vector<pf::Ref<KRXHalvernMyZFAsset>> added;
    for (const auto& collection : collections) {
        if (!collection) continue;
        if (collection->wasDeleted()) {
            _KRXLog(5, kHalvernLog, "Skipping asset %@ because it was marked deleted", collection->identifier());
            continue;
        }
        // A collection already held (or named twice) keeps the record it has.
        if (seen.count(collection->identifier())) continue;
        // The derived renditions are preferred; the master is a candidate only when there are
        // none.
        std::vector<pf::Ref<pf::CloudStreamAsset>> renditions = collection->derivedAssets();
        if (renditions.empty() && collection->masterAsset()) renditions.push_back(collection->masterAsset());
        pf::Ref<pf::CloudStreamAsset> chosen = _filterAppositePhotoAssetFromAssets(renditions);
        if (!chosen) {
            _KRXLog(5, kHalvernLog, "Skipping asset %@ because everything was too big", collection->identifier());
            continue;
        }
        auto record = pf::make<KRXHalvernMyZFAsset>();
        record->setAsset(chosen);
        record->setState(KRXHalvernAsset::kStateNew);
        record->setAssetID(collection->identifier());
        std::optional<pf::Date> date = chosen->contentDate();
        // A rendition without a date borrows the master's. If that has none either, the record
        // stays undated, sorts to the front and is among the first to be trimmed.
        if (!date && collection->masterAsset()) date = collection->masterAsset()->contentDate();
        record->setDateContentCreated(date);
        seen.insert(collection->identifier());
        added.push_back(record);
    }
    // Inserted before the trimming, so that _removeAssets can take the surplus out of the database
    // again. Inserted afterwards, the trimmed records would be stored although the list no longer
    // has them.
    _insertDBAssets(added);
    // New records go in front and the sort is stable, so a new photo with the same date as a held
    // one stays before it and is trimmed first.
    std::vector<pf::Ref<KRXHalvernMyZFAsset>> list = added;
    list.insert(list.end(), _assets.begin(), _assets.end());
    _assets = std::move(list);
    sortAssets();
    _removeAssets(trimmedAssets());
    // Loading starts after the trimming, so no download is spent on a photo that is about to be
    // dropped.
    if (_imageLoadTask && _imageLoadTask->shouldPerformLoad()) _imageLoadTaskPerform();
    tellDelegate();
}

std::vector<pf::Ref<KRXHalvernMyZFAsset>> KRXHalvernMyZFAccessObject::trimmedAssets() const {
    // 64 bits: a sum of 32-bit sizes must not wrap round below the limit.
    uint64_t bytes = 0;
    size_t walked = 0;
    // Walks from the newest photo back and returns everything from the first record that breaks a
    // limit to the oldest. With five records and the limit passed at the third from the end, i is
    // 3: records 0 to 2 are returned and the two newest stay. A total exactly at a limit still
    // fits.
    for (size_t i = _assets.size(); i > 0; --i) {
        pf::Ref<pf::CloudStreamAsset> asset = _assets[i - 1]->asset();
        // A record without an asset adds no bytes but still counts towards the number of photos.
        bytes += asset ? asset->fileSize() : 0;
        ++walked;
        if (bytes > kMaximumAssetBytes || walked > kMaximumAssetCount)
            return std::vector<pf::Ref<KRXHalvernMyZFAsset>>(_assets.begin(), _assets.begin() + ptrdiff_t(i));
    }
    return {};
}

void KRXHalvernMyZFAccessObject::_didFinishRetrievingAssetImageDataError(const pf::Ref<pf::CloudStreamAsset>& asset,
                                                                         const std::optional<pf::Bytes>& imageData,
                                                                         pf::Ref<pf::Error> error) {
    pf::Ref<KRXHalvernMyZFAsset> record;
    for (const auto& candidate : _assets) {
        pf::Ref<pf::CloudStreamAsset> held = candidate->asset();
        // Matches by the master's hash, not by object identity, so the asset the daemon hands back
        // need not be the very object that the record holds.
        if (asset && held && held->masterAssetHash() == asset->masterAssetHash()) {
            record = candidate;
            break;
        }
    }
    // The photo may have been trimmed or deleted while its download was running, which leaves no
    // record to finish.
    if (!record) {
        _KRXLog(3, kHalvernLog, "Fetch failed for asset %@: %@", asset ? pf::hexString(asset->masterAssetHash()) : "",
                errorWithGXError(kNoMatchingAssetError));
        return;
    }
    pf::Ref<KRXHalvernMyZFAccessObject> self(this);
    if (error || !imageData) {
        _KRXLog(3, kHalvernLog, "Fetch failed for asset %@: %@", record->assetID(), error);
        // The state is not changed here. A record left as requested can still be fetched on
        // demand, but the background load skips it and so does not repeat a failing download
        // without end.
        _postProcessFetchForAccessObjectImageTokenWithHandler(this, record, [](bool* flag) {
            *flag = false;
            return pf::Ref<KRXImage>();
        });
        return;
    }
    std::string assetID = record->assetID();
    _writeImageFromImageDataAssetIDCompletionHandler(*imageData, assetID, [self, record, assetID](std::optional<std::string> path) {
        _postProcessFetchForAccessObjectImageTokenWithHandler(self.get(), record, [&](bool* flag) {
            // A set flag means the result is still wanted and the record takes its new state. A
            // cleared one means that the fetch was given up during the write, so the file just
            // written is removed again.
            if (*flag) {
                record->setState(path ? KRXHalvernAsset::kStateLoaded : KRXHalvernAsset::kStateWriteFailed);
                // Only success reaches the database; a failed write is noted in the record in
                // memory alone.
                if (path) self->_updateDBAssetNewState(*record, KRXHalvernAsset::kStateLoaded);
                *flag = false;
            } else if (path) {
                _KRXLog(5, kHalvernLog, "Reverting fetch form asset %@", assetID);
                (void)pf::removeItem(*path);
            }
            return self->_imageForAssetID(assetID);
        });
    });
}

void KRXHalvernMyZFAccessObject::removeAssetsWithMasterHashes(const std::vector<pf::Bytes>& hashes) {
    std::vector<pf::Ref<KRXHalvernMyZFAsset>> removed;
    for (const auto& record : _assets) {
        pf::Ref<pf::CloudStreamAsset> asset = record->asset();
        if (asset && std::find(hashes.begin(), hashes.end(), asset->masterAssetHash()) != hashes.end())
            removed.push_back(record);
    }
    _removeAssets(removed);
}

void KRXHalvernMyZFAccessObject::_didReceiveDeleteForAssetCollections(
    const std::vector<pf::Ref<pf::CloudAssetCollection>>& collections) {
    std::vector<pf::Bytes> hashes;
    // A collection without a master asset has no hash to match and is passed over.
    for (const auto& collection : collections)
        if (collection && collection->masterAsset()) hashes.push_back(collection->masterAsset()->masterAssetHash());
    removeAssetsWithMasterHashes(hashes);
    tellDelegate();
}

void KRXHalvernMyZFAccessObject::_didFinishDeletingAssetCollectionError(const pf::Ref<pf::CloudAssetCollection>& collection) {
    if (collection && collection->masterAsset()) removeAssetsWithMasterHashes({collection->masterAsset()->masterAssetHash()});
    tellDelegate();
}

void KRXHalvernMyZFAccessObject::_removeAssets(const std::vector<pf::Ref<KRXHalvernMyZFAsset>>& records) {
    if (records.empty()) return;
    std::set<std::string> identifiers;
    for (const auto& record : records) identifiers.insert(record->assetID());
    // Matches by identifier, so every record with the same identifier goes. The caller's vector
    // keeps the removed records alive for the steps below.
    std::erase_if(_assets, [&](const auto& record) { return identifiers.count(record->assetID()) > 0; });
    _removeDBAssets(records);
    for (const auto& record : records) {
        // The fetch is cancelled before the image is purged; the other way round, a fetch that
        // finished in between could leave an image without a record.
        _cancelFetchForAccessObjectAssetID(this, record->assetID());
        _purgeImageForAssetID(record->assetID());
    }
}

// Only asks the service to delete the photo. The record stays in the list until
// deleterDidFinishDeletingAssetCollectionError reports back and the photo is found by its master
// hash.
void KRXHalvernMyZFAccessObject::removeAssetForAssetID(const std::string& assetID) {
    pf::Ref<KRXHalvernMyZFAsset> record = _assetForAssetID(assetID);
    pf::Ref<pf::CloudStreamAsset> held = record ? record->asset() : nullptr;
    // Without a record there is no photo to name to the service.
    if (!held) return;
    // The held asset may be a derived rendition, so a new asset is built that carries the master's
    // hash in both fields and stands for the master.
    auto master = pf::make<pf::CloudStreamAsset>();
    master->setFileHash(held->masterAssetHash());
    master->setMasterAssetHash(held->masterAssetHash());
    auto collection = pf::CloudAssetCollection::collectionWithMasterAssetFileName(master, {});
    if (pf::Ref<pf::CloudStreamDaemon> stream = daemon()) stream->deleteAssetCollectionsForPersonID({collection}, personID());
}

void KRXHalvernMyZFAccessObject::_imageLoadTaskPerform() {
    // One background load at a time: the completion below starts the next one.
    if (!_imageLoadTask || _imageLoadTask->isLoading()) return;
    // Picks the newest photo that is still new. For the states loaded, new, new it takes the last
    // record, then the middle one, and then finds nothing and stops.
    for (size_t i = _assets.size(); i > 0; --i) {
        const pf::Ref<KRXHalvernMyZFAsset>& record = _assets[i - 1];
        if (record->state() != KRXHalvernAsset::kStateNew) continue;
        // Set before the fetch begins, so that a completion that runs at once clears it afterwards
        // and not too early.
        _imageLoadTask->setLoading(true);
        pf::Ref<KRXHalvernMyZFAccessObject> self(this);
        pf::Ref<KRXHalvernMyZFImageLoadTask> task = _imageLoadTask;
        // A reference of its own, because the record above refers into _assets, which may change
        // before the completion runs.
        pf::Ref<KRXHalvernMyZFAsset> picked = record;
        _fetchImageForAccessObjectAssetIDPriorityCompletionHandler(
            this, record->assetID(), kPriorityBackground, [self, task, picked](pf::Ref<KRXImage> image) {
                // Must come before the next call to _imageLoadTaskPerform, which returns at once
                // while the task is marked as loading.
                task->setLoading(false);
                // A fetch that failed without touching the record (nobody to download from)
                // would pick the same record again at once, for ever.
                bool progressed = image || picked->state() != KRXHalvernAsset::kStateNew;
                // Goes on only while the task still wants loads and is still this object's task,
                // which it no longer is after a tear-down.
                if (progressed && task->shouldPerformLoad() && self->_imageLoadTask == task)
                    self->_imageLoadTaskPerform();
            });
        return;
    }
}
