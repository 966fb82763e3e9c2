/*
 * Fills dictionary-backed media assets with values under string keys and checks what the typed
 * getters make of them: numbers, dates, names, image IDs, pictures and an authenticator. The keys
 * go in either all at once through assetWith or one by one through setObjectForKey, and several
 * getters are asked twice to see whether an answer was stored. Tests that need an image manager, a
 * resource bundle or a manager lookup put a double in place before the first getter that reaches
 * it. The parser for feed dates is also tested on its own, with a table of accepted and refused
 * texts.
 */
#include "media/model/FeedDateParsing.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/GXRSSMediaAsset.h"
#include "media/model/GXXMLImageProxy.h"
#include "media/model/GXXMLMediaAsset.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include "tests/media/doubles/FakeImageManager.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// The given dictionary is the asset's whole content, so leaving a key out is how the tests ask for
// a getter's answer to missing data.
pf::Ref<GXXMLMediaAsset> assetWith(pf::Value dictionary) {
    auto asset = pf::make<GXXMLMediaAsset>();
    asset->setDictionary(std::move(dictionary));
    return asset;
}

// The picture is one pixel high and its width serves as its identity: the tests write widths such
// as 3, 4 and 5 and later tell from the width which file was read. The path is returned so that a
// call can stand inside an expression.
std::string writePicture(const std::string& path, int width) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint32_t> pixels(size_t(width), 0xFF112233u);
    EXPECT_TRUE(pf::Image::imageWithPixels(width, 1, pixels.data())->writePNGToFile(path));
    return path;
}

}  // namespace

TEST(GXXMLMediaAsset, KeysConvertToTheirAnswers) {
    struct Case {
        const char* duration;
        int32_t seconds;
    };
    // Fields are weighed by sixty from the right: "1:02:03" is 3600 + 120 + 3 = 3723. A fourth
    // field is not a day but one more factor of sixty, so "1:00:00:00" is 60 * 60 * 60 = 216000.
    // "9999999999:00" would be far beyond 32 bits and is held at INT32_MAX instead of wrapping.
    // Empty and unreadable texts give 0.
    for (const Case& c : {Case{"1:02:03", 3723}, Case{"45", 45}, Case{"90", 90}, Case{"2:30", 150},
                          Case{"", 0}, Case{"abc", 0},
                          Case{"1:00:00:00", 216000}, Case{"9999999999:00", INT32_MAX}}) {
        EXPECT_EQ(assetWith(pf::Value::dictionary({{"duration", c.duration}}))->duration(), c.seconds)
            << c.duration;
    }
    // A missing duration answers 0 just like an unreadable one, so the getter alone does not tell
    // the two apart.
    EXPECT_EQ(assetWith(pf::Value::dictionary())->duration(), 0);

    auto asset = assetWith(pf::Value::dictionary(
        {{"id", "a1"},
         {"title", "Night"},
         {"director", " A , B "},
         {"genre", pf::Value::array({"Drama", "Noir"})},
         {"mediatype", GXMediaType::movie()},
         {"rating_rank", "5"},
         {"rating_system", 3},
         {"rating_explicit", true},
         {"bookmarkTimeInMS", 61500},
         {"upNextPresentationTimeInSec", 30}}));
    EXPECT_EQ(asset->assetID(), "a1");
    EXPECT_EQ(asset->title(), "Night");
    // One text holds several directors: it is split at the commas and each part loses its outer
    // blanks, so " A , B " becomes "A" and "B".
    EXPECT_EQ(asset->directors(), pf::Value::array({"A", "B"}));
    // The genre is stored as a list here, and its first entry is the primary one.
    EXPECT_EQ(asset->primaryGenre(), pf::Value("Drama"));
    EXPECT_EQ(asset->mediaType(), GXMediaType::movie());
    // A rank stored as text is still the rank object, but no number.
    EXPECT_EQ(asset->parentalControlRatingRank(), 0);
    EXPECT_EQ(asset->ratingRank(), pf::Value("5"));
    EXPECT_EQ(asset->parentalControlRatingSystemID(), 3);
    EXPECT_TRUE(asset->isExplicit());
    // 61500 ms is 61.5 s and the answer is 61: the fraction is dropped, not rounded up. The
    // up-next time below is already in seconds and passes through unchanged.
    EXPECT_EQ(asset->bookmarkTimeInSeconds(), 61u);
    EXPECT_EQ(asset->upNextPresentationTimeInSeconds(), 30u);
    // The dictionary has no hasVideoContent entry and the movie still answers true; the bare asset
    // below shows that a stored false wins.
    EXPECT_TRUE(asset->hasVideoContent());
    EXPECT_EQ(asset->composer(), std::nullopt);

    // An empty director text means no directors, so the answer is an empty list and not a list
    // holding one empty name.
    auto bare = assetWith(pf::Value::dictionary({{"director", ""}, {"hasVideoContent", false}}));
    EXPECT_EQ(bare->directors(), pf::Value::array());
    EXPECT_EQ(bare->title(), std::nullopt);  // no localized default
    EXPECT_FALSE(bare->hasVideoContent());
    // A missing genre gives the null value, whereas the directors above gave an empty list;
    // callers have to expect both forms.
    EXPECT_EQ(bare->primaryGenre(), pf::Value());
    // Between two commas the empty part is kept as an entry of its own, unlike the wholly empty
    // text above.
    EXPECT_EQ(assetWith(pf::Value::dictionary({{"director", "A,,B"}}))->directors(),
              pf::Value::array({"A", "", "B"}));
}

