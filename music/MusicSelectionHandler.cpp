#include "music/MusicSelectionHandler.h"

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueue.h"
#include "music/MusicController.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/core/controllers/GXApplicationStackManager.h"
#include "ui/core/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kUnavailableSound = 18;

// The songs one query of a collection finds, as a plain list: Select plays a song, Play plays
// them all. It stands where the library's own item and album lists are not built.
class CollectionSongsController final : public MusicController {
public:
    using Builder = pf::Ref<KRXDataQuery> (*)(const KRXDataCollection&);

    CollectionSongsController(pf::Ref<KRXDataCollection> collection, Builder builder, pf::Ref<KRXDataClient> client,
                              uint32_t clientType)
        : MusicController(std::move(client), clientType), _collection(std::move(collection)), _builder(builder) {
        setDepthLimited(true);
        pf::Value name = _collection->valueForProperty(kKRXDataPropertyName);
        if (name.isString()) mediaMenuView()->setTitle(name.stringValue());
    }

    pf::Ref<KRXDataQuery> newDataQuery() override {
        pf::Ref<KRXDataQuery> query = _builder(*_collection);
        if (!query) return nullptr;
        addPropertiesForSongsQuery(query.get());
        query->addDataQueryFilter(songsAndMusicVideosFilterWithAudiobook(true));
        return query;
    }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return int32_t(data().count()); }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override {
        return pf::Ref<GXControl>(songMenuItemForSong(dataItemAtIndexPath(path)));
    }
    pf::Ref<KRXDataItem> dataItemAtIndexPath(const pf::IndexPath& path) override {
        if (path.row() < 0 || size_t(path.row()) >= data().count()) return nullptr;
        return data()[size_t(path.row())].objectValueAs<KRXDataItem>();
    }
    bool listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) override {
        pf::Ref<KRXDataItem> song = path ? dataItemAtIndexPath(*path) : nullptr;
        auto* players = GXMediaPlayerManagerInterface::shared();
        if (!song || !players) return false;
        players->presentKRXMediaAsset(song, pf::Value());
        return true;
    }
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath&) override { return newDataQuery(); }
    void playQueryComplete(KRXDataQuery& query) override { playResultsOfQuery(query); }

private:
    ~CollectionSongsController() override = default;

    pf::Ref<KRXDataCollection> _collection;
    Builder _builder;
};

pf::Ref<GXController> songsOf(const pf::Ref<KRXDataCollection>& collection, CollectionSongsController::Builder builder,
                              const pf::Ref<KRXDataClient>& client, uint32_t clientType) {
    if (!collection) return nullptr;
    return pf::make<CollectionSongsController>(collection, builder, client, clientType);
}

}  // namespace

MusicSelectionHandler::MusicSelectionHandler(pf::Ref<KRXDataClient> dataClient, uint32_t clientType)
    : _dataClient(std::move(dataClient)), _clientType(clientType) {}

MusicSelectionHandler::~MusicSelectionHandler() = default;

bool MusicSelectionHandler::handleSelectionForControl(GXControl& control) {
    pf::Value object = control.object();
    if (object.isNull()) return false;
    if (auto item = object.objectValueAs<KRXDataItem>()) {
        if (_dataClient && _dataClient->supportsProperty(kKRXDataPropertyIsMediaAvailable) &&
            !item->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue(true)) {
            GXSoundHandler::playSound(kUnavailableSound);
        } else if (KRXPlayQueue::isQueueingEnabled() && KRXPlayQueue::isQueueValidForDataClient(_dataClient.get())) {
            // The user is building a queue from this library: the song joins the end of Up Next.
            pf::Ref<GXStreamingMediaAsset> asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
            KRXPlayQueue::enqueueItemAction(pf::Value(pf::Ref<pf::Object>(asset)), KRXPlayQueueActionAddToQueue);
        } else if (auto* players = GXMediaPlayerManagerInterface::shared()) {
            players->presentKRXMediaAsset(item, pf::Value());
        }
        return true;
    }
    pf::Ref<KRXDataCollection> collection = object.objectValueAs<KRXDataCollection>();
    pf::Ref<GXController> screen = collection ? controllerForCollection(collection, _dataClient, _clientType) : nullptr;
    if (!screen) return true;
    GXSoundHandler::playSound(kSelectionSound);
    if (GXControllerStack* controllers = GXApplicationStackManager::sharedInstance()->stack())
        controllers->pushController(screen);
    return true;
}

pf::Ref<GXController> MusicSelectionHandler::controllerForCollection(const pf::Ref<KRXDataCollection>& collection,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t clientType) {
    if (!collection) return nullptr;
    pf::Value kind = collection->valueForProperty(kKRXDataPropertyCollectionType);
    if (!kind.isString()) return nullptr;
    const std::string& type = kind.stringValue();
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

pf::Ref<GXController> MusicSelectionHandler::songsControllerForPlaylist(const pf::Ref<KRXDataCollection>& playlist,
                                                                        const pf::Ref<KRXDataClient>& client,
                                                                        uint32_t clientType) {
    if (!playlist || !MusicController::newItemsQueryForPlaylist(*playlist)) return nullptr;
    return songsOf(playlist, &MusicController::newItemsQueryForPlaylist, client, clientType);
}

pf::Ref<GXController> MusicSelectionHandler::songsControllerForAlbum(const pf::Ref<KRXDataCollection>& album,
                                                                     const pf::Ref<KRXDataClient>& client,
                                                                     uint32_t clientType) {
    return songsOf(album, &MusicController::newItemsQueryForAlbum, client, clientType);
}

pf::Ref<GXController> MusicSelectionHandler::songsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                                      const pf::Ref<KRXDataClient>& client,
                                                                      uint32_t clientType) {
    return songsOf(
        artist, [](const KRXDataCollection& of) { return MusicController::newSongsQueryForArtist(&of); }, client,
        clientType);
}

pf::Ref<GXController> MusicSelectionHandler::albumsControllerForArtist(const pf::Ref<KRXDataCollection>& artist,
                                                                       const pf::Ref<KRXDataClient>& client,
                                                                       uint32_t clientType) {
    // Until the album lists are built, the artist's songs stand for its albums.
    return songsControllerForArtist(artist, client, clientType);
}
