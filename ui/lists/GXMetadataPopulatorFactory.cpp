/*
 * Maps a media object to the shared populator that can fill a metadata display from it.
 * populatorForAsset sorts the object into asset or collection, the matching private method turns
 * its type into a Slot, and populatorInSlot makes or reuses the populator there. A new media type
 * needs a row in the table; a new populator class also needs a Slot and a case in makePopulator.
 */
#include "ui/lists/GXMetadataPopulatorFactory.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "ui/lists/GXAudiobookMetadataPopulator.h"
#include "ui/lists/GXMelviraMetadataPopulator.h"
#include "ui/lists/GXMovieMetadataPopulator.h"
#include "ui/lists/GXMovieTrailerMetadataPopulator.h"
#include "ui/lists/GXMusicAlbumMetadataPopulator.h"
#include "ui/lists/GXMusicVideoMetadataPopulator.h"
#include "ui/lists/GXPodcastMetadataPopulator.h"
#include "ui/lists/GXRSSMetadataPopulator.h"
#include "ui/lists/GXRadioMetadataPopulator.h"
#include "ui/lists/GXSongMetadataPopulator.h"
#include "ui/lists/GXTVShowMetadataPopulator.h"
#include "ui/lists/GXYTMetadataPopulator.h"

#include <utility>
#include <vector>

namespace {

using Slot = GXMetadataPopulatorFactory::Slot;

// Media types in the order they are tested, each with the populator of its kind.
const std::vector<std::pair<pf::Ref<GXMediaType>, Slot>>& mediaTypeTable() {
    // Built on the first call and never deleted, so it stays usable while other statics are
    // destroyed at exit.
    static const auto* table = new std::vector<std::pair<pf::Ref<GXMediaType>, Slot>>{
        {GXMediaType::TVShow(), Slot::TVShow},
        {GXMediaType::podcast(), Slot::Podcast},
        {GXMediaType::streamingPodcast(), Slot::Podcast},
        {GXMediaType::podcastSubscription(), Slot::Podcast},
        {GXMediaType::lumoraU(), Slot::Podcast},
        {GXMediaType::musicVideo(), Slot::MusicVideo},
        {GXMediaType::song(), Slot::Song},
        {GXMediaType::syncedInternetRadioStation(), Slot::Radio},
        {GXMediaType::internetRadioStation(), Slot::Radio},
        {GXMediaType::movie(), Slot::Movie},
        {GXMediaType::movieTrailer(), Slot::MovieTrailer},
        {GXMediaType::songPreview(), Slot::Song},
        {GXMediaType::musicVideoPreview(), Slot::MusicVideo},
        {GXMediaType::TVShowPreview(), Slot::RSS},
        {GXMediaType::moviePreview(), Slot::RSS},
        {GXMediaType::audioBook(), Slot::Audiobook},
        {GXMediaType::ytVideo(), Slot::YT},
        {GXMediaType::melvira(), Slot::Melvira},
    };
    return *table;
}

// A new Slot has to stand before Count, which sizes _populators. The switch has no default, so a
// compiler that warns about unhandled enumerators can point out a Slot without a case.
pf::Ref<GXBaseMetadataPopulator> makePopulator(Slot slot) {
    switch (slot) {
    case Slot::TVShow: return pf::make<GXTVShowMetadataPopulator>();
    case Slot::Podcast: return pf::make<GXPodcastMetadataPopulator>();
    case Slot::MusicVideo: return pf::make<GXMusicVideoMetadataPopulator>();
    case Slot::Song: return pf::make<GXSongMetadataPopulator>();
    case Slot::Movie: return pf::make<GXMovieMetadataPopulator>();
    case Slot::MovieTrailer: return pf::make<GXMovieTrailerMetadataPopulator>();
    case Slot::RSS: return pf::make<GXRSSMetadataPopulator>();
    case Slot::Audiobook: return pf::make<GXAudiobookMetadataPopulator>();
    case Slot::MusicAlbum: return pf::make<GXMusicAlbumMetadataPopulator>();
    case Slot::YT: return pf::make<GXYTMetadataPopulator>();
    case Slot::Melvira: return pf::make<GXMelviraMetadataPopulator>();
    case Slot::Radio: return pf::make<GXRadioMetadataPopulator>();
    // Pictures have no populator of their own; the slot stays empty.
    case Slot::Image:
    case Slot::Count: return nullptr;
    }
    return nullptr;
}

}  // namespace

GXMetadataPopulatorFactory::GXMetadataPopulatorFactory(SingletonKey) {}
GXMetadataPopulatorFactory::~GXMetadataPopulatorFactory() = default;

pf::IRef<GXMetadataPopulator> GXMetadataPopulatorFactory::populatorInSlot(Slot slot) {
    // Held by reference, so the new populator lands in the array and later calls return the same
    // one. The slot must be below Count or the index runs past the end. A slot that yields null is
    // tried again at each call.
    pf::Ref<GXBaseMetadataPopulator>& populator = _populators[size_t(slot)];
    if (!populator) populator = makePopulator(slot);
    return populator;
}

pf::IRef<GXMetadataPopulator> GXMetadataPopulatorFactory::populatorForAsset(const pf::Value& asset) {
    // An object that is neither an asset nor a collection ends in null, as does one of an unlisted
    // type, so callers have to test the result.
    if (auto* item = GXBaseMetadataPopulator::assetOf(asset)) return _populatorForMediaAsset(*item);
    if (auto* collection = GXBaseMetadataPopulator::collectionOf(asset)) return _populatorForMediaCollection(*collection);
    return nullptr;
}

pf::IRef<GXMetadataPopulator> GXMetadataPopulatorFactory::_populatorForMediaAsset(const GXMediaAsset& asset) {
    pf::Ref<GXMediaType> type = asset.mediaType();
    for (const auto& [candidate, slot] : mediaTypeTable()) {
        // The first equal type wins; a type without a row gets no general populator in its place.
        if (candidate == type) return populatorInSlot(slot);
    }
    return nullptr;
}

pf::IRef<GXMetadataPopulator> GXMetadataPopulatorFactory::_populatorForMediaCollection(
    const GXMediaCollection& collection) {
    pf::Ref<GXMediaCollectionType> type = collection.collectionType();
    if (type == GXMediaCollectionType::lumoraAlbum() || type == GXMediaCollectionType::compoundLumoraAlbum()) {
        // An album holding one episode is shown as that episode; one of several is neither.
        int episodes = 0;
        // Skips empty entries and ignores other kinds: twelve songs and one episode count as 1 and
        // get the TV show populator, while an empty album counts as 0 and gets the music album
        // one.
        for (const auto& asset : collection.mediaAssets())
            if (asset && asset->mediaType() == GXMediaType::TVShow()) ++episodes;
        if (episodes == 0) return populatorInSlot(Slot::MusicAlbum);
        // Only the populator is chosen here. The episode is not handed back, so a caller that
        // passes on its own datum passes the collection.
        if (episodes == 1) return populatorInSlot(Slot::TVShow);
        return nullptr;
    }
    if (type == GXMediaCollectionType::podcastCollection()) return populatorInSlot(Slot::Podcast);
    return nullptr;
}
