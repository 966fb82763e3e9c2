/*
 * Turns a screen-saver collection into a dictionary, the archive, and later turns an archive back
 * into photos. Archiving picks a type from the collection's class, client and server and adds what
 * the readers need to find it again. Reopening checks parental controls, then announces a
 * collection directly, submits a query, or first waits for a client to connect. These routes end
 * in one data-ready notification, where a null collection means failure and the default photos
 * stand in. The wait is shared static state, and the connection handler resumes from the archive
 * then in the settings.
 */
#include "system/screensaver/KRXScreenSaverArchiver.h"

#include "media/images/GXImageProxyProvider.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "music/KRXMusicCoversCollection.h"
#include "photos/GXPhotoControlFactory.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "settings/store/VQLumoraServerIDConversion.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "system/screensaver/GXPhotoURLMediaAsset.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"

namespace {

constexpr const char* kInternetAppliance = "com.zelto.dorvane.appliance.internet";
// These keys hang the context on the query itself, as the completion function is registered with a
// null context.
constexpr const char* kQueryCollectionKey = "GXCollection";
constexpr const char* kQueryClientKey = "KRXScreenSaverArchiverClient";
constexpr const char* kQueryCompletionKey = "KRXScreenSaverArchiverCompletion";
// Tells queryCompleted how to read the results: as items to build a collection from, or as a list
// whose first entry is the collection.
constexpr int64_t kItemsCompletion = 0;
constexpr int64_t kCollectionCompletion = 1;

bool isType(const std::string& type, const char* name) { return type == name; }

pf::Ref<pf::Object> defaultCollection() {
    // May give null when no default-photo store is installed; the announcement then goes out
    // without a collection.
    auto* defaults = KRXDefaultPhotos::shared();
    return defaults ? defaults->zeltoDefaultPhotosCollection(defaults->unsetDefaultPhotosType()) : nullptr;
}

pf::Ref<pf::Object> builtInCollection(int64_t kind) {
    // The kinds used here are 0 for nature, 1 for animals and 2 for flowers.
    auto* defaults = KRXDefaultPhotos::shared();
    return defaults ? defaults->zeltoDefaultPhotosCollection(kind) : nullptr;
}

GXMediaCollection* asCollection(pf::Object* object) { return dynamic_cast<GXMediaCollection*>(object); }

std::optional<std::string> collectionIDOf(pf::Object* object) {
    auto* collection = asCollection(object);
    return collection ? collection->collectionID() : std::nullopt;
}

pf::Value archivedLanshareID(const pf::Value& serverID) {
    // Without the converter the id passes through unchanged. screenSaverServerIDFromArchive does
    // the same in the other direction, so an archive written and read without it still agrees.
    auto* utilities = VQLumoraServerIDConversion::shared();
    return utilities ? utilities->archivedServerIDForLanshareDataServerID(serverID) : serverID;
}

// How many photos one query asks for.
uint64_t itemsToFetch() {
    int64_t count = KRXDevice::supports1080pOutput() ? 326 : 750;
    if (KRXDevice::runningAnInternalBuild()) {
        // An override of 0 means none is set. A negative one turns the limit off: -1 gives a count
        // below 1, so this returns 0 and the callers set no range.
        int64_t override = sharedDorvanePreferences()->integerForKeyDefaultValue("ScreenSaverNumImagesToFetchKey", 0);
        if (override != 0) count = override;
    }
    return count < 1 ? 0 : static_cast<uint64_t>(count);
}

// The waiting for a client's connection: one at a time, ended by the first connected or failed
// status, or by the time limit.
struct ConnectionWait {
    pf::Ref<pf::Object> observer;
    pf::Ref<pf::Timer> timer;
};
ConnectionWait& connectionWait() {
    // One wait for the whole process: starting another reuses the observer and replaces the timer.
    static ConnectionWait wait;
    return wait;
}

void queryCompleted(KRXDataQuery* query, void*) {
    // Runs when a submitted query finishes and ends in one announcement on each path. The marker
    // set with the query decides how the results are read, and empty results announce null, so the
    // default photos appear.
    pf::Value results = query->results();
    bool haveResults = results.isArray() && !results.arrayValue().empty();
    if (query->objectForKey(kQueryCompletionKey).intValue() == kCollectionCompletion) {
        pf::Ref<pf::Object> found;
        if (haveResults) {
            auto collection = results.arrayValue().front().objectValueAs<KRXDataCollection>();
            // A collection that reports no items is treated as a failed lookup, so the saver does
            // not start on an empty album.
            pf::Value count = collection ? collection->valueForProperty(kKRXDataPropertyCollectionCount) : pf::Value();
            if (collection && count.intValue() >= 1) {
                auto streaming = GXStreamingPhotoCollection::collectionWithZOVMediaCollection(collection);
                auto client = collection->dataClient();
                uint32_t type = client ? client->clientType() : 0;
                pf::Value fotorillType = collection->valueForProperty(kKRXDataPropertyFotorillCollectionType);
                // The flag is set for photo-app clients, and for cloud clients unless the
                // collection is of the legacy type; other collections keep the setting they were
                // created with.
                if ((type & kKRXDataClientTypePhotoApp) ||
                    ((type & kKRXDataClientTypeCloudPhotos) &&
                     fotorillType != pf::Value(kKRXDataPropertyFotorillLegacyCollectionType)))
                    streaming->setUseForScreenSaver(true);
                found = streaming;
            }
        }
        KRXScreenSaverArchiver::_postScreenSaverDataReadyNotificationForCollection(found);
        return;
    }
    if (!haveResults) {
        KRXScreenSaverArchiver::_postScreenSaverDataReadyNotificationForCollection(nullptr);
        return;
    }
    // The covers collection was created before the query and travelled with it; it receives its
    // albums only now and must not be announced earlier.
    auto carried = query->objectForKey(kQueryCollectionKey).objectValue();
    if (auto* covers = dynamic_cast<KRXMusicCoversCollection*>(carried.get())) {
        covers->setAlbums(results);
        KRXScreenSaverArchiver::_postScreenSaverDataReadyNotificationForCollection(carried);
        return;
    }
    auto client = query->objectForKey(kQueryClientKey).objectValueAs<KRXDataClient>();
    auto collection = GXStreamingPhotoCollection::initWithZOVItemsDataClient(results, client);
    // Unlike a collection found by a collection query, one built from items gets the flag whatever
    // its client.
    collection->setUseForScreenSaver(true);
    KRXScreenSaverArchiver::_postScreenSaverDataReadyNotificationForCollection(collection);
}

}  // namespace

