#include "sharing/library/VQLumoraPhotoDataClient.h"

#include "mediacore/library/LMPhotoDatabase.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManager.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/library/VQLumoraPhotoCollection.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "sharing/library/VQLumoraPhotoItem.h"
#include "sharing/library/VQPhotoMediaContext.h"
#include "sharing/library/VQScreenSaverPhotosInterface.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kStreamedPhotoDatabaseChanged = "GXStreamedPhotoDatabaseChanged";
constexpr const char* kFullLibraryQueryKey = "MetadataFullLibraryQuery";
constexpr const char* kCollectionKey = "collection";
constexpr int64_t kMaxPhotosOfAlbum = 750;
constexpr int64_t kMaxPhotosOfLibrary = 20000;
constexpr uint32_t kLibraryClientType = 2;

using AlbumWanted = std::optional<int64_t>;

// The album a collections query asks for: its first filter on the ID, a number or the digits of
// one. False for an ID that is neither.
bool albumOfQuery(const KRXDataQuery& query, AlbumWanted* album) {
    *album = std::nullopt;
    for (const auto& filter : query.dataQueryFilters()) {
        if (filter->property() != kKRXDataPropertyID) continue;
        const pf::Value& value = filter->value();
        if (value.isInteger()) {
            *album = value.intValue();
            return true;
        }
        const std::string text = value.stringValue();
        int64_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
        *album = parsed;
        return true;
    }
    return true;
}

// Whether the library has an album of the identifier a saver's archive keeps: the album's number,
// as a number or in the decimal form collections give it.
bool libraryHasAlbum(const VQLumoraPhotoDatabase* database, const pf::Value& identifier) {
    const LMPhotoLibrary* library = database ? database->photoLibrary() : nullptr;
    if (!library) return false;
    for (const LMPhotoAlbum* album = library->firstAlbum; album; album = album->next) {
        if (identifier.isInteger() ? identifier.intValue() == int64_t(album->albumID)
                                   : identifier.isString() && identifier.stringValue() == pf::format("%lu", (unsigned long)album->albumID))
            return true;
    }
    return false;
}

}  // namespace

pf::Ref<VQLumoraPhotoDataClient> VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName(const std::string& name) {
    return pf::make<VQLumoraPhotoDataClient>(0, name);
}

VQLumoraPhotoDataClient::VQLumoraPhotoDataClient(uint64_t pairingID, std::string name)
    : KRXDataClient(std::move(name), 4), _pairingID(pairingID) {}

VQLumoraPhotoDataClient::~VQLumoraPhotoDataClient() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The base would end the waiting query without a word to its submitter, who then waits for
    // ever.
    if (_pendingQuery)
        completeQueryWhileDestroying(_pendingQuery.get(), kKRXDataQueryStatusFailed, _pendingQueryCompletionQueue,
                                     _pendingQueryCompletionHandler);
}

void VQLumoraPhotoDataClient::installFactory() {
    KRXLNSManager::setPhotoDataClientFactory(
        [](const std::string& name) -> pf::Ref<KRXDataClient> { return lumoraPhotoDataClientWithName(name); });
}

bool VQLumoraPhotoDataClient::processQueryAsync(KRXDataQuery*) const { return false; }

std::string VQLumoraPhotoDataClient::imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>&, pf::Size, bool) {
    // Photos reach the screens through their image manager and artwork identifiers.
    return {};
}

void VQLumoraPhotoDataClient::concreteDataClientConnect() {
    PF_DCHECK(KRXIsMainThread());
    // A computer's photos come through its library client, which must be there and connected.
    pf::Ref<KRXDataServer> server = dataServer();
    if (server && server->serverType() == kKRXDataServerTypeLibrary) {
        pf::Ref<KRXDataClient> library = server->dataClientOfType(kLibraryClientType);
        if (!library || library->status() != kKRXDataClientStatusConnected) {
            connectionCompletedWithStatus(kKRXDataClientStatusFailed);
            return;
        }
    }
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &VQLumoraPhotoDataClient::_photoLibraryChangedNotification, kStreamedPhotoDatabaseChanged, nullptr);
    connectionCompletedWithStatus(kKRXDataClientStatusConnected);
}

void VQLumoraPhotoDataClient::concreteDataClientDisconnect() {
    PF_DCHECK(KRXIsMainThread());
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _requestedAlbum.reset();
    completePendingQuery(kKRXDataQueryStatusFailed);
}

void VQLumoraPhotoDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue, const CompletionHandler& handler) {
    PF_DCHECK(KRXIsMainThread());
    if (status() != kKRXDataClientStatusConnected) {
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    if (query->queryType() == kKRXDataQueryTypeItems) {
        auto collection = query->objectForKey(kCollectionKey).objectValueAs<VQLumoraPhotoCollection>();
        if (!collection) {
            completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
            return;
        }
        query->setResults(collection->mediaItems());
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        return;
    }
    AlbumWanted album;
    if (query->queryType() != kKRXDataQueryTypeCollections || !albumOfQuery(*query, &album)) {
        // Nothing else is asked of this client; ending the query keeps its slot free.
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    completePendingQuery(kKRXDataQueryStatusFailed);  // the one it replaces
    _pendingQuery = query;
    _pendingQueryCompletionQueue = queue;
    _pendingQueryCompletionHandler = handler;
    _requestPhotoLibraryWithQuery(query.get());
}

void VQLumoraPhotoDataClient::_requestPhotoLibraryWithQuery(KRXDataQuery* query) {
    AlbumWanted album;
    (void)albumOfQuery(*query, &album);  // judged when the query came
    if (!album) query->setObjectForKey(int64_t(1), kFullLibraryQueryKey);
    // One request is out at a time: its answer serves this query when it asked for the same
    // photos, and is otherwise dropped for this request when it comes.
    if (_requestedAlbum) return;
    pf::Value info = pf::Value::dictionary({{VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(pf::Ref<pf::Object>(this))}});
    if (album) {
        info.setObjectForKey(kMaxPhotosOfAlbum, VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey);
        info.setObjectForKey(*album, VQLumoraPhotoClientPhotoDBRequestedAlbumID);
        info.setObjectForKey(kKRXDataPropertyPhotoShuffle, VQLumoraPhotoClientPhotoDBRequestedSortOrder);
    } else {
        info.setObjectForKey(kMaxPhotosOfLibrary, VQLumoraPhotoClientPhotoDBRequestedMaxPhotoCountKey);
    }
    _requestedAlbum = album;
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &VQLumoraPhotoDataClient::_photoLibraryReceivedNotification, GXNewPhotoDatabaseAvailable, nullptr);
    // The answer may come before this returns.
    KRXPostNotificationOnMainThread(VQLumoraPhotoClientPhotoDBRequestedNotifiation, pf::Ref<pf::Object>(this),
                                    std::move(info));
}

void VQLumoraPhotoDataClient::stopWaitingForDatabase() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXNewPhotoDatabaseAvailable, nullptr);
    _requestedAlbum.reset();
}

void VQLumoraPhotoDataClient::_photoLibraryReceivedNotification(pf::Notification* notification) {
    PF_DCHECK(KRXIsMainThread());
    const pf::Value& info = notification->userInfo();
    // A database answers in its user info, a failure as the notification's object.
    pf::Ref<pf::Object> requester =
        info.isNull() ? pf::Ref<pf::Object>(notification->object()) : info[VQLumoraPhotoClientPhotoDBRequestedClientKey].objectValue();
    if (requester.get() != this || !_requestedAlbum) return;  // another library's answer
    const AlbumWanted answered = *_requestedAlbum;
    stopWaitingForDatabase();
    // Taken here, the database goes with this reference unless collections keep it.
    pf::Ref<VQLumoraPhotoDatabase> database = info[GXPhotoDatabaseKey].objectValueAs<VQLumoraPhotoDatabase>();
    if (!_pendingQuery) return;
    pf::Ref<KRXDataClient> protectedThis(this);
    AlbumWanted wanted;
    (void)albumOfQuery(*_pendingQuery, &wanted);
    if (wanted != answered) {
        database = nullptr;
        _requestPhotoLibraryWithQuery(_pendingQuery.get());
        return;
    }
    if (info.isNull()) {
        completePendingQuery(kKRXDataQueryStatusFailed);
        return;
    }
    std::vector<pf::Ref<VQLumoraPhotoCollection>> collections;
    if (database && database->photoLibrary()) {
        auto slots = pf::make<VQPhotoRecordSlots>();
        for (const LMPhotoAlbum* album = database->photoLibrary()->firstAlbum; album; album = album->next) {
            if (album->itemCount <= 0) continue;
            collections.push_back(VQLumoraPhotoCollection::collectionForAlbum(protectedThis, database, slots, album));
        }
    }
    if (_pendingQuery->groupingProperty() == kKRXDataPropertyCollectionType) {
        std::vector<std::pair<std::string, pf::Ref<VQLumoraPhotoCollection>>> keyed;
        keyed.reserve(collections.size());
        for (auto& collection : collections)
            keyed.emplace_back(collection->valueForProperty(kKRXDataPropertyCollectionType).stringValue(), collection);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) collections[i] = std::move(keyed[i].second);
    }
    pf::Value results = pf::Value::array();
    for (auto& collection : collections) results.append(pf::Value(collection));
    _pendingQuery->setResults(std::move(results));
    if (!_pendingQuery->objectForKey(kFullLibraryQueryKey).isNull()) fallBackScreenSaverUnlessAlbumIn(database.get());
    completePendingQuery(kKRXDataQueryStatusFinished);
}

void VQLumoraPhotoDataClient::fallBackScreenSaverUnlessAlbumIn(const VQLumoraPhotoDatabase* database) {
    // Only a saver that copies its photos ahead would go on asking this computer for an album it
    // no longer shares; the whole library is the proof the album is gone.
    auto* saver = VQScreenSaverPhotosInterface::shared();
    if (!saver || !saver->screenSaverRequiresPrefetch()) return;
    auto settings = KRXSettingsFacade::sharedInstance();
    pf::Value archive = settings->screenSaverCollectionArchive();
    if (archive.isNull()) return;
    pf::Ref<KRXDataServer> server = dataServer();
    if (!server || saver->screenSaverServerFromArchive(archive) != server) return;
    if (libraryHasAlbum(database, saver->screenSaverCollectionIDFromArchive(archive))) return;
    auto* defaults = KRXDefaultPhotos::shared();
    if (!defaults) return;
    settings->setScreenSaverPhotoCollection(defaults->zeltoDefaultPhotosCollection(defaults->unsetDefaultPhotosType()));
}

void VQLumoraPhotoDataClient::_photoLibraryChangedNotification(pf::Notification*) { postDataUpdate({}); }

void VQLumoraPhotoDataClient::completePendingQuery(int32_t status) {
    pf::Ref<KRXDataQuery> query = std::exchange(_pendingQuery, nullptr);
    pf::Ref<pf::DispatchQueue> queue = std::exchange(_pendingQueryCompletionQueue, nullptr);
    CompletionHandler handler = std::exchange(_pendingQueryCompletionHandler, nullptr);
    if (query) completeQuery(query.get(), status, queue, handler);
}