TEST(GXXMLMediaAsset, WritesIgnoreNullValuesAndMetadataIsCopied) {
    auto asset = assetWith(pf::Value::dictionary({{"title", "Kept"}}));
    // A null write is dropped and the old title stays, so this setter cannot be used to remove a
    // key.
    asset->setObjectForKey(pf::Value(), "title");
    EXPECT_EQ(asset->title(), "Kept");
    asset->setObjectForKey("New", "title");
    EXPECT_EQ(asset->title(), "New");

    // Before the first value is set there is no metadata dictionary at all, not an empty one.
    EXPECT_TRUE(asset->playbackMetadata().isNull());
    asset->setPlaybackMetadataValueForKey(pf::Value(true), "flag");
    // This answer is held across the next write on purpose: if the getter shared its storage with
    // the asset, "count" would turn up in it.
    pf::Value metadata = asset->playbackMetadata();
    EXPECT_EQ(metadata, pf::Value::dictionary({{"flag", true}}));
    asset->setPlaybackMetadataValueForKey(pf::Value(1), "count");
    EXPECT_FALSE(metadata.containsKey("count"));  // an earlier answer does not change
    // Here null does remove the key, the opposite of setObjectForKey above. The write under the
    // empty key is ignored, so "count" is the one entry left.
    asset->setPlaybackMetadataValueForKey(pf::Value(), "flag");
    asset->setPlaybackMetadataValueForKey(pf::Value(2), "");
    EXPECT_EQ(asset->playbackMetadata(), pf::Value::dictionary({{"count", 1}}));
}

TEST(GXXMLMediaAsset, ReleaseDatesAreReadLeniently) {
    auto iso = assetWith(pf::Value::dictionary({{"releasedate", "2003-06-10T04:00:00Z"}}));
    auto rfc = assetWith(pf::Value::dictionary({{"releasedate", "10 Jun 2003 04:00:00 GMT"}}));
    // Without this check two failed parses would both be nullopt, and the comparison below would
    // pass on them.
    ASSERT_TRUE(iso->datePublished());
    EXPECT_EQ(iso->datePublished(), rfc->datePublished());
    EXPECT_EQ(assetWith(pf::Value::dictionary({{"releasedate", "soon"}}))->datePublished(), std::nullopt);
    // One postdate answers for both the creation and the acquisition date; releasedate is the
    // source of the publication date.
    auto posted = assetWith(pf::Value::dictionary({{"postdate", "Tue, 10 Jun 2003 04:00:00 GMT"}}));
    EXPECT_EQ(posted->dateCreated(), iso->datePublished());
    EXPECT_EQ(posted->dateAcquired(), iso->datePublished());
}