// MARK: Archiving

pf::Value KRXScreenSaverArchiver::archiveForCollection(pf::Object* object) {
    // A null result means that the collection cannot be archived. Type and server are settled
    // first, then built-in ids are tried, and name and id are added last for whichever type was
    // found.
    if (!object) return {};
    auto* base = dynamic_cast<GXBaseMediaCollection*>(object);
    auto* covers = dynamic_cast<KRXMusicCoversCollection*>(object);
    auto* shared = dynamic_cast<KRXFlickrCollection*>(object);
    // The Flickr class is asked first and the general base class next, so the more specific
    // description wins where an object is both.
    pf::Value info = shared ? shared->archivableCollectionInfo()
                     : base ? base->archivableCollectionInfo()
                     : covers ? covers->archivableCollectionInfo()
                              : pf::Value();
    pf::Value archive;
    // Replaces the whole archive, so it has to run before any other key is set. Null collection
    // information is left out instead of being stored as a null entry.
    auto makeArchive = [&](const char* type) {
        archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, type}});
        if (!info.isNull()) archive.setObjectForKey(info, KRXScreenSaverArchiverCollectionArchive);
    };

    if (shared) {
        makeArchive(KRXScreenSaverArchiverTypeFlickr);
    } else if (auto* streaming = dynamic_cast<GXStreamingPhotoCollection*>(object)) {
        const auto& client = streaming->dataClient();
        auto server = client ? client->dataServer() : nullptr;
        // The client type is compared whole and the server must be the default one. No server id
        // is stored, because reopening goes to the default server for this type.
        if (client && server == KRXDataServer::defaultServer() && client->clientType() == kKRXDataClientTypeCloudPhotos) {
            makeArchive(KRXScreenSaverArchiverTypeHalvern);
        } else if (server && server->serverType() == kKRXDataServerTypeChannel) {
            makeArchive(KRXScreenSaverArchiverTypeFeed);
            // Channel ids are stored as they are, while the local type below stores the converted
            // form; screenSaverServerIDFromArchive makes the same distinction when reading.
            if (!server->serverID().isNull()) archive.setObjectForKey(server->serverID(), KRXScreenSaverArchiverServerID);
        } else {
            makeArchive(KRXScreenSaverArchiverTypeLocal);
            // The archive is kept even without a usable server id, but a refresh then finds no
            // server and the default photos are shown.
            pf::Value archived = server ? archivedLanshareID(server->serverID()) : pf::Value();
            if (!archived.isNull()) archive.setObjectForKey(archived, KRXScreenSaverArchiverServerID);
        }
    } else if (covers) {
        auto client = covers->dataClient();
        auto server = client ? client->dataServer() : nullptr;
        pf::Value archived = server ? archivedLanshareID(server->serverID()) : pf::Value();
        // Cloud music needs no server id. Other covers cannot be found again without one, so they
        // leave the archive null and fall through to the id test below.
        if (client && client->clientType() == kKRXDataClientTypeCloudMusic) {
            makeArchive(KRXScreenSaverArchiverTypeLumoraMatch);
        } else if (!archived.isNull()) {
            makeArchive(KRXScreenSaverArchiverTypeAlbumArtLanshare);
            archive.setObjectForKey(archived, KRXScreenSaverArchiverServerID);
        }
    }

    // Collections not recognised by class or client can still be known by their fixed ids.
    if (archive.isNull()) {
        std::optional<std::string> identifier = collectionIDOf(object);
        if (!identifier) return {};
        const std::string& id = *identifier;
        const char* builtInType = id == kKRXScreenSaverNaturePhotoCollectionID   ? KRXScreenSaverArchiverTypeDefaultNaturePhotos
                                  : id == kKRXScreenSaverAnimalPhotoCollectionID ? KRXScreenSaverArchiverTypeDefaultAnimalPhotos
                                  : id == kKRXScreenSaverFlowerPhotoCollectionID ? KRXScreenSaverArchiverTypeDefaultFlowerPhotos
                                                                                 : nullptr;
        // Built-in photos store their id in the archive field, where the other types store
        // collection information.
        if (builtInType) {
            archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, builtInType},
                                             {KRXScreenSaverArchiverCollectionArchive, id}});
        } else if (id == kKRXStaticPhotosScreenSaverCollectionID) {
            makeArchive(KRXScreenSaverArchiverTypeStaticPhotos);
        } else {
            return {};
        }
    }

    // The readers use these two fields for each type; when one is missing they answer with that of
    // the default collection.
    if (auto* collection = asCollection(object)) {
        if (auto title = collection->title()) archive.setObjectForKey(pf::Value(*title), KRXScreenSaverArchiverCollectionName);
        if (auto identifier = collection->collectionID())
            archive.setObjectForKey(pf::Value(*identifier), KRXScreenSaverArchiverCollectionID);
    }
    return archive;
}

