/*
 * Exercises the string-backed type classes GXMediaType, GXGenre and GXMediaCollectionType: lookup
 * by string, sharing of instances, kinds, names, groups, ordering and default artwork. Instances
 * live in per-class registries that last as long as the process, and some enter only when first
 * asked for. A lookup may therefore answer differently depending on which tests ran before, and
 * the tests guard or order their expectations accordingly. The artwork test also writes its own
 * resource bundle and clears the localized cache around its work.
 */
#include "media/model/GXGenre.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Scans the types registered so far and compares strings exactly. Unlike a named accessor, it does
// not itself ask for the type in question, so it can guard a check that holds only before the
// first request.
template <typename T> bool hasBeenCreated(const std::string& typeString) {
    for (const auto& type : T::typeEnumerator()) {
        if (type->typeString() == typeString) return true;
    }
    return false;
}

}  // namespace

TEST(GXMediaType, TypeForStringFindsCreatedTypesExactly) {
    EXPECT_EQ(GXMediaType::typeForString("Movie"), GXMediaType::movie());
    EXPECT_EQ(GXMediaType::typeForString("movie"), GXMediaType::unknown());
    EXPECT_EQ(GXMediaType::unknown()->typeString(), "unknown");
    // "Live video" is one of the types made on first request only.
    if (!hasBeenCreated<GXMediaType>("Live video")) {
        // GroupsHoldTheirMembers also asks for liveVideo, so under another test order the type may
        // already exist and this expectation would not hold.
        EXPECT_EQ(GXMediaType::typeForString("Live video"), GXMediaType::unknown());
    }
    // The accessor call registers the type, so the same lookup that may have given unknown before
    // now finds this instance.
    pf::Ref<GXMediaType> live = GXMediaType::liveVideo();
    EXPECT_EQ(GXMediaType::typeForString("Live video"), live);
    // A type read back from stored data is the accessor's own instance.
    EXPECT_EQ(GXMediaType::initWithString("Song"), GXMediaType::song());
    EXPECT_EQ(GXMediaType::movie()->description(), "<GXMediaType: Movie>");
}

TEST(GXMediaType, TheClassMakesItsThirtyEagerTypesOnFirstUse) {
    // The result is not needed; the call makes sure the class has been used before its types are
    // listed.
    GXMediaType::song();
    std::vector<std::string> strings;
    for (const auto& type : GXMediaType::typeEnumerator()) strings.push_back(type->typeString());
    // At least thirty, not exactly thirty, because types made on request by other tests may also
    // be listed. As an assertion it also stops the test before index 29 could run past the end.
    ASSERT_GE(strings.size(), 30u);
    EXPECT_EQ(strings[0], "Song");
    EXPECT_EQ(strings[3], "Movie");
    EXPECT_EQ(strings[29], "TrickPlay");
}

TEST(GXMediaType, KindsFollowTheParentChain) {
    struct Case {
        pf::Ref<GXMediaType> type, of;
        bool kind;
    };
    // Demo rental leads to store rental and on to movie, and kinship holds over both steps but
    // never downwards. A name proves nothing: podcastSubscription is not a kind of podcast. A null
    // type to compare with gives false.
    const Case cases[] = {
        {GXMediaType::demoRentalMovie(), GXMediaType::storeRentalMovie(), true},
        {GXMediaType::demoRentalMovie(), GXMediaType::movie(), true},
        {GXMediaType::movie(), GXMediaType::demoRentalMovie(), false},
        {GXMediaType::radioStation(), GXMediaType::song(), true},
        {GXMediaType::internetRadioStation(), GXMediaType::radioStation(), true},
        {GXMediaType::flickrPhoto(), GXMediaType::photo(), true},
        {GXMediaType::storeRentalTVShow(), GXMediaType::TVShow(), true},
        {GXMediaType::podcastSubscription(), GXMediaType::podcast(), false},
        {GXMediaType::song(), nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->isKindOfMediaType(c.of.get()), c.kind)
            << c.type->typeString() << " of " << (c.of ? c.of->typeString() : "nil");
    }
}