TEST(FeedDateParsing, AcceptsTheFormsFeedsWrite) {
    // The offsets in the table count seconds from this instant, so 0 means that the text names the
    // same moment.
    const pf::Date reference = *pf::Date::fromISO8601("2003-06-10T04:00:00Z");
    struct Case {
        const char* text;
        std::optional<double> offsetFromReference;
    };
    // Zones are applied: 06:00 at +02:00 and midnight EDT, four hours behind UTC, are both 04:00
    // UTC, and a text with no zone is read as UTC. Two-digit years fall on both sides of the
    // century: 03 is 2003 and 99 is 1999, which lies four years of 365 days plus the leap day of
    // 2000 earlier. An impossible day or hour, an unknown zone or weekday name and trailing words
    // each refuse the whole text; no partial date comes back.
    const Case cases[] = {
        {"2003-06-10T04:00:00Z", 0},
        {"2003-06-10T06:00:00+02:00", 0},
        {"2003-06-10T04:00:00", 0},
        {"Tue, 10 Jun 2003 04:00:00 GMT", 0},
        {"10 Jun 2003 04:00:00 GMT", 0},
        {"  10 Jun 03 04:00 +0000 ", 0},
        {"Tuesday, 10 June 2003 00:00:00 EDT", 0},
        {"Tue, 10 Jun 2003 04:00:00", 0},
        {"10 Jun 2003 06:00:00 +0200", 0},
        {"10 Jun 99 04:00:00 GMT", -4 * 365.0 * 86400 - 86400},
        {"soon", std::nullopt},
        {"", std::nullopt},
        {"31 Feb 2003 04:00:00 GMT", std::nullopt},
        {"10 Jun 2003 25:00:00 GMT", std::nullopt},
        {"10 Jun 2003 04:00:00 XYZ", std::nullopt},
        {"Tue, 10 Jun 2003 04:00:00 GMT trailing", std::nullopt},
        {"Someday, 10 Jun 2003 04:00:00 GMT", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<pf::Date> date = dateFromFeedText(c.text);
        // Texts that must be refused leave the loop step here, because the comparison further down
        // dereferences both optionals.
        if (!c.offsetFromReference) {
            EXPECT_EQ(date, std::nullopt) << c.text;
            continue;
        }
        ASSERT_TRUE(date) << c.text;
        EXPECT_DOUBLE_EQ(date->timeIntervalSinceDate(reference), *c.offsetFromReference) << c.text;
    }
}

TEST(GXXMLMediaAsset, ImageIDsAreDerivedOnceAndStored) {
    FakeImageManager images;
    auto asset = assetWith(pf::Value::dictionary({{"previewURL", "http://127.0.0.1/cover.jpg"}}));
    EXPECT_EQ(asset->coverArtID(), "id-http://127.0.0.1/cover.jpg");
    EXPECT_EQ(asset->coverArtID(), "id-http://127.0.0.1/cover.jpg");
    // Two questions made one request, so the second answer came from the asset and not from the
    // manager.
    EXPECT_EQ(images.nameRequests.size(), 1u);
    // The derived ID is written back into the asset's own dictionary, where later calls find it.
    EXPECT_EQ(asset->dictionary()["coverArtID"], pf::Value("id-http://127.0.0.1/cover.jpg"));
    EXPECT_EQ(asset->thumbnailArtID(), std::nullopt);

    auto thumbOnly = assetWith(pf::Value::dictionary({{"thumbnailURL", "http://127.0.0.1/t.jpg"}}));
    EXPECT_EQ(thumbOnly->thumbnailArtID(), "id-http://127.0.0.1/t.jpg");
    // The thumbnail's ID is kept under a key of its own, thumbnalArtID, so it cannot be mistaken
    // for the cover art's.
    EXPECT_EQ(thumbOnly->dictionary()["thumbnalArtID"], pf::Value("id-http://127.0.0.1/t.jpg"));
}

namespace {

// Slow to answer, so that threads asking together overlap.
class SlowImageNames final : public GXImageManagerInterface {
public:
    // The object registers itself as the shared manager for as long as it lives. It must therefore
    // be made before the asset is asked and outlive the threads that ask.
    SlowImageNames() { setShared(this); }
    ~SlowImageNames() override { setShared(nullptr); }
    std::optional<std::string> imageNameFromURL(const pf::URL&) override {
        // The number is taken before the sleep, so a second derivation would not only raise the
        // count but also hand out "name-2" to some thread.
        int call = ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return "name-" + std::to_string(call);
    }
    pf::Ref<KRXImage> imageNamed(const std::string&) override { return nullptr; }
    void writeImageFromURL(const pf::URL&) override {}
    // Atomic, since overlapping calls from several threads would otherwise race on the count in
    // the very case the test looks for.
    std::atomic<int> calls{0};
};

}  // namespace

TEST(GXXMLMediaAsset, ThreadsAskingTogetherDeriveTheImageIDOnce) {
    SlowImageNames names;
    auto asset = assetWith(pf::Value::dictionary({{"previewURL", "http://127.0.0.1/cover.jpg"}}));
    // The vector has its full size before the first thread starts and does not grow afterwards, so
    // each thread writes its own element without a lock.
    std::vector<std::optional<std::string>> answers(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = asset->coverArtID(); });
    // The answers may be read only after the joins, which also keep names and asset alive until
    // the last thread is done with them.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(names.calls.load(), 1);
    for (const auto& answer : answers) EXPECT_EQ(answer, "name-1");
}