pf::Value KRXScreenSaverArchiver::archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value& customKeys) {
    pf::Value archive = archiveForCollection(collection);
    if (!archive.isDictionary() || !customKeys.isDictionary()) return archive;
    // Custom keys are written last and overwrite the archive's own on a clash. They cannot turn a
    // null archive into a valid one, since that case has returned above.
    for (const auto& [key, value] : customKeys.dictionaryValue()) archive.setObjectForKey(value, key);
    return archive;
}

// MARK: Readers

pf::Value KRXScreenSaverArchiver::_parentalControlVerificationForArchive(const pf::Value& archive) {
    // Only the Flickr and Halvern types have a category to check; other archives come back
    // unchanged. A blocked source has a lasting effect: the stored screen-saver choice is replaced
    // by the default collection and the settings' archive is returned, so merely reading a blocked
    // archive can change the settings.
    std::string type = archive[KRXScreenSaverArchiverType].stringValue();
    const char* category = isType(type, KRXScreenSaverArchiverTypeFlickr)    ? "flickr"
                           : isType(type, KRXScreenSaverArchiverTypeHalvern) ? "fotorill"
                                                                              : nullptr;
    if (!category) return archive;
    // Without a parental-control manager nothing can allow the source: fail closed.
    auto* parental = GXParentalControlManagerInterface::shared();
    int32_t mode = parental ? parental->computeAccessModeForApplianceWithCategoryIdentifier(kInternetAppliance, category) : 1;
    if (mode != 1) return archive;
    auto facade = KRXSettingsFacade::sharedInstance();
    // The store has to come first, because the archive returned below is read back from the
    // settings.
    facade->setScreenSaverPhotoCollection(defaultCollection());
    return facade->screenSaverCollectionArchive();
}

std::string KRXScreenSaverArchiver::screenSaverTypeFromArchive(const pf::Value& given) {
    // An archive without a type counts as the built-in nature photos. Animal and flower archives
    // are reported as feeds, which fits the store server and store collection ids that the other
    // readers give for them.
    pf::Value archive = _parentalControlVerificationForArchive(given);
    const pf::Value& type = archive[KRXScreenSaverArchiverType];
    if (!type.isString()) return KRXScreenSaverArchiverTypeDefaultNaturePhotos;
    const std::string& name = type.stringValue();
    if (isType(name, KRXScreenSaverArchiverTypeDefaultAnimalPhotos) || isType(name, KRXScreenSaverArchiverTypeDefaultFlowerPhotos))
        return KRXScreenSaverArchiverTypeFeed;
    return name;
}

