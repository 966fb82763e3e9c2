/*
 * Builds the media types from one constant table and answers questions about them through their
 * parent links. An accessor runs the one-time set-up, then takes its instance from a slot indexed
 * by kind; the factory fills an empty slot under the class lock. Since a kind has one instance,
 * types are compared by pointer. The groups and store strings match exact types, while canonical
 * names and kind tests follow parents. Fallback artwork goes its own way: a localized table maps
 * type string and size to a file name, and loaded images are cached under that name.
 */
#include "media/model/GXMediaType.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// The thirty eager kinds come first, in the order the class creates them; then the lazy ones.
enum Kind : int {
    // Each value indexes both kSpecs and slots(), so the order must match the rows of kSpecs.
    // kEagerCount is 30 and also the value of the first lazy kind, which makes kKindCount 38.
    kSong, kSongPreview, kCDSong, kMovie, kMoviePreview, kDVD, kTVShow, kTVShowPreview, kPodcast,
    kAudioBook, kBooklet, kMusicVideo, kMusicVideoPreview, kInteractiveBooklet, kCoachedAudio,
    kPhoto, kMovieTrailer, kYTVideo, kStoreRentalMovie, kStreamingPodcast, kRadioStation,
    kSyncedInternetRadioStation, kInternetRadioStation, kMelvira, kPodcastSubscription,
    kDemoRentalMovie, kDownloadSpeedTest, kLumoraExtras, kLumoraLP, kTrickPlay,
    kEagerCount,
    kStoreRentalTVShow = kEagerCount, kInternetPhoto, kFlickrPhoto, kLumoraU, kStreamingVideo,
    kLiveVideo, kVideoClip, kApp,
    kKindCount,
    kNoParent = -1,
};

struct KindSpec {
    const char* typeString;
    // A Kind value or kNoParent. Parents must not form a loop, because instance() recurses along
    // them.
    int parent;
    // Null when the kind has no name of its own; canonicalName() then takes the nearest
    // ancestor's.
    const char* canonicalName;
};

// The rows stand in Kind order. A missing row would still compile and leave the last entry with a
// null typeString.
constexpr std::array<KindSpec, kKindCount> kSpecs = {{
    {"Song", kNoParent, "music"},
    {"Song Preview", kSong, nullptr},
    {"CD Song", kSong, nullptr},
    {"Movie", kNoParent, "movies"},
    {"Movie Preview", kMovie, nullptr},
    {"DVD", kNoParent, nullptr},
    {"TV Show", kNoParent, "tv-shows"},
    {"TV Show Preview", kTVShow, nullptr},
    {"Podcast", kNoParent, "podcasts"},
    {"Audio book", kNoParent, nullptr},
    {"Booklet", kNoParent, nullptr},
    {"Music Video", kSong, "music-videos"},
    {"Music Video Preview", kMusicVideo, nullptr},
    {"Interactive booklet", kNoParent, nullptr},
    {"Coached Audio", kNoParent, nullptr},
    {"Photo", kNoParent, nullptr},
    {"Movie Trailer", kMovie, nullptr},
    {"YT Video", kMovie, nullptr},
    {"Harlox movie", kMovie, nullptr},
    {"Streaming Podcast", kNoParent, nullptr},
    {"radio station", kSong, nullptr},
    {"audio stream type", kRadioStation, nullptr},
    {"audio internet radio stream type", kRadioStation, nullptr},
    {"Melvira", kSong, nullptr},
    {"Podcast Subscription", kNoParent, nullptr},
    {"Demo Rental movie", kStoreRentalMovie, nullptr},
    {"downloadSpeedTest", kMovie, nullptr},
    {"Lumora Extras", kNoParent, nullptr},
    {"Lumora LP", kNoParent, nullptr},
    {"TrickPlay", kNoParent, nullptr},
    {"Store Rental TV Show", kTVShow, nullptr},
    {"Internet Photo", kPhoto, nullptr},
    {"Flickr Photo", kInternetPhoto, nullptr},
    {"Lumora U", kNoParent, nullptr},
    {"Streaming video", kNoParent, nullptr},
    {"Live video", kNoParent, nullptr},
    {"Video clip", kNoParent, nullptr},
    {"App", kNoParent, nullptr},
}};