TEST(GXXMLImageProxy, SizesChooseBetweenCoverArtAndThumbnail) {
    FakeImageManager images;
    auto thumbOnly = assetWith(pf::Value::dictionary({{"thumbnailURL", "http://127.0.0.1/t.jpg"}}));
    pf::IRef<GXImageProxy> proxy = thumbOnly->imageProxy();
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->supportsImageForImageSize(GXImageSizeThumbnail));
    // No size falls back to the thumbnail: with only that address stored, each of these is
    // refused, the value 16 included.
    for (GXImageSize size : {GXImageSizeDefault, GXImageSizeSmall, GXImageSizeMedium, GXImageSizeLarge, 16u})
        EXPECT_FALSE(proxy->supportsImageForImageSize(size)) << size;
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeThumbnail), "id-http://127.0.0.1/t.jpg");
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeMedium), std::nullopt);
    EXPECT_EQ(proxy->imageIDForImageSize(3), std::nullopt);
    // The proxy leads back to the asset it was made from, the same object and not a copy.
    EXPECT_EQ(proxy->object(), pf::Ref<pf::Object>(thumbOnly));

    // The mirror case: only a preview address is stored, so the large size is served and the
    // thumbnail is refused.
    auto both = assetWith(pf::Value::dictionary({{"previewURL", "http://127.0.0.1/c.jpg"}}));
    EXPECT_TRUE(both->imageProxy()->supportsImageForImageSize(GXImageSizeLarge));
    EXPECT_FALSE(both->imageProxy()->supportsImageForImageSize(GXImageSizeThumbnail));
}

TEST(GXXMLMediaAsset, RemoteCoverArtComesFromTheCacheOrIsFetched) {
    FakeImageManager images;
    auto asset = assetWith(pf::Value::dictionary({{"previewURL", "http://127.0.0.1/c.jpg"}}));
    // The first question comes back empty but starts a fetch, so a caller has to ask again once
    // the picture has arrived.
    EXPECT_FALSE(asset->coverArt());
    EXPECT_EQ(images.writes, std::vector<std::string>{"http://127.0.0.1/c.jpg"});

    vtest::TestRoot root;
    writePicture(root.pathFor("c.png"), 2);
    // This stands for the fetch being finished: the picture now lies under the ID derived from the
    // address. The next question finds it there, and the count of writes stays at 1.
    images.images["id-http://127.0.0.1/c.jpg"] = KRXImage::imageWithPath(root.pathFor("c.png"));
    EXPECT_EQ(asset->imageProxy()->imageForImageSize(GXImageSizeMedium),
              images.images["id-http://127.0.0.1/c.jpg"]);
    EXPECT_EQ(images.writes.size(), 1u);
    EXPECT_FALSE(asset->thumbnailArt());  // no thumbnail address: nothing fetched
    EXPECT_EQ(images.writes.size(), 1u);
}

TEST(GXXMLMediaAsset, LocalCoverArtIsReadOnlyFromTheShellsOwnFolders) {
    ResourceBundleFixture bundle;
    std::string inBundle = writePicture(bundle.bundlePath() + "/art/cover.png", 3);
    std::string inCache = writePicture(cachePath() + "/MerchantResources/ch/cover.png", 4);
    std::string outside = writePicture(bundle.bundlePath() + "/../elsewhere/cover.png", 5);
    // The link itself lies inside the bundle while the file behind it does not.
    std::filesystem::create_symlink(outside, bundle.bundlePath() + "/link.png");

    struct Case {
        std::string url;
        int width;  // 0: no image
    };
    // A path is judged by where it ends up. The "/art/../../elsewhere" form and the link both
    // start inside the bundle but reach the outside picture of width 5, and so must give 0. The
    // cached file is still found with a query behind its address.
    const Case cases[] = {
        {pf::URL::fileURLWithPath(inBundle).absoluteString(), 3},
        {pf::URL::fileURLWithPath(inCache).absoluteString() + "?size=big", 4},
        {pf::URL::fileURLWithPath(outside).absoluteString(), 0},
        {pf::URL::fileURLWithPath(bundle.bundlePath() + "/art/../../elsewhere/cover.png").absoluteString(), 0},
        {pf::URL::fileURLWithPath(bundle.bundlePath() + "/link.png").absoluteString(), 0},
        {"http://127.0.0.1/cover.png", 0},
    };
    for (const auto& c : cases) {
        auto asset = assetWith(pf::Value::dictionary({{"mediaURL", "file:///media/movie.m4v"}, {"previewURL", c.url}}));
        pf::Ref<KRXImage> art = asset->coverArt();
        // A missing picture is counted as width 0, which none of the written files has.
        EXPECT_EQ(art ? int(art->pixelBounds().size.width) : 0, c.width) << c.url;
    }

    // A feed item drops the query of a local address before reading the file.
    auto episode = pf::make<GXRSSMediaAsset>();
    episode->setObjectForKey("file:///media/e.mp3", "mediaURL");
    episode->setObjectForKey(pf::URL::fileURLWithPath(inCache).absoluteString() + "?size=big", "previewURL");
    pf::Ref<KRXImage> art = episode->coverArt();
    ASSERT_TRUE(art);
    EXPECT_EQ(art->pixelBounds().size.width, 4);
}