pf::Value KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(const pf::Value& given) {
    pf::Value archive = _parentalControlVerificationForArchive(given);
    std::string type = archive[KRXScreenSaverArchiverType].stringValue();
    // The stored id of these two types is the built-in one; the matching store id is returned
    // instead, so that the feed route can recognise it.
    if (isType(type, KRXScreenSaverArchiverTypeDefaultAnimalPhotos)) return pf::Value(kKRXStoreAnimalPhotosCollectionID);
    if (isType(type, KRXScreenSaverArchiverTypeDefaultFlowerPhotos)) return pf::Value(kKRXStoreFlowerPhotosCollectionID);
    const pf::Value& stored = archive[KRXScreenSaverArchiverCollectionID];
    if (!stored.isNull()) return stored;
    // The local reference keeps the collection alive while its id is read through a raw pointer.
    pf::Ref<pf::Object> fallback = defaultCollection();
    auto identifier = collectionIDOf(fallback.get());
    return identifier ? pf::Value(*identifier) : pf::Value();
}

pf::Value KRXScreenSaverArchiver::screenSaverCollectionNameFromArchive(const pf::Value& given) {
    pf::Value archive = _parentalControlVerificationForArchive(given);
    const pf::Value& stored = archive[KRXScreenSaverArchiverCollectionName];
    if (!stored.isNull()) return stored;
    pf::Ref<pf::Object> fallback = defaultCollection();
    auto* collection = asCollection(fallback.get());
    auto name = collection ? collection->title() : std::nullopt;
    return name ? pf::Value(*name) : pf::Value();
}

pf::Value KRXScreenSaverArchiver::screenSaverServerIDFromArchive(const pf::Value& given) {
    pf::Value archive = _parentalControlVerificationForArchive(given);
    std::string type = archive[KRXScreenSaverArchiverType].stringValue();
    const pf::Value& stored = archive[KRXScreenSaverArchiverServerID];
    // These two types were archived with a converted id, which is turned back here into the form
    // used to find the server.
    if (isType(type, KRXScreenSaverArchiverTypeLocal) || isType(type, KRXScreenSaverArchiverTypeAlbumArtLanshare)) {
        auto* utilities = VQLumoraServerIDConversion::shared();
        return utilities ? utilities->lanshareDataServerIDForArchivedServerID(stored) : stored;
    }
    if (isType(type, KRXScreenSaverArchiverTypeDefaultAnimalPhotos) || isType(type, KRXScreenSaverArchiverTypeDefaultFlowerPhotos))
        return pf::Value(kKRXStoreServerID);
    return stored;
}

pf::Ref<KRXDataServer> KRXScreenSaverArchiver::screenSaverServerFromArchive(const pf::Value& archive) {
    pf::Value serverID = screenSaverServerIDFromArchive(archive);
    // Types without a server id have no server to search for.
    if (serverID.isNull()) return nullptr;
    return KRXDataServer::findServerWithServerIDComparator(serverID);
}

pf::Value KRXScreenSaverArchiver::screenSaverCollectionInfoFromArchive(const pf::Value& archive) {
    // Reads the field without the parental check, so the archive passed in should already have
    // been verified, as requestScreenSaverFromArchiveRefreshData does.
    return archive[KRXScreenSaverArchiverCollectionArchive];
}

// MARK: Queries

pf::Ref<KRXDataQuery> KRXScreenSaverArchiver::newItemsQueryForCollection(const pf::Value& collectionIdentifier) {
    // Selects the photos of one collection, grouped by the shuffle property. On a box with 1080p
    // output and no override the range is the first 326; a count of 0 leaves the query without a
    // range.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0,
                                                                            pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto))));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, collectionIdentifier));
    query->setProperties({kKRXDataPropertyPhotoRecordID, kKRXDataPropertyMediaType, kKRXDataPropertyDateCreated,
                          kKRXDataPropertyFaces});
    query->setGroupingProperty(kKRXDataPropertyPhotoShuffle);
    query->setGroupingDirection(1);
    if (uint64_t count = itemsToFetch()) query->setRange(KRXDataQueryMakeRange(0, count));
    return query;
}