TEST(GXMediaType, CanonicalNamesAndStoreStrings) {
    // The two strings come from separate mappings and neither implies the other. A radio station
    // is "music" by canonical name but has no store string, while lumoraLP is "unknown" by
    // canonical name and "music" for the store.
    struct Case {
        pf::Ref<GXMediaType> type;
        const char* canonical;
        const char* store;  // nullptr: none
    };
    const Case cases[] = {
        {GXMediaType::radioStation(), "music", nullptr},
        {GXMediaType::musicVideoPreview(), "music-videos", "musicvideos"},
        {GXMediaType::demoRentalMovie(), "movies", nullptr},
        {GXMediaType::moviePreview(), "movies", "movies"},
        {GXMediaType::movieTrailer(), "movies", nullptr},
        {GXMediaType::storeRentalTVShow(), "tv-shows", nullptr},
        {GXMediaType::flickrPhoto(), "unknown", nullptr},
        {GXMediaType::lumoraLP(), "unknown", "music"},
        {GXMediaType::lumoraU(), "unknown", "LumoraU"},
        {GXMediaType::streamingPodcast(), "unknown", "podcasts"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->canonicalName(), c.canonical) << c.type->typeString();
        auto store = GXMediaType::storeMediaTypeStringForMediaType(c.type.get());
        // The null check must come before the std::string is built, because constructing one from
        // a null pointer is undefined.
        EXPECT_EQ(store, c.store ? std::optional<std::string>(c.store) : std::nullopt)
            << c.type->typeString();
    }
    EXPECT_EQ(GXMediaType::storeMediaTypeStringForMediaType(nullptr), std::nullopt);
}

TEST(GXMediaType, GroupsHoldTheirMembers) {
    EXPECT_EQ(GXMediaType::storeMediaTypes().size(), 20u);
    // Comparing addresses shows that the group is one shared container, not a new one for each
    // call.
    EXPECT_EQ(&GXMediaType::storeMediaTypes(), &GXMediaType::storeMediaTypes());
    EXPECT_EQ(GXMediaType::unchapteredTypes().size(), 13u);
    EXPECT_TRUE(containsMediaType(GXMediaType::liveStreamingTypes(), GXMediaType::liveVideo().get()));
    EXPECT_FALSE(containsMediaType(GXMediaType::liveStreamingTypes(), GXMediaType::song().get()));
    EXPECT_EQ(GXMediaType::internetPhotoMediaTypes().front(), GXMediaType::flickrPhoto());
}

TEST(GXMediaType, DefaultArtworkComesFromTheLocalizedTableBySizeThenByType) {
    ResourceBundleFixture bundle;
    // Drops any table cached by earlier tests, so that the lookups below read the plist written
    // next. The purge at the end keeps this table from later tests in turn.
    purgeCachedLocalizedWQUData();
    bundle.write("Localizable.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                 "<key>_LOCALIZABLE_</key><dict><key>MediaTypeImages</key><dict>"
                 "<key>Song_2</key><string>songSmall.png</string>"
                 "<key>Song</key><string>songAny.png</string>"
                 "<key>Movie</key><string>missingMovie.png</string>"
                 "</dict></dict></dict></plist>");
    // Six pixels fill the 3 by 2 image, and the 1 by 1 image uses just the first. The differing
    // dimensions are what later tells which file was loaded.
    std::vector<uint32_t> pixels(6, 0xFF00FF00u);
    ASSERT_TRUE(pf::Image::imageWithPixels(1, 1, pixels.data())->writePNGToFile(bundle.bundlePath() + "/songSmall.png"));
    ASSERT_TRUE(pf::Image::imageWithPixels(3, 2, pixels.data())->writePNGToFile(bundle.bundlePath() + "/songAny.png"));

    // Items of no known type show the song artwork.
    pf::Ref<KRXImage> small = GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::unknown().get(), 2);
    pf::Ref<KRXImage> medium = GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::unknown().get(), 4);
    ASSERT_TRUE(small && medium);
    EXPECT_EQ(small->pixelBounds(), pf::Rect(0, 0, 1, 1));
    EXPECT_EQ(medium->pixelBounds(), pf::Rect(0, 0, 3, 2));
    EXPECT_EQ(GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::song().get(), 4), medium);

    // Three ways to get no image: photo has no table entry, movie has an entry whose file does not
    // exist, and a null type does not fall back to the song artwork as unknown does.
    EXPECT_FALSE(GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::photo().get(), 4));
    EXPECT_FALSE(GXMediaType::defaultImageForMediaTypeForImageSize(GXMediaType::movie().get(), 4));
    EXPECT_FALSE(GXMediaType::defaultImageForMediaTypeForImageSize(nullptr, 4));
    purgeCachedLocalizedWQUData();
}