TEST(GXRSSMediaAsset, DurationRoundsAndOnlySongPreviewsLackVideo) {
    auto episode = GXRSSMediaAsset::mediaAssetFromMediaProvider(nullptr);
    // Feed durations are rounded to the nearest second with halves going up: 44.5 gives 45, and
    // the text "44.4" gives 44.
    episode->setObjectForKey(44.5, "duration");
    EXPECT_EQ(episode->duration(), 45);
    episode->setObjectForKey("44.4", "duration");
    EXPECT_EQ(episode->duration(), 44);
    EXPECT_TRUE(episode->hasVideoContent());
    episode->setObjectForKey(GXMediaType::songPreview(), "mediatype");
    EXPECT_FALSE(episode->hasVideoContent());
    // A full song answers true as well, so for feed items this getter does not separate audio from
    // video.
    episode->setObjectForKey(GXMediaType::song(), "mediatype");
    EXPECT_TRUE(episode->hasVideoContent());
    EXPECT_FALSE(episode->needsVolumeFading());
    EXPECT_FALSE(episode->coverArt());  // no preview address
}

namespace {

// The private destructor leaves reference counting as the way to end the object's life, so it is
// made with pf::make and held in a Ref.
class TestAuthenticator final : public pf::Object, public GXAuthenticatorInterface {
public:
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override { return nullptr; }

private:
    ~TestAuthenticator() override = default;
};

// Hands out the same authenticator at each request and counts the requests, so a test can check
// both who answered and whether the manager was asked at all.
class TestAuthenticationManager final : public GXAuthenticationManagerInterface {
public:
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount* account) override {
        ++requests;
        return authenticator;
    }
    pf::Ref<TestAuthenticator> authenticator = pf::make<TestAuthenticator>();
    int requests = 0;
};

// The lookup lambda below captures nothing, so it reaches the manager and reports the requested
// type through these globals.
TestAuthenticationManager* gManager = nullptr;
GXAccountType* gAskedType = nullptr;

// Account types are opaque here; the test only needs an address to recognise.
char gChannelAccountTypeTag;
GXAccountType* channelAccountType() { return reinterpret_cast<GXAccountType*>(&gChannelAccountTypeTag); }

class TestChannel final : public pf::Object, public GXMerchantInterface {
public:
    std::optional<std::string> identifier() const override { return "ch"; }
    GXAccountType* accountType() const override { return channelAccountType(); }

private:
    ~TestChannel() override = default;
};

}  // namespace

TEST(GXXMLMediaAsset, AuthenticationIsAskedOfTheMerchantsAccountType) {
    TestAuthenticationManager manager;
    gManager = &manager;
    GXAuthenticationManagerInterface::setManagerLookup([](GXAccountType* type) -> GXAuthenticationManagerInterface* {
        gAskedType = type;
        return gManager;
    });
    auto asset = assetWith(pf::Value::dictionary({{"merchant", pf::make<TestChannel>()}}));
    EXPECT_EQ(asset->serviceID(), "com.zelto.vimmera.provider.ch");
    // With the flag missing, and again with it stored as false, the answer is empty and the
    // manager is not even asked: its count is still 0 below.
    EXPECT_FALSE(asset->secureResourceAuthenticator());
    asset->setObjectForKey(false, "requirestAuthentication");
    EXPECT_FALSE(asset->secureResourceAuthenticator());
    EXPECT_EQ(manager.requests, 0);

    asset->setObjectForKey(true, "requirestAuthentication");
    pf::IRef<GXAuthenticatorInterface> authenticator = asset->secureResourceAuthenticator();
    // The cast matters: the class has two bases, so the address of its interface part can differ
    // from the address of the object.
    EXPECT_EQ(authenticator.get(), static_cast<GXAuthenticatorInterface*>(manager.authenticator.get()));
    EXPECT_EQ(gAskedType, channelAccountType());
    // The manager is a local object, so the lookup is cleared before it goes out of scope. Without
    // a lookup the same asset has no authenticator, although its flag is still true.
    GXAuthenticationManagerInterface::setManagerLookup(nullptr);
    EXPECT_FALSE(asset->secureResourceAuthenticator());
}