// True means that an answer will follow, either from a submitted query or from a started wait.
// False means that nothing has been announced and nothing is pending, so the caller has to
// announce the failure itself.
bool KRXScreenSaverArchiver::_queryScreenSaverDataForArchiveRefreshDataConnect(const pf::Value& archive, bool refresh,
                                                                              bool connect) {
    std::string type = screenSaverTypeFromArchive(archive);
    auto defaultServer = KRXDataServer::defaultServer();
    pf::Ref<KRXDataServer> server = defaultServer;
    uint32_t clientType = kKRXDataClientTypeScript;
    bool albumArt = false;
    if (isType(type, KRXScreenSaverArchiverTypeLocal)) {
        // Refreshing goes to the library that owns the photos; otherwise the default server's
        // photo client is asked. The types below choose between a live source and that photo
        // client in the same way.
        server = refresh ? screenSaverServerFromArchive(archive) : defaultServer;
        clientType = kKRXDataClientTypePhotoApp;
    } else if (isType(type, KRXScreenSaverArchiverTypeHalvern)) {
        clientType = kKRXDataClientTypeCloudPhotos;
    } else if (isType(type, KRXScreenSaverArchiverTypeLumoraMatch)) {
        clientType = refresh ? kKRXDataClientTypeCloudMusic : kKRXDataClientTypePhotoApp;
        albumArt = true;
    } else if (isType(type, KRXScreenSaverArchiverTypeAlbumArtLanshare)) {
        server = refresh ? screenSaverServerFromArchive(archive) : defaultServer;
        clientType = refresh ? kKRXDataClientTypeSharedLibrary : kKRXDataClientTypePhotoApp;
        albumArt = true;
    } else if (isType(type, KRXScreenSaverArchiverTypeFeed)) {
        server = refresh ? screenSaverServerFromArchive(archive) : defaultServer;
        clientType = refresh ? kKRXDataClientTypeScript : kKRXDataClientTypePhotoApp;
    } else if (isType(type, KRXScreenSaverArchiverTypeStaticPhotos)) {
        clientType = kKRXDataClientTypePhotoApp;
    }
    // The archived library is not among the known servers at present.
    if (!server) return false;
    auto client = server->dataClientOfType(clientType);

    // Status 2 is connected. In any other state no query is submitted now: the connection handler
    // calls this method again, without the connect option, once a client is ready.
    if (connect && (!client || client->status() != 2)) {
        // The wait starts before the connection is asked for, so a status change that comes during
        // the call is not missed.
        _waitForClientConnection();
        if (isType(type, KRXScreenSaverArchiverTypeFeed) || isType(type, KRXScreenSaverArchiverTypeHalvern)) {
            if (client) client->connect();
        } else {
            auto* lns = KRXLNSManagerInterface::shared();
            // No connection will come: the saver goes on at once without this library's photos.
            if (!lns || !lns->connectToServer(server.get())) {
                // The observer and timer must be gone before false is returned; otherwise the time
                // limit would announce a second failure after the caller's.
                _stopWaitingForClientConnection();
                return false;
            }
        }
        return true;
    }
    if (!client) return false;

    pf::Value collectionID = screenSaverCollectionIDFromArchive(archive);
    if (collectionID.isNull()) return false;
    pf::Ref<KRXDataQuery> query;
    // Album covers are queried as albums only when refreshing; without a refresh they fall to one
    // of the queries below and read from the photo client.
    if (albumArt && refresh) {
        auto covers = KRXMusicCoversCollection::initWithDataClient(client);
        auto* coversCollection = dynamic_cast<KRXMusicCoversCollection*>(covers.get());
        if (!coversCollection) return false;
        query = coversCollection->newAlbumsQuery();
        if (!query) return false;
        query->setObjectForKey(pf::Value(covers), kQueryCollectionKey);
        query->setObjectForKey(pf::Value(kItemsCompletion), kQueryCompletionKey);
    } else if ((KRXDataClientIsDPAPClient(client.get()) && !isType(type, KRXScreenSaverArchiverTypeAlbumArtLanshare)) ||
               isType(type, KRXScreenSaverArchiverTypeFeed)) {
        pf::Value identifier = collectionID;
        // Such clients are asked with a numeric id: an archived "42" becomes 42, and text without
        // leading digits becomes 0. Feed ids keep their stored form.
        if (!isType(type, KRXScreenSaverArchiverTypeFeed) && collectionID.isString())
            identifier = pf::Value(static_cast<int64_t>(std::strtoll(collectionID.stringValue().c_str(), nullptr, 10)));
        query = newItemsQueryForCollection(identifier);
        // The completion needs the client to build a collection from bare items.
        query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(client)), kQueryClientKey);
        query->setObjectForKey(pf::Value(kItemsCompletion), kQueryCompletionKey);
    } else {
        // The remaining sources are asked for the collection as a whole, and the completion takes
        // the first one returned.
        query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
        query->addProperty(kKRXDataPropertyCollectionMediaItems);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, collectionID));
        if (uint64_t count = itemsToFetch()) query->setRange(KRXDataQueryMakeRange(0, count));
        query->setObjectForKey(pf::Value(kCollectionCompletion), kQueryCompletionKey);
    }
    // Set after the context keys and before the submission, so the completion finds the query
    // complete however soon it runs.
    query->setCompletionFnContext(queryCompleted, nullptr);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
    return true;
}

