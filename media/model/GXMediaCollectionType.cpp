/*
 * Keeps one shared instance for each kind of collection, and builds the groups of kinds and the
 * sort order of playlists on top of them. An accessor creates its instance on first use and caches
 * a raw pointer to it, so later calls skip the lock. Because a kind is a single object, the
 * ordering code tells kinds apart by address and not by their text.
 */
#include "media/model/GXMediaCollectionType.h"

#include "platform/base/Format.h"

#include <atomic>
#include <cstddef>
#include <mutex>

namespace {

// Allocated once and never freed, so the mutex still works for code that runs while static objects
// are destroyed at exit.
std::recursive_mutex& classLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

}  // namespace

pf::Ref<GXMediaCollectionType> GXMediaCollectionType::accessor(
    std::atomic<GXMediaCollectionType*>& slot, const char* typeString) {
    // The usual path takes no lock. The acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished object.
    if (GXMediaCollectionType* existing = slot.load(std::memory_order_acquire))
        return pf::Ref(existing);
    std::lock_guard lock(classLock());
    // Looked up again because another thread may have filled the slot while this one waited for
    // the lock; without this, create() could run twice for one slot.
    if (GXMediaCollectionType* existing = slot.load(std::memory_order_acquire))
        return pf::Ref(existing);
    // GXType's registry keeps the instance alive for the rest of the process.
    pf::Ref<GXMediaCollectionType> type = create(typeString);
    slot.store(type.get(), std::memory_order_release);
    return type;
}

// The static sits inside the generated function, which gives each kind its own slot; with a common
// slot, the first kind created would be returned for all of them.
#define GX_COLLECTION_TYPE_ACCESSOR(name, string)                                                 \
    pf::Ref<GXMediaCollectionType> GXMediaCollectionType::name() {                                \
        static std::atomic<GXMediaCollectionType*> slot{nullptr};                                 \
        return accessor(slot, string);                                                            \
    }
GX_COLLECTION_TYPE_ACCESSOR(unknown, "Unknown")
GX_COLLECTION_TYPE_ACCESSOR(lumoraPlaylist, "music library playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraSmartPlaylist, "music library smart playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraPurchasesPlaylist, "music library purchases playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraFolderPlaylist, "music library folder playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraInternetRadioPlaylist, "music library internet radio playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraMainMerrowPlaylist, "music library main merrow playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraMerrowMix, "Lumora merrow mix")
GX_COLLECTION_TYPE_ACCESSOR(lumoraSavedMerrowPlaylist, "music library saved merrow playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraMainOnTheGoPlaylist, "music library main on-the-go playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraSavedOnTheGoPlaylist, "music library saved on-the-go playlist")
GX_COLLECTION_TYPE_ACCESSOR(lumoraAlbum, "Music library album")
GX_COLLECTION_TYPE_ACCESSOR(lumoraArtist, "Music library artist")
GX_COLLECTION_TYPE_ACCESSOR(pixendraSlideshow, "Photo slideshow")
GX_COLLECTION_TYPE_ACCESSOR(pixendraAlbum, "Photo album")
GX_COLLECTION_TYPE_ACCESSOR(pixendraEvent, "Photo Event")
GX_COLLECTION_TYPE_ACCESSOR(pixendraFaces, "Photo Faces")
GX_COLLECTION_TYPE_ACCESSOR(pixendraFolder, "Photo folder")
GX_COLLECTION_TYPE_ACCESSOR(movieTrailer, "movie trailer")
GX_COLLECTION_TYPE_ACCESSOR(podcastCollection, "podcast collection")
GX_COLLECTION_TYPE_ACCESSOR(podcastSubscriptionCollection, "podcast subscription collection")
GX_COLLECTION_TYPE_ACCESSOR(video, "video")
GX_COLLECTION_TYPE_ACCESSOR(videoSlideshow, "videoSlideshow")
GX_COLLECTION_TYPE_ACCESSOR(compoundLumoraAlbum, "compound Lumora album")
GX_COLLECTION_TYPE_ACCESSOR(compoundLumoraArtist, "compound Lumora artist")
GX_COLLECTION_TYPE_ACCESSOR(genre, "genre")
GX_COLLECTION_TYPE_ACCESSOR(composer, "composer")
#undef GX_COLLECTION_TYPE_ACCESSOR

std::vector<pf::Ref<GXMediaCollectionType>> GXMediaCollectionType::playlistCollectionTypes() {
    // Does not include lumoraMainMerrowPlaylist, although playlistRank() gives it a place, so
    // neither list can stand in for the other.
    return {lumoraPlaylist(),          lumoraSavedMerrowPlaylist(), lumoraMainOnTheGoPlaylist(),
            lumoraSavedOnTheGoPlaylist(), lumoraFolderPlaylist(),   lumoraSmartPlaylist(),
            lumoraPurchasesPlaylist()};
}

std::vector<pf::Ref<GXMediaCollectionType>> GXMediaCollectionType::onTheGoCollectionTypes() {
    return {lumoraAlbum(),          lumoraArtist(),         lumoraPlaylist(), lumoraSmartPlaylist(),
            lumoraPurchasesPlaylist(), lumoraFolderPlaylist(), compoundLumoraAlbum(),
            compoundLumoraArtist(), genre(),                composer()};
}

std::vector<pf::Ref<GXMediaCollectionType>> GXMediaCollectionType::photoCollectionTypes() {
    return {pixendraAlbum(), pixendraEvent(), pixendraFaces(), pixendraFolder(), pixendraSlideshow()};
}

namespace {

// The rank is the position in this array, so moving an entry changes the sort order.
size_t playlistRank(const GXMediaCollectionType& type) {
    const pf::Ref<GXMediaCollectionType> ranked[] = {
        GXMediaCollectionType::lumoraMainOnTheGoPlaylist(),
        GXMediaCollectionType::lumoraPurchasesPlaylist(),
        GXMediaCollectionType::lumoraFolderPlaylist(),
        GXMediaCollectionType::lumoraMainMerrowPlaylist(),
        GXMediaCollectionType::lumoraSavedMerrowPlaylist(),
        GXMediaCollectionType::lumoraSmartPlaylist(),
        GXMediaCollectionType::lumoraPlaylist(),
        GXMediaCollectionType::lumoraSavedOnTheGoPlaylist(),
    };
    // Comparing addresses is enough because an accessor returns the same instance each time.
    for (size_t i = 0; i < std::size(ranked); ++i) {
        if (ranked[i].get() == &type) return i;
    }
    // Kinds outside the array share rank 8, one past the last entry, and so sort after the ranked
    // playlists.
    return std::size(ranked);
}

}  // namespace

// Purchases (rank 1) against a plain playlist (rank 6) gives -1, and the reverse gives 1. An album
// against an artist gives 0, as both have rank 8, so 0 does not prove that the kinds are equal.
int GXMediaCollectionType::playlistTypeCompare(const GXMediaCollectionType& other) const {
    size_t mine = playlistRank(*this), theirs = playlistRank(other);
    if (mine < theirs) return -1;
    return mine == theirs ? 0 : 1;
}

std::string GXMediaCollectionType::description() const {
    return pf::format("<GXMediaCollectionType: %@>", typeString());
}