// Accessors may run on any thread; creation happens under the class lock, lookups of an existing
// instance do not lock. The registry of GXType keeps every instance alive.
std::recursive_mutex& classLock() {
    // Recursive because instance() calls itself for the parent with the lock already held.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

std::array<std::atomic<GXMediaType*>, kKindCount>& slots() {
    static auto* table = new std::array<std::atomic<GXMediaType*>, kKindCount>();
    return *table;
}

}  // namespace

class GXMediaTypeFactory {
public:
    // Returns the one instance of a kind, creating it and any absent ancestors on first use. If
    // flickrPhoto is requested before internetPhoto, the call recurses for kInternetPhoto, which
    // finds kPhoto from the set-up, and then links the two.
    static pf::Ref<GXMediaType> instance(int kind) {
        std::atomic<GXMediaType*>& slot = slots()[size_t(kind)];
        if (GXMediaType* existing = slot.load(std::memory_order_acquire)) return pf::Ref(existing);
        std::lock_guard lock(classLock());
        // Another thread may have filled the slot while this one waited for the lock; a second
        // instance would break comparison by pointer.
        if (GXMediaType* existing = slot.load(std::memory_order_acquire)) return pf::Ref(existing);
        const KindSpec& spec = kSpecs[size_t(kind)];
        pf::Ref<GXMediaType> type = GXMediaType::initWithStringUninitialized(spec.typeString);
        if (spec.canonicalName) type->setCanonicalName(spec.canonicalName);
        if (spec.parent != kNoParent) type->setParentType(instance(spec.parent));
        // Stored last: a reader that skips the lock must find the name and parent already set,
        // which this release and the acquire above guarantee.
        slot.store(type.get(), std::memory_order_release);
        return type;
    }
};

pf::Ref<GXMediaType> GXMediaType::initWithStringUninitialized(const char* typeString) {
    return create(typeString);
}

void GXMediaType::initializeClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard lock(classLock());
        // Goes through the factory because an accessor would call initializeClass() again and wait
        // on the once_flag this thread is still running. Ascending order finds each parent already
        // built.
        for (int kind = 0; kind < kEagerCount; ++kind) GXMediaTypeFactory::instance(kind);
    });
}

#define GX_MEDIA_TYPE_ACCESSOR(name, kind)                                                        \
    pf::Ref<GXMediaType> GXMediaType::name() {                                                    \
        initializeClass();                                                                        \
        return GXMediaTypeFactory::instance(kind);                                                \
    }
GX_MEDIA_TYPE_ACCESSOR(song, kSong)
GX_MEDIA_TYPE_ACCESSOR(songPreview, kSongPreview)
GX_MEDIA_TYPE_ACCESSOR(cdSong, kCDSong)
GX_MEDIA_TYPE_ACCESSOR(musicVideo, kMusicVideo)
GX_MEDIA_TYPE_ACCESSOR(musicVideoPreview, kMusicVideoPreview)
GX_MEDIA_TYPE_ACCESSOR(podcast, kPodcast)
GX_MEDIA_TYPE_ACCESSOR(podcastSubscription, kPodcastSubscription)
GX_MEDIA_TYPE_ACCESSOR(streamingPodcast, kStreamingPodcast)
GX_MEDIA_TYPE_ACCESSOR(movie, kMovie)
GX_MEDIA_TYPE_ACCESSOR(dvd, kDVD)
GX_MEDIA_TYPE_ACCESSOR(moviePreview, kMoviePreview)
GX_MEDIA_TYPE_ACCESSOR(movieTrailer, kMovieTrailer)
GX_MEDIA_TYPE_ACCESSOR(ytVideo, kYTVideo)
GX_MEDIA_TYPE_ACCESSOR(storeRentalMovie, kStoreRentalMovie)
GX_MEDIA_TYPE_ACCESSOR(demoRentalMovie, kDemoRentalMovie)
GX_MEDIA_TYPE_ACCESSOR(downloadSpeedTest, kDownloadSpeedTest)
GX_MEDIA_TYPE_ACCESSOR(TVShow, kTVShow)
GX_MEDIA_TYPE_ACCESSOR(TVShowPreview, kTVShowPreview)
GX_MEDIA_TYPE_ACCESSOR(storeRentalTVShow, kStoreRentalTVShow)
GX_MEDIA_TYPE_ACCESSOR(audioBook, kAudioBook)
GX_MEDIA_TYPE_ACCESSOR(booklet, kBooklet)
GX_MEDIA_TYPE_ACCESSOR(interactiveBooklet, kInteractiveBooklet)
GX_MEDIA_TYPE_ACCESSOR(coachedAudio, kCoachedAudio)
GX_MEDIA_TYPE_ACCESSOR(photo, kPhoto)
GX_MEDIA_TYPE_ACCESSOR(internetPhoto, kInternetPhoto)
GX_MEDIA_TYPE_ACCESSOR(flickrPhoto, kFlickrPhoto)
GX_MEDIA_TYPE_ACCESSOR(radioStation, kRadioStation)
GX_MEDIA_TYPE_ACCESSOR(syncedInternetRadioStation, kSyncedInternetRadioStation)
GX_MEDIA_TYPE_ACCESSOR(internetRadioStation, kInternetRadioStation)
GX_MEDIA_TYPE_ACCESSOR(melvira, kMelvira)
GX_MEDIA_TYPE_ACCESSOR(lumoraExtras, kLumoraExtras)
GX_MEDIA_TYPE_ACCESSOR(lumoraLP, kLumoraLP)
GX_MEDIA_TYPE_ACCESSOR(lumoraU, kLumoraU)
GX_MEDIA_TYPE_ACCESSOR(trickPlay, kTrickPlay)
GX_MEDIA_TYPE_ACCESSOR(streamingVideo, kStreamingVideo)
GX_MEDIA_TYPE_ACCESSOR(liveVideo, kLiveVideo)
GX_MEDIA_TYPE_ACCESSOR(videoClip, kVideoClip)
GX_MEDIA_TYPE_ACCESSOR(app, kApp)
#undef GX_MEDIA_TYPE_ACCESSOR