// MARK: Reopening

void KRXScreenSaverArchiver::requestScreenSaverFromArchive(const pf::Value& archive) {
    requestScreenSaverFromArchiveRefreshData(archive, false);
}

void KRXScreenSaverArchiver::requestScreenSaverFromArchiveRefreshData(const pf::Value& given, bool refresh) {
    // Verified once at the start, so type, server, collection and information below all describe
    // the same source even when a blocked one was replaced.
    pf::Value archive = _parentalControlVerificationForArchive(given);
    std::string type = screenSaverTypeFromArchive(archive);
    pf::Value serverID = screenSaverServerIDFromArchive(archive);
    pf::Value collectionID = screenSaverCollectionIDFromArchive(archive);
    // Turns a false return into the failure announcement, so a source that cannot be queried still
    // gives listeners an answer.
    auto query = [&](bool refreshData, bool connect) {
        if (!_queryScreenSaverDataForArchiveRefreshDataConnect(archive, refreshData, connect))
            _postScreenSaverDataReadyNotificationForCollection(nullptr);
    };

    if (isType(type, KRXScreenSaverArchiverTypeLocal) || isType(type, KRXScreenSaverArchiverTypeLumoraMatch) ||
        isType(type, KRXScreenSaverArchiverTypeAlbumArtLanshare)) {
        // Only a refresh may wait for a connection; a plain request is answered from the default
        // server or fails at once.
        query(refresh, refresh);
    } else if (isType(type, KRXScreenSaverArchiverTypeFlickr)) {
        // Rebuilt from the stored information without a data query; a null result leads to the
        // default photos.
        _postScreenSaverDataReadyNotificationForCollection(
            KRXFlickrCollection::collectionWithCollectionInfo(screenSaverCollectionInfoFromArchive(archive)));
    } else if (isType(type, KRXScreenSaverArchiverTypeHalvern)) {
        auto client = KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeCloudPhotos);
        int32_t status = client ? client->status() : -1;
        // This type ignores the refresh argument and goes by the client's state. Status 1 waits
        // without calling connect again, 3 tries to connect once more, and 2 queries directly. A
        // missing client counts as -1 and gets the default photos.
        if (status == 1) {
            _waitForClientConnection();
        } else if (status == 3) {
            query(true, true);
        } else if (status == 2) {
            query(true, false);
        } else {
            _postScreenSaverDataReadyNotificationForCollection(nullptr);
        }
    } else if (isType(type, KRXScreenSaverArchiverTypeFeed)) {
        // Animal and flower archives arrive here as feeds of the store server. When the collection
        // is marked as local, the built-in photos are announced without the network: kind 1 for
        // animals, 2 for flowers and 0 for any other id.
        if (serverID == pf::Value(kKRXStoreServerID) && collectionID.isString() &&
            isLMRSFeedCollectionReadFromLocal(*KRXMerchantCoordinator::sharedInstance(), collectionID.stringValue())) {
            const std::string& id = collectionID.stringValue();
            int64_t kind = id == kKRXStoreAnimalPhotosCollectionID ? 1 : id == kKRXStoreFlowerPhotosCollectionID ? 2 : 0;
            _postScreenSaverDataReadyNotificationForCollection(builtInCollection(kind));
        } else {
            query(refresh, refresh);
        }
    } else if (isType(type, KRXScreenSaverArchiverTypeDefaultNaturePhotos)) {
        _postScreenSaverDataReadyNotificationForCollection(builtInCollection(0));
    } else if (isType(type, KRXScreenSaverArchiverTypeStaticPhotos)) {
        // Reads from the default server's photo client and does not wait for it: an unavailable
        // client means the default photos.
        query(false, false);
    } else {
        // A former service's archive names nothing that still exists: the default stands in.
        _postScreenSaverDataReadyNotificationForCollection(nullptr);
    }
}

