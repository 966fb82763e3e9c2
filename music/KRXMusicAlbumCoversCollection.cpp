/*
 * Turns a music library's albums into screen saver photos. The flow is that newAlbumsQuery()
 * describes what to fetch, the results come back through setAlbums(), and mediaAssets() makes the
 * photos from them when first asked. The albums and the photos built from them are guarded by the
 * base's lock, while the client and its type are const and read without it.
 */
#include "music/KRXMusicAlbumCoversCollection.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <mutex>

namespace {

// A computer's shared library and the cloud library hold more than music; their albums are
// asked for by their songs.
constexpr uint32_t kSongLibraryTypes = 2 | 32;

}  // namespace

// The type is read from the _dataClient member, not the parameter, which has been moved from by
// then; this relies on _dataClient being declared first. Without a client the type is 0.
KRXMusicAlbumCoversCollection::KRXMusicAlbumCoversCollection(pf::Ref<KRXDataClient> client)
    : GXPhotoMediaCollection(pf::Value::dictionary()),
      _dataClient(std::move(client)),
      _dataClientType(_dataClient ? _dataClient->clientType() : 0) {}

KRXMusicAlbumCoversCollection::~KRXMusicAlbumCoversCollection() = default;

pf::Ref<KRXMusicAlbumCoversCollection> KRXMusicAlbumCoversCollection::initWithDataClient(
    const pf::Ref<KRXDataClient>& client) {
    return pf::make<KRXMusicAlbumCoversCollection>(client);
}

pf::Value KRXMusicAlbumCoversCollection::albums() const {
    std::lock_guard guard(lock());
    return _albums;
}

pf::Ref<KRXDataQuery> KRXMusicAlbumCoversCollection::newAlbumsQuery() const {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    // A bit test: type 2 gives 2 & 34 = 2 and gets the song filter, while type 4 gives 0 and asks
    // for albums unfiltered.
    if (_dataClientType & kSongLibraryTypes)
        query->addDataQueryFilter(
            KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, pf::Value(kKRXDataTypeSong)));
    query->setRange(KRXDataQueryMakeRange(0, kAlbumsQueryLength));
    return query;
}

void KRXMusicAlbumCoversCollection::setAlbums(const pf::Value& albums) {
    std::lock_guard guard(lock());
    _albums = albums;
    // Dropped under the same lock as the new albums are set, so no caller gets photos of the old
    // albums afterwards.
    _assets.reset();
}

std::vector<pf::IRef<GXMediaAsset>> KRXMusicAlbumCoversCollection::mediaAssets() const {
    std::lock_guard guard(lock());
    if (_assets) return *_assets;
    // Returns without filling _assets, so having no albums yet is not remembered as a result.
    if (!_albums.isArray() || _albums.count() == 0) return {};
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const pf::Value& album : _albums.arrayValue()) {
        pf::Ref<GXStreamingPhotoAsset> asset =
            GXStreamingPhotoAsset::initWithKRXMediaCollectionDataClient(album.objectValueAs<KRXDataCollection>(), _dataClient);
        // An album that yields no photo is left out, so there can be fewer photos than albums.
        if (!asset) continue;
        asset->setUseForScreenSaver(true);
        assets.push_back(pf::IRef<GXMediaAsset>(asset));
    }
    _assets = std::move(assets);
    return *_assets;
}

std::vector<pf::Ref<GXMediaType>> KRXMusicAlbumCoversCollection::mediaTypes() const { return {GXMediaType::photo()}; }

// Also serves as the collection's name and ID, so without a client or server all three are absent.
std::optional<std::string> KRXMusicAlbumCoversCollection::title() const {
    if (_dataClientType == kKRXDataClientTypeCloudMusic) return localizedStoreString("LumoraMatchTitle");
    pf::Ref<KRXDataServer> server = _dataClient ? _dataClient->dataServer() : nullptr;
    if (!server) return std::nullopt;
    return server->name();
}