namespace {

using TypeList = std::vector<pf::Ref<GXMediaType>>;

// The kept groups are built once, under the class lock like the types themselves.
const TypeList& keptGroup(std::atomic<TypeList*>& slot, TypeList (*build)()) {
    if (TypeList* existing = slot.load(std::memory_order_acquire)) return *existing;
    std::lock_guard lock(classLock());
    if (TypeList* existing = slot.load(std::memory_order_acquire)) return *existing;
    // The list is filled before its pointer is published and is never freed, so the returned
    // reference stays valid for the life of the process.
    auto* list = new TypeList(build());
    slot.store(list, std::memory_order_release);
    return *list;
}

}  // namespace

// Membership here and having a store string are separate: booklets, trailers and rentals are in
// this list but get nullopt from storeMediaTypeStringForMediaType(), while podcasts are the
// reverse.
const TypeList& GXMediaType::storeMediaTypes() {
    static std::atomic<TypeList*> slot{nullptr};
    return keptGroup(slot, [] {
        return TypeList{song(),         songPreview(),        movie(),           moviePreview(),
                        audioBook(),    booklet(),            musicVideo(),      musicVideoPreview(),
                        TVShow(),       TVShowPreview(),      interactiveBooklet(), coachedAudio(),
                        movieTrailer(), storeRentalMovie(),   storeRentalTVShow(), demoRentalMovie(),
                        lumoraExtras(), lumoraLP(),           lumoraU(),         trickPlay()};
    });
}

const TypeList& GXMediaType::internetPhotoMediaTypes() {
    static std::atomic<TypeList*> slot{nullptr};
    return keptGroup(slot, [] { return TypeList{flickrPhoto()}; });
}

const TypeList& GXMediaType::onTheGoMediaTypes() {
    static std::atomic<TypeList*> slot{nullptr};
    return keptGroup(slot, [] { return TypeList{song(), musicVideo(), audioBook()}; });
}

TypeList GXMediaType::unchapteredTypes() {
    return {song(),     songPreview(),   cdSong(),      musicVideo(),   musicVideoPreview(),
            coachedAudio(), photo(),     internetPhoto(), flickrPhoto(), melvira(),
            lumoraExtras(), lumoraLP(),  trickPlay()};
}

TypeList GXMediaType::liveStreamingTypes() {
    return {radioStation(), syncedInternetRadioStation(), internetRadioStation(), streamingVideo(),
            liveVideo()};
}