pf::Value KRXScreenSaverArchiver::_providerForCollection(const pf::Ref<pf::Object>& object) {
    // Null means that no provider fits; the announcement then leaves the provider key out.
    auto* collection = asCollection(object.get());
    if (!collection) return {};
    auto identifier = collection->collectionID();
    // Built-in photos are handed over as a plain list of assets and need no control factory.
    if (identifier && (*identifier == kKRXScreenSaverNaturePhotoCollectionID ||
                       *identifier == kKRXScreenSaverAnimalPhotoCollectionID ||
                       *identifier == kKRXScreenSaverFlowerPhotoCollectionID)) {
        pf::Value assets = pf::Value::array();
        for (const auto& asset : collection->mediaAssets())
            if (asset.object()) assets.append(pf::Value(asset.object()));
        return pf::Value(pf::Ref<pf::Object>(GXImageProxyProvider::providerWithAssets(assets)));
    }
    // The types are compared as they stand: a photo-sharing photo is a kind of photo too, but its
    // collection needs the service's own provider.
    auto hasType = [&](const pf::Ref<GXMediaType>& wanted) {
        for (const auto& type : collection->mediaTypes())
            if (type.get() == wanted.get()) return true;
        return false;
    };
    pf::IRef<GXPhotoProviderForCollection> provider;
    if (hasType(GXMediaType::photo())) {
        provider = GXPhotoProviderForCollection::providerForCollectionControlFactory(object,
                                                                                    GXPhotoControlFactory::standardFactory());
    } else if (hasType(GXMediaType::flickrPhoto())) {
        // The collection is registered with the monitor before the provider that shows its photos
        // is created.
        if (auto* monitor = KRXFlickrMonitor::sharedInstance()) monitor->registerCollectionForDataMonitoring(object.get());
        provider = KRXFlickrProviderForCollection::providerForCollection(object);
        if (provider) provider->setVendPhotoDataOnly(true);
    }
    return provider ? pf::Value(provider.object()) : pf::Value();
}

void KRXScreenSaverArchiver::_postScreenSaverDataReadyNotificationForCollection(const pf::Ref<pf::Object>& given) {
    if (!pf::Thread::isMainThread()) {
        // Listeners build controls: the announcement belongs on the main thread.
        pf::RunLoop::performOnMainThread([given] { _postScreenSaverDataReadyNotificationForCollection(given); });
        return;
    }
    bool success = static_cast<bool>(given);
    pf::Ref<pf::Object> collection = success ? given : defaultCollection();
    pf::Value userInfo = pf::Value::dictionary({{KRXScreenSaverUnarchiveSuccededKey, success}});
    // With no default collection either, the notification still goes out, marked as failed and
    // without this key.
    if (collection) userInfo.setObjectForKey(pf::Value(collection), KRXScreenSaverCollectionKey);
    pf::Value provider = _providerForCollection(collection);
    if (!provider.isNull()) userInfo.setObjectForKey(provider, KRXScreenSaverProviderKey);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(KRXScreenSaverDataReadyNotification, nullptr,
                                                                               userInfo);
}

// MARK: Waiting for a connection

void KRXScreenSaverArchiver::_waitForClientConnection() {
    ConnectionWait& wait = connectionWait();
    // Repeated calls share one observer, so one status change is handled once, but each call
    // starts the full time limit again.
    if (!wait.observer) {
        wait.observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientStatusDidChangeNotification, nullptr, nullptr,
            [](pf::Notification* notification) { _dataClientConnectionHandler(notification); });
    }
    if (wait.timer) wait.timer->invalidate();
    // A client that never reaches an end state must not leave the saver without photos.
    wait.timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kConnectionWaitSeconds, false, [](pf::Timer*) {
        // The wait is ended before the announcement, so a listener that requests photos again
        // starts from a clean state.
        _stopWaitingForClientConnection();
        _postScreenSaverDataReadyNotificationForCollection(nullptr);
    });
}

void KRXScreenSaverArchiver::_stopWaitingForClientConnection() {
    ConnectionWait& wait = connectionWait();
    // Does nothing harmful when no wait is running, so callers need not check first.
    if (wait.observer) pf::NotificationCenter::defaultCenter()->removeObserver(wait.observer.get());
    if (wait.timer) wait.timer->invalidate();
    wait = {};
}

