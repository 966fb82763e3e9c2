#include "sharing/server/KRXServerDACPRequestHandler.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class TypedAsset final : public GXBaseMediaAsset {
public:
    TypedAsset(pf::Ref<GXMediaType> type, bool video) : GXBaseMediaAsset(nullptr), _type(std::move(type)), _video(video) {}
    pf::Ref<GXMediaType> mediaType() const override { return _type; }
    bool hasVideoContent() const override { return _video; }

private:
    ~TypedAsset() override = default;
    const pf::Ref<GXMediaType> _type;
    const bool _video;
};

pf::IRef<GXMediaAsset> libraryItem(uint32_t clientType, const pf::Ref<KRXDataType>& type, pf::Ref<KRXDataClient>& client) {
    client = pf::make<KRXDataClient>("library", clientType);
    auto item = pf::make<KRXDataItem>(client);
    item->setValueWithoutTransactionForProperty(pf::Value(type), kKRXDataPropertyMediaType);
    return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
}

}  // namespace

TEST(KRXServerDACPRequestHandler, ArgumentsKeepTheQueryEscapedAndDecodeEverythingElse) {
    struct Case {
        const char* url;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {"/ctrl-int/1/playspec?query=%27dmap.itemname:Bob%5C%27s%27&name=Bob%5C's",
         {{"query", "%27dmap.itemname:Bob%5C%27s%27"}, {"name", "Bob's"}}},
        {"/ctrl-int/1/cue?query='daap.songartist:Bob%5C's'", {{"query", "'daap.songartist:Bob%5C's'"}}},
        {"/x?a=1&flag&b=%41%42&a=2", {{"a", "2"}, {"b", "AB"}}},  // no "=": skipped; a later key wins
        {"/x?%6Bey=v%20w&empty=", {{"key", "v w"}, {"empty", ""}}},
        {"/x?bad=%zz&good=1", {{"good", "1"}}},  // an escape that does not decode drops the pair
        {"/x", {}},
    };
    for (const Case& c : cases) {
        pf::Value arguments = KRXServerDACPRequestHandler::argumentsForURL(c.url);
        EXPECT_EQ(arguments.count(), c.expected.size()) << c.url;
        for (const auto& [key, value] : c.expected) EXPECT_EQ(arguments[key], pf::Value(value)) << c.url << " " << key;
    }
}

TEST(KRXServerDACPRequestHandler, MediaKindsOfLibraryItemsAndOfPlainAssets) {
    vtest::TestRoot root;
    pf::Ref<KRXDataClient> client;
    struct Library {
        uint32_t clientType;
        pf::Ref<KRXDataType> type;
        uint32_t kind;
    };
    const Library library[] = {
        {2, kKRXDataTypeVideoPodcast, 36}, {6, kKRXDataTypeSong, 1},          {32, kKRXDataTypeMovieRental, 0x8002},
        {32, kKRXDataTypeTVShowRental, 0x8040}, {32, kKRXDataTypePodcast, 4}, {32, kKRXDataTypeLumoraUVideo, 0x200002},
        {32, kKRXDataTypeAlbumExtras, 0x10001}, {32, kKRXDataTypeAudioBook, 8},
    };
    for (const Library& l : library)
        EXPECT_EQ(KRXServerDACPRequestHandler::mediaKindForMedia(libraryItem(l.clientType, l.type, client).get()), l.kind)
            << l.type->name() << " of client type " << l.clientType;

    struct Plain {
        pf::Ref<GXMediaType> type;
        bool video;
        uint32_t kind;
    };
    const Plain plain[] = {
        {GXMediaType::streamingPodcast(), true, 6}, {GXMediaType::podcast(), false, 4},
        {GXMediaType::song(), false, 1},            {GXMediaType::ytVideo(), true, 2},
        {GXMediaType::storeRentalTVShow(), true, 0x8040}, {GXMediaType::photo(), false, 0},
    };
    for (const Plain& p : plain)
        EXPECT_EQ(KRXServerDACPRequestHandler::mediaKindForMedia(pf::make<TypedAsset>(p.type, p.video).get()), p.kind)
            << p.type->typeString();
    EXPECT_EQ(KRXServerDACPRequestHandler::mediaKindForMedia(nullptr), 0u);
}