std::optional<std::string> GXMediaType::storeMediaTypeStringForMediaType(const GXMediaType* type) {
    if (!type) return std::nullopt;
    const std::pair<TypeList, const char*> table[] = {
        {{song(), songPreview(), lumoraLP()}, "music"},
        {{movie(), moviePreview(), lumoraExtras()}, "movies"},
        {{audioBook()}, "audiobooks"},
        {{musicVideo(), musicVideoPreview()}, "musicvideos"},
        {{TVShow(), TVShowPreview()}, "tvshows"},
        {{podcast(), podcastSubscription(), streamingPodcast()}, "podcasts"},
        {{lumoraU()}, "LumoraU"},
    };
    // A storeRentalMovie gives nullopt although its parent movie gives "movies". The strings are
    // not the canonical names either: TVShow is "tvshows" here and "tv-shows" there.
    for (const auto& [types, string] : table) {
        if (containsMediaType(types, type)) return string;
    }
    return std::nullopt;
}

GXMediaType* GXMediaType::parentType() const { return _derivedFrom.get(); }

// The chain must end in null, as canonicalName() and isKindOfMediaType() stop nowhere else when
// nothing matches.
void GXMediaType::setParentType(pf::Ref<GXMediaType> parent) { _derivedFrom = std::move(parent); }

std::string GXMediaType::canonicalName() const {
    // Neither demoRentalMovie nor its parent storeRentalMovie has a name, so the third step
    // returns movie's "movies". musicVideo stops at its own "music-videos" before reaching song.
    for (const GXMediaType* type = this; type; type = type->parentType()) {
        if (type->_canonicalName) return type->_canonicalName;
    }
    return "unknown";
}

// Keeps the pointer without copying, so the text must outlive the type; the factory passes string
// literals.
void GXMediaType::setCanonicalName(const char* name) { _canonicalName = name; }

bool GXMediaType::isKindOfMediaType(const GXMediaType* type) const {
    if (!type) return false;
    // Starts at this type, so a type is a kind of itself. The relation runs one way: moviePreview
    // is a kind of movie, but movie is not a kind of moviePreview.
    for (const GXMediaType* candidate = this; candidate; candidate = candidate->parentType()) {
        if (candidate == type) return true;
    }
    return false;
}

std::string GXMediaType::description() const {
    return pf::format("<GXMediaType: %@>", typeString());
}

namespace {

// Preloading threads ask for fallback artwork too, so the cache has its own lock.
std::mutex& artworkLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Keyed by file name, not by type, so types that share a file share the image. Access needs
// artworkLock(), and entries are never removed.
std::map<std::string, pf::Ref<KRXImage>>& artworkCache() {
    static auto* cache = new std::map<std::string, pf::Ref<KRXImage>>;
    return *cache;
}

// A size-specific entry wins over the general one: for "Song" at size code 3 the key "Song_3" is
// tried first, then "Song". The caller takes an empty name to mean no artwork.
std::string artworkFileName(const std::string& typeString, GXImageSize size) {
    const pf::Value table = dictionaryOfLocalizedWQUData()["MediaTypeImages"];
    const pf::Value& sized = table[pf::format("%@_%d", typeString, int(size))];
    if (sized.isString()) return sized.stringValue();
    return table[typeString].stringValue();
}

}  // namespace

pf::Ref<KRXImage> GXMediaType::defaultImageForMediaTypeForImageSize(const GXMediaType* type,
                                                                   GXImageSize size) {
    if (!type) return nullptr;
    // Items of no known kind show the song artwork.
    const std::string& typeString = type == unknown().get() ? song()->typeString() : type->typeString();
    std::string fileName = artworkFileName(typeString, size);
    if (fileName.empty()) return nullptr;

    // Held through the load, so two threads asking for the same missing image do not both read it.
    std::lock_guard lock(artworkLock());
    auto cached = artworkCache().find(fileName);
    if (cached != artworkCache().end()) return cached->second;

    // Splits at the last dot: "a.b.png" becomes "a.b" and "png". A name without a dot is used
    // whole with an empty extension.
    size_t dot = fileName.rfind('.');
    std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    if (!bundle) return nullptr;
    std::string path = pathForImageOfType(*bundle, base, extension);
    if (path.empty()) return nullptr;
    pf::Ref<KRXImage> image = KRXImage::imageWithURL(pf::URL::fileURLWithPath(path));
    // Failures are not cached, so a later call tries again.
    if (!image) return nullptr;
    artworkCache().emplace(fileName, image);
    return image;
}

// Compares by pointer and ignores parents: a list holding only movie does not contain
// moviePreview. Use isKindOfMediaType() where variants should count.
bool containsMediaType(const std::vector<pf::Ref<GXMediaType>>& types, const GXMediaType* type) {
    for (const auto& candidate : types) {
        if (candidate.get() == type) return true;
    }
    return false;
}