void KRXScreenSaverArchiver::_dataClientConnectionHandler(pf::Notification* notification) {
    auto* client = notification ? dynamic_cast<KRXDataClient*>(notification->object()) : nullptr;
    if (!client) return;
    auto server = client->dataServer();
    bool feedClient = server && (server->serverType() & kKRXDataServerTypeChannel);
    uint32_t type = client->clientType();
    // Status changes of other kinds of client leave the wait running.
    if (!(type & kKRXDataClientTypePhotoApp) && !feedClient && !(type & kKRXDataClientTypeCloudPhotos)) return;
    int32_t status = client->status();
    // Status 3 ends the wait as failed and 2 as connected; any other status is a step on the way
    // and keeps both observer and timer.
    if (status == 3) {
        _stopWaitingForClientConnection();
        _postScreenSaverDataReadyNotificationForCollection(nullptr);
    } else if (status == 2) {
        // Stopped before the query is made, so a further status change cannot submit a second one
        // and the time limit cannot announce a failure over it.
        _stopWaitingForClientConnection();
        // Read from the settings now, not remembered from the request, so a choice made during the
        // wait is the one that opens. The connect option is off because the client has just
        // connected, which also prevents a new wait.
        pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
        if (!_queryScreenSaverDataForArchiveRefreshDataConnect(archive, true, false))
            _postScreenSaverDataReadyNotificationForCollection(nullptr);
    }
}

void KRXScreenSaverArchiver::_resetForTesting() { _stopWaitingForClientConnection(); }

// MARK: Static photos

pf::Ref<pf::Object> KRXScreenSaverArchiver::collectionForScreenSaverNameCollectionInfoImageURLs(
    const std::string& name, const pf::Value& collectionInfo, const std::vector<pf::URL>& imageURLs) {
    auto collection = pf::make<GXPhotoMediaCollection>(collectionInfo);
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const pf::URL& url : imageURLs) {
        // A template application's file URL would show the box's own files.
        std::string scheme = url.scheme();
        // Of "http", "https" and "file" addresses the last is skipped, and the others keep their
        // order. If none remain, the collection is still returned, without photos.
        if (scheme != "http" && scheme != "https") continue;
        assets.push_back(pf::IRef<GXMediaAsset>(pf::make<GXPhotoURLMediaAsset>(url)));
    }
    collection->setMediaAssets(std::move(assets));
    // archiveForCollection recognises static photos by this id alone; with another id the
    // collection could not be archived as that type.
    collection->setCollectionID(std::string(kKRXStaticPhotosScreenSaverCollectionID));
    collection->setCollectionName(name);
    return collection;
}

// MARK: The installed archiver

namespace {

// Lets code that knows only the interface reach the static archiver. It holds no state; the calls
// pass straight through, except that ids and names are narrowed to optional strings.
class InstalledArchiver final : public KRXScreenSaverArchiverInterface {
public:
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value& customKeys) override {
        return KRXScreenSaverArchiver::archiveForCollectionCustomKeys(collection, customKeys);
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override {
        return KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive);
    }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value& identifier) override {
        return KRXScreenSaverArchiver::newItemsQueryForCollection(identifier);
    }
    std::optional<std::string> screenSaverServerIDFromArchive(const pf::Value& archive) override {
        pf::Value id = KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive);
        // A server id that is not a string, such as a number, comes back as empty here; the static
        // method returns it in its original form.
        return id.isString() ? std::optional<std::string>(id.stringValue()) : std::nullopt;
    }
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        pf::Value id = KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
        // Numeric collection ids are likewise reported as empty.
        return id.isString() ? std::optional<std::string>(id.stringValue()) : std::nullopt;
    }
    std::optional<std::string> screenSaverCollectionNameFromArchive(const pf::Value& archive) override {
        pf::Value name = KRXScreenSaverArchiver::screenSaverCollectionNameFromArchive(archive);
        return name.isString() ? std::optional<std::string>(name.stringValue()) : std::nullopt;
    }
    pf::Value screenSaverCollectionInfoFromArchive(const pf::Value& archive) override {
        return KRXScreenSaverArchiver::screenSaverCollectionInfoFromArchive(archive);
    }
    pf::Ref<pf::Object> collectionForScreenSaverNameCollectionInfoImageURLs(const std::string& name,
                                                                         const pf::Value& collectionInfo,
                                                                         const std::vector<pf::URL>& imageURLs) override {
        return KRXScreenSaverArchiver::collectionForScreenSaverNameCollectionInfoImageURLs(name, collectionInfo, imageURLs);
    }
};

}  // namespace

void KRXScreenSaverArchiver::installShared() {
    // A static object, because the interface receives its bare address, which has to stay valid
    // after this call returns. Calling again installs the same object.
    static InstalledArchiver archiver;
    KRXScreenSaverArchiverInterface::setShared(&archiver);
}