TEST(KRXServerDACPRequestHandler, LikedStatesMapBothWays) {
    const std::pair<int32_t, int32_t> toDAAP[] = {{-1, 3}, {0, 1}, {1, 2}, {7, 1}};
    for (auto [radio, daap] : toDAAP) EXPECT_EQ(KRXServerDACPRequestHandler::_daapLikedStateForRadioLikedState(radio), daap);
    const std::pair<int32_t, int32_t> toRadio[] = {{1, 0}, {2, 1}, {3, -1}, {0, 0}, {4, 0}};
    for (auto [daap, radio] : toRadio) EXPECT_EQ(KRXServerDACPRequestHandler::_radioLikedStateForDAAPLikedState(daap), radio);
}

TEST(KRXServerDACPRequestHandler, TheAddCommandsItemReferencesQueueFiltersAndSorts) {
    using H = KRXServerDACPRequestHandler;
    struct Reference {
        const char* text;
        std::optional<uint64_t> id;
        const char* key;
    };
    const Reference references[] = {
        {"'dmap.itemid:42'", 42, "dmap.itemid"},
        {"'DMAP.ContainerItemId:7'", 7, "dmap.containeritemid"},
        {"dmap.itemid:18446744073709551615", UINT64_MAX, "dmap.itemid"},
        {"'dmap.itemid:18446744073709551616'", std::nullopt, ""},  // past 64 bits
        {"'dmap.itemid:-1'", std::nullopt, ""},
        {"'dmap.itemid:4x'", std::nullopt, ""},
        {"'dmap.itemid:'", std::nullopt, ""},
        {"'daap.songalbumid:42'", std::nullopt, ""},
        {"'dmap.itemid'", std::nullopt, ""},
    };
    for (const Reference& r : references) {
        std::string key;
        EXPECT_EQ(H::_dmapItemIDFromQueueQueryStr(r.text, &key), r.id) << r.text;
        EXPECT_EQ(key, r.key) << r.text;
    }

    struct Filter {
        const char* text;
        const char* property;  // null: no filter
        pf::Value value;
    };
    const Filter filters[] = {
        {"album:12", kKRXDataPropertyAlbumIDForItem, pf::Value(int64_t(12))},
        {"playlist:9", kKRXDataPropertyPlaylistID, pf::Value(int64_t(9))},
        {"artist:3", kKRXDataPropertyArtistIDForMedia, pf::Value(int64_t(3))},
        {"genre:Hip:Hop", kKRXDataPropertyGenre, pf::Value("Hip:Hop")},  // split at the first ":"
        {"composer:Bach", kKRXDataPropertyComposer, pf::Value("Bach")},
        {"album:twelve", nullptr, {}},
        {"mood:calm", nullptr, {}},
    };
    for (const Filter& f : filters) {
        std::string type, value;
        ASSERT_TRUE(H::_filterTypeAndValueFromString(&type, &value, f.text)) << f.text;
        pf::Ref<KRXDataQueryFilter> made = H::_krxFilterWithQueueFilterType(type, value);
        if (!f.property) {
            EXPECT_FALSE(made) << f.text;
            continue;
        }
        ASSERT_TRUE(made) << f.text;
        EXPECT_EQ(made->property(), f.property) << f.text;
        EXPECT_EQ(made->op(), 0) << f.text;
        EXPECT_EQ(made->value(), f.value) << f.text;
    }
    std::string type, value;
    EXPECT_FALSE(H::_filterTypeAndValueFromString(&type, &value, "album"));

    const std::pair<const char*, int32_t> sorts[] = {{"artist", 1}, {"album", 2},      {"name", 3},    {"releasedate", 4},
                                                     {"dateadded", 5}, {"dateplayed", 6}, {"Name", 0}, {"physical", 0}};
    for (const auto& [sort, type] : sorts) EXPECT_EQ(H::_daapSortTypeFromSortStr(sort), type) << sort;
}