TEST(GXGenre, NamedGenresAreSharedAndNewOnesAreMadeOnce) {
    EXPECT_EQ(GXGenre::typeForString("Rock"), GXGenre::rock());
    EXPECT_EQ(GXGenre::pop()->displayString(), "Pop");
    // This must come before initWithString below, which registers the genre. typeForString only
    // looks up and gives unknown for a string it has not seen.
    EXPECT_EQ(GXGenre::typeForString("Ska"), GXGenre::unknown());
    pf::Ref<GXGenre> ska = GXGenre::initWithString("Ska");
    EXPECT_EQ(GXGenre::initWithString("Ska"), ska);
    EXPECT_EQ(GXGenre::typeForString("Ska"), ska);
    // Genres and media types are separate vocabularies.
    EXPECT_EQ(GXMediaType::typeForString("Rock"), GXMediaType::unknown());
}

TEST(GXMediaCollectionType, ItsOwnUnknownAnswersUntilAKindIsAskedFor) {
    // The capital matters: this class spells its unknown type "Unknown", whereas GXMediaType uses
    // "unknown".
    EXPECT_EQ(GXMediaCollectionType::unknown()->typeString(), "Unknown");
    // The genre kind is made on first request, so the lookup gives unknown only if no earlier code
    // in the process has asked for it.
    if (!hasBeenCreated<GXMediaCollectionType>("genre")) {
        EXPECT_EQ(GXMediaCollectionType::typeForString("genre"), GXMediaCollectionType::unknown());
    }
    pf::Ref<GXMediaCollectionType> genre = GXMediaCollectionType::genre();
    EXPECT_EQ(GXMediaCollectionType::typeForString("genre"), genre);
    EXPECT_EQ(GXMediaCollectionType::typeForString("nonsense")->typeString(), "Unknown");
    EXPECT_EQ(genre->description(), "<GXMediaCollectionType: genre>");
    EXPECT_EQ(GXMediaCollectionType::playlistCollectionTypes().size(), 7u);
    EXPECT_EQ(GXMediaCollectionType::onTheGoCollectionTypes().size(), 10u);
}

TEST(GXMediaCollectionType, PlaylistOrderRanksListedKindsBeforeOthers) {
    using T = GXMediaCollectionType;
    // The order follows the usual comparison convention: -1 puts a before b, 1 puts it after, and
    // 0 ranks them equal.
    struct Case {
        pf::Ref<T> a, b;
        int order;
    };
    // Two pairs are tested in both directions or against a common neighbour, so a sign error
    // shows. The last row compares two different kinds and still expects 0, so 0 means equal rank
    // and not the same type.
    const Case cases[] = {
        {T::lumoraMainOnTheGoPlaylist(), T::lumoraPurchasesPlaylist(), -1},
        {T::lumoraPurchasesPlaylist(), T::lumoraMainOnTheGoPlaylist(), 1},
        {T::lumoraSmartPlaylist(), T::lumoraSmartPlaylist(), 0},
        {T::lumoraSavedOnTheGoPlaylist(), T::lumoraPlaylist(), 1},
        {T::lumoraMerrowMix(), T::lumoraSmartPlaylist(), 1},
        {T::lumoraSavedOnTheGoPlaylist(), T::lumoraMerrowMix(), -1},
        {T::lumoraAlbum(), T::pixendraAlbum(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->playlistTypeCompare(*c.b), c.order) << c.a->typeString() << " vs " << c.b->typeString();
    }
}
