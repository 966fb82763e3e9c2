/*
 * Turns a Select on a control into playback or a newly pushed screen, depending on the object the
 * control carries. A media item ends in a refusal sound, in the active queue or at the shared
 * media player. A collection goes through controllerForCollection, which picks a builder by the
 * collection's type. The builders only make a screen; pushing it is left to
 * handleSelectionForControl. They are static and work from their arguments alone, so other code
 * can use them without a handler.
 */
#include "music/MusicSelectionHandler.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicAlbumsController.h"
#include "music/MusicItemsController.h"
#include "music/MusicController.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kUnavailableSound = 18;

}  // namespace

MusicSelectionHandler::MusicSelectionHandler(pf::Ref<KRXDataClient> dataClient, uint32_t clientType)
    : _dataClient(std::move(dataClient)), _clientType(clientType) {}

MusicSelectionHandler::~MusicSelectionHandler() = default;

// The result says whether the control carried an object, not whether something played or opened.
// An object that is neither a media item nor a collection still gives true, silently.
bool MusicSelectionHandler::handleSelectionForControl(GXControl& control) {
    pf::Value object = control.object();
    if (object.isNull()) return false;
    if (auto item = object.objectValueAs<KRXDataItem>()) {
        // Availability is tested before queueing, so an unavailable song is not added to the queue
        // either. The item is asked only if the client supports the property, and true is the
        // fallback for its value: a song is refused on an explicit false.
        if (_dataClient && _dataClient->supportsProperty(kKRXDataPropertyIsMediaAvailable) &&
            !item->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue(true)) {
            GXSoundHandler::playSound(kUnavailableSound);
        } else if (KRXPlayQueue::isQueueingEnabled() && KRXPlayQueue::isQueueValidForDataClient(_dataClient.get())) {
            // The user is building a queue from this library: the song joins the end of Up Next.
            pf::Ref<GXStreamingMediaAsset> asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
            // The queue receives a streaming asset built from the item, not the item itself.
            KRXPlayQueue::enqueueItemAction(pf::Value(pf::Ref<pf::Object>(asset)), KRXPlayQueueActionAddToQueue);
        } else if (auto* players = GXMediaPlayerManagerInterface::shared()) {
            players->presentKRXMediaAsset(item, pf::Value());
        }
        // Also reached when no player manager is installed: nothing plays, yet the selection
        // counts as handled.
        return true;
    }
    pf::Ref<KRXDataCollection> collection = object.objectValueAs<KRXDataCollection>();
    pf::Ref<GXController> screen = collection ? controllerForCollection(collection, _dataClient, _clientType) : nullptr;
    if (!screen) return true;
    // Comes after the null test, so a collection that opens nothing makes no sound.
    GXSoundHandler::playSound(kSelectionSound);
    // Without a controller stack the new screen is simply released when this method returns.
    if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack())
        controllers->pushController(screen);
    return true;
}

// The type must be a string equal to one of the three known ones; a missing or different type
// gives null, which the caller takes as nothing to open.
pf::Ref<GXController> MusicSelectionHandler::controllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t clientType) {
    if (!collection) return nullptr;
    pf::Value kind = collection->valueForProperty(kKRXDataPropertyCollectionType);
    if (!kind.isString()) return nullptr;
    const std::string& type = kind.stringValue();
    // The count decides the screen: 0 or 1 leads to the songs, 2 or more to the list of albums.
    if (type == kKRXDataPropertyCollectionTypeArtist) {
        // An artist of one album goes straight to its songs.
        if (collection->valueForProperty(kKRXDataPropertyCollectionCollectionCount).intValue() < 2)
            return songsControllerForArtist(collection, client, clientType);
        return albumsControllerForArtist(collection, client, clientType);
    }
    if (type == kKRXDataPropertyCollectionTypeAlbum) return songsControllerForAlbum(collection, client, clientType);
    if (type == kKRXDataPropertyCollectionTypePlaylist) return songsControllerForPlaylist(collection, client, clientType);
    return nullptr;
}

// This builder and the three below repeat the null test because they are public and can be called
// without passing through controllerForCollection.
pf::Ref<GXController> MusicSelectionHandler::songsControllerForPlaylist(const pf::Ref<KRXDataCollection>& playlist,
                                                                        const pf::Ref<KRXDataClient>& client,
                                                                        uint32_t clientType) {
    if (!playlist) return nullptr;
    return MusicItemsController::songsControllerForPlaylist(playlist, client, clientType);
}

pf::Ref<GXController> MusicSelectionHandler::songsControllerForAlbum(const pf::Ref<KRXDataCollection>& album,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t clientType) {
    if (!album) return nullptr;
    return MusicItemsController::songsControllerForAlbum(album, std::nullopt, false, client, clientType);
}

pf::Ref<GXController> MusicSelectionHandler::songsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                                      const pf::Ref<KRXDataClient>& client,
                                                                      uint32_t clientType) {
    if (!artist) return nullptr;
    auto songs = MusicItemsController::songsControllerForArtist(artist, std::nullopt, client, clientType);
    // Sorting by name is switched off before the screen is handed out, so the setting is in place
    // by the time it is pushed. The album and playlist builders leave their screens' setting
    // alone.
    if (songs) songs->setSortItemsByName(false);
    return songs;
}

pf::Ref<GXController> MusicSelectionHandler::albumsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                                       const pf::Ref<KRXDataClient>& client,
                                                                       uint32_t clientType) {
    if (!artist) return nullptr;
    return MusicAlbumsController::albumsControllerForArtist(artist, std::nullopt, client, clientType);
}
