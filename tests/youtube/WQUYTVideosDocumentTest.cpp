#include "media/model/GXMediaType.h"
#include "platform/videoservice/YTVideo.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "youtube/ErrorYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

namespace {

using yttest::YouTubeTest;

// Makes a document ready to load but sends nothing; the request waits for the load. With no filter
// given, the paths expected below carry no time parameter.
pf::Ref<WQUYTVideosDocument> page(pf::Ref<WQUYTVideosDocumentSpec> spec, uint32_t start, uint32_t count,
                                  std::optional<std::string> filter = std::nullopt) {
    auto document = spec->videosDocument();
    document->setStartIndex(start);
    document->setCount(count);
    document->setTimeFilter(std::move(filter));
    return document;
}

std::vector<std::string> idsOf(const WQUYTVideosDocument& document) {
    std::vector<std::string> ids;
    for (const auto& asset : document.videos()) ids.push_back(asset->assetID().value_or(""));
    return ids;
}

pf::Ref<YTVideo> serviceVideo(const std::string& id) {
    return YTVideo::videoWithServiceEntry(pf::Value::dictionary(
        {{"id", id}, {"references", pf::Value::array({pf::Value::dictionary({{"profile", 8}, {"url", "https://x/" + id}})})}}));
}

class WQUYTVideosDocumentTest : public YouTubeTest {};

// One row per way of making a spec. Start and count normally appear as start and max, but types 7
// and 8, the author feed and the related feed send max=0 although 20 was asked for, and the fetch
// by IDs sends neither. Types 2 and 8 and the search are given "today" and drop it.
TEST_F(WQUYTVideosDocumentTest, EachFeedAsksTheServiceForItsPage) {
    auto asset = pf::make<WQUYTMediaAsset>();
    asset->setObjectForKey("manyViews", "id");
    asset->setObjectForKey(pf::Value(pf::Ref<pf::Object>(serviceVideo("manyViews"))), "ytVideo");
    using Spec = WQUYTVideosDocumentSpec;
    struct Case {
        pf::Ref<WQUYTVideosDocument> document;
        const char* path;
    };
    // Terms are percent-encoded: "a&b c" becomes a%26b%20c, so the ampersand can't start a new
    // parameter, and the comma between a1 and b2 becomes %2C. The documents are made here, before
    // sign-in, and loaded after it.
    const Case cases[] = {
        {page(Spec::videosDocumentSpecForType(1), 41, 20, "this_week"), "/v1/feeds/most-viewed?start=41&max=20&time=this_week"},
        {page(Spec::videosDocumentSpecForType(0), 1, 20), "/v1/feeds/featured?start=1&max=20"},
        {page(Spec::videosDocumentSpecForType(3), 1, 20, "today"), "/v1/feeds/top-rated?start=1&max=20&time=today"},
        {page(Spec::videosDocumentSpecForType(2), 21, 20, "today"), "/v1/feeds/recent?start=21&max=20"},
        {page(Spec::videosDocumentSpecForType(4), 1, 20), "/v1/me/favorites?start=1&max=20"},
        {page(Spec::videosDocumentSpecForType(5), 1, 20), "/v1/me/uploads?start=1&max=20"},
        {page(Spec::videosDocumentSpecForType(6), 1, 20), "/v1/me/watch-later?start=1&max=20"},
        {page(Spec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(7, "Road trip", "P1", true), 1, 20, "all_time"),
         "/v1/playlists/videos?feed=P1&start=1&max=0&time=all_time&format=1"},
        {page(Spec::videosDocumentSpecForTypeTitleFeedURLRequiresAccessToken(8, "Bob", "bob", true), 21, 20, "today"),
         "/v1/users/bob/videos?start=21&max=0"},
        {page(Spec::videoSearchDocumentSpecWithSearchTerm("a&b c"), 1, 20, "today"), "/v1/search/videos?q=a%26b%20c&start=1&max=20"},
        {page(Spec::byAuthorDocumentSpecWithAuthorName("erin"), 1, 20), "/v1/users/erin/videos?start=1&max=0"},
        {page(Spec::relatedDocumentSpecWithAsset(asset), 1, 20), "/v1/videos/manyViews/related?start=1&max=0"},
        {page(Spec::fetchDocumentSpecWithAssetIDs({"a1", "b2"}), 1, 20), "/v1/videos?ids=a1%2Cb2"},
    };
    signIn("alice");
    // The favorites finish loading before the baseline is taken. Otherwise their own requests
    // could land among the counted ones and break the exact count.
    WQUYTFavoritesManager::sharedInstance()->reload();
    ASSERT_TRUE(vtest::runMainLoopUntil([] { return !WQUYTFavoritesManager::sharedInstance()->isDirty(); }));
    size_t before = service.requests().size();
    for (const auto& c : cases) {
        ASSERT_TRUE(load(c.document)) << c.path;
        EXPECT_FALSE(c.document->error()) << c.path;
        auto sent = service.requests();
        // The baseline grows by one per case, so a document that sends nothing, or sends twice,
        // stops the test here.
        ASSERT_EQ(sent.size(), ++before) << c.path;
        EXPECT_EQ(sent.back().path, c.path);
    }
}

// No request exists for type 13, so the document fails inside loadWithCompletionHandler: done is
// checked without running the main loop, and the service has recorded nothing.
TEST_F(WQUYTVideosDocumentTest, ADocumentNoRequestFitsFailsAtOnceUnsent) {
    auto document = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(13), 1, 20);
    bool done = false;
    document->loadWithCompletionHandler([&](WQUYTDocument*) { done = true; });
    EXPECT_TRUE(done);
    ASSERT_TRUE(document->error());
    EXPECT_EQ(document->error()->domain(), kYTErrorDomain);
    EXPECT_EQ(document->error()->code(), 0);
    EXPECT_TRUE(service.requests().empty());
}

// The rows fit start - 1 + received + remaining. From 41, with 20 received and 5 remaining, that
// is 40 + 20 + 5 = 65; the short last page from 61 gives 60 + 7 + 0 = 67.
TEST_F(WQUYTVideosDocumentTest, TheTotalCountsTheAskedPageUnlessItIsTheLast) {
    struct Case {
        uint32_t start, count, remaining;
        size_t received;
        int32_t total;
    };
    const Case cases[] = {{41, 20, 5, 20, 65}, {61, 20, 0, 7, 67}, {1, 20, 0, 0, 0}, {1, 25, 45, 25, 70}};
    for (const auto& c : cases) {
        auto document = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(4), c.start, c.count);
        std::vector<pf::Ref<YTVideo>> videos;
        for (size_t i = 0; i < c.received; ++i) videos.push_back(serviceVideo("v" + std::to_string(i)));
        document->searchRequestReceivedVideosStartIndexVideosRemaining(nullptr, videos, c.start, c.remaining);
        EXPECT_EQ(document->totalVideos(), c.total) << c.start << " " << c.remaining;
    }
    // Through the service: the last page of a 70-video feed.
    auto last = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(1), 61, 20);
    WQUYTFavoritesManager::sharedInstance()->reload();
    ASSERT_TRUE(load(last));
    EXPECT_EQ(last->videos().size(), 10u);
    EXPECT_EQ(last->totalVideos(), 70);
    auto info = WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*last, pf::Date(5));
    EXPECT_EQ(info->type(), WQUYTAssetsInfoTypeVideos);
    EXPECT_EQ(info->assets().size(), 10u);
    // The info's count is the page size asked for, 20, not the ten assets it holds.
    EXPECT_EQ(info->count(), 20);
    EXPECT_EQ(info->totalQueryResults(), 70);
    EXPECT_EQ(info->timeStamp(), pf::Date(5));
}

// Loads the same five-video page for different viewers. Filtering shortens the list but leaves the
// total at 70, so the two can't be compared with each other.
TEST_F(WQUYTVideosDocumentTest, RestrictedAndUnplayableVideosAreFilteredForTheBoxAndAccount) {
    struct Case {
        const char* user;
        std::vector<std::string> ids;
    };
    // The signed-out row has to come first: it skips signIn, and nothing signs out between rows,
    // so later in the table it would run under another row's account.
    const Case cases[] = {
        {nullptr, {"profile3Only", "manyViews"}},
        {"bob", {"profile3Only", "manyViews"}},
        {"alice", {"restrictedAll", "restrictedDEFR", "profile3Only", "manyViews"}},
    };
    for (const auto& c : cases) {
        if (c.user) signIn(c.user);
        auto document = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(0), 1, 5);
        ASSERT_TRUE(load(document));
        ASSERT_FALSE(document->error());
        EXPECT_EQ(idsOf(*document), c.ids) << (c.user ? c.user : "signed out");
        EXPECT_EQ(document->totalVideos(), 70);
        // rfind with position 0 matches just at the front, so this asks whether the ID begins with
        // "restricted". The flag stays set for alice, who may see them.
        for (const auto& asset : document->videos())
            EXPECT_EQ(asset->isInappropriate(), asset->assetID()->rfind("restricted", 0) == 0) << *asset->assetID();
    }
    // Another country: a "DE FR" restriction no longer applies.
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143441", "US", "en", "United States"));
    // alice is still signed in from the last row, so bob has to sign in again. With the US store
    // front he gains restrictedDEFR, while restrictedAll stays hidden.
    signIn("bob");
    auto elsewhere = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(0), 1, 5);
    ASSERT_TRUE(load(elsewhere));
    EXPECT_EQ(idsOf(*elsewhere), (std::vector<std::string>{"restrictedDEFR", "profile3Only", "manyViews"}));
}

TEST_F(WQUYTVideosDocumentTest, AnAssetCarriesTheVideosValuesAndItsChosenRendition) {
    auto document = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(0), 1, 5);
    ASSERT_TRUE(load(document));
    ASSERT_EQ(document->videos().size(), 2u);
    const auto& small = document->videos()[0];
    EXPECT_EQ(small->mediaURL(), service.url("/media/profile3Only.3gp"));
    EXPECT_EQ(small->duration(), 47);
    EXPECT_EQ(small->viewCount(), pf::Value("1"));
    const auto& many = document->videos()[1];
    EXPECT_EQ(many->mediaURL(), service.url("/media/manyViews.mp4"));
    // The stored value is the text "125", which duration() turns into a number. The view count
    // stays text, grouping commas included.
    EXPECT_EQ(many->objectForKey("duration"), pf::Value("125"));
    EXPECT_EQ(many->duration(), 125);
    EXPECT_EQ(many->viewCount(), pf::Value("1,234,567"));
    EXPECT_EQ(many->title(), "Seen a lot");
    EXPECT_EQ(many->authorName(), "erin");
    EXPECT_EQ(many->keywords(), "popular seen");
    EXPECT_EQ(many->mediaSummary(), "A video many have seen.");
    EXPECT_EQ(many->category(), "Entertainment");
    ASSERT_TRUE(many->datePublished());
    EXPECT_EQ(many->datePublished()->iso8601String().substr(0, 10), "2012-03-08");
    EXPECT_EQ(many->mediaType().get(), GXMediaType::ytVideo().get());
    // Compares addresses: the asset must hold the fixture's own merchant object, not an equal one.
    EXPECT_EQ(many->objectForKey("merchant").objectValue().get(), static_cast<pf::Object*>(merchant.get()));
    EXPECT_FALSE(many->isInappropriate());
    EXPECT_FALSE(many->isFavorite());
    int64_t likes = -1, dislikes = -1;
    many->numberOfLikesNumberOfDislikes(&likes, &dislikes);
    EXPECT_EQ(likes, 300);
    EXPECT_EQ(dislikes, 12);
    EXPECT_EQ(many->objectForKey(""), pf::Value());

    auto bare = pf::make<WQUYTMediaAsset>();
    // The second output may be null. likes still holds 300 from above, so reading 0 shows that a
    // bare asset writes a zero instead of leaving the variable alone.
    bare->numberOfLikesNumberOfDislikes(&likes, nullptr);
    EXPECT_EQ(likes, 0);
    EXPECT_EQ(bare->duration(), 0);
    EXPECT_FALSE(bare->category());
    EXPECT_FALSE(bare->isInappropriate());
    EXPECT_TRUE(bare->viewCount().isNull());
}

TEST_F(WQUYTVideosDocumentTest, ADocumentLoadedTwiceBeforeItsAnswerSendsOneRequest) {
    service.setScript(scriptWith(pf::Value::dictionary({{"GET /v1/feeds/recent", pf::Value::dictionary({{"delay", 0.2}})}})));
    auto document = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(2), 1, 20);
    int calls = 0;
    document->loadWithCompletionHandler([&](WQUYTDocument*) { ++calls; });
    // Adds 100 so that the sum tells the handlers apart: 1 means the first ran alone, 100 the
    // second alone, and 101 both.
    document->loadWithCompletionHandler([&](WQUYTDocument*) { calls += 100; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(service.requestsTo("/v1/feeds/recent").size(), 1u);
}

// A failed document is handed back just like a loaded one, so two arrivals are expected from three
// loads; the cancelled one isn't among them.
TEST_F(WQUYTVideosDocumentTest, TheLoaderHandsBackEachDocumentButNoCancelledOne) {
    auto recorder = pf::make<yttest::LoaderRecorder>();
    auto loader = pf::make<WQUYTDocumentLoader>(recorder.get());
    auto failing = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(5), 1, 20);  // signed out: refused
    auto cancelled = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(2), 1, 20);
    auto loaded = page(WQUYTVideosDocumentSpec::videosDocumentSpecForType(3), 1, 20);
    for (const auto& document : {failing, cancelled, loaded}) loader->loadDocument(document);
    cancelled->cancelLoad();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder->loaded.size() == 2; }));
    // Cancelling a document doesn't take it off the loader's list at once: one entry is left here,
    // until cancelAllDocuments empties the list.
    EXPECT_EQ(loader->documentsBeingLoaded().size(), 1u);
    EXPECT_EQ(std::count(recorder->loaded.begin(), recorder->loaded.end(), cancelled.get()), 0);
    ASSERT_TRUE(failing->error());
    EXPECT_EQ(failing->error()->code(), 401);
    EXPECT_FALSE(loaded->error());
    loader->cancelAllDocuments();
    EXPECT_TRUE(loader->documentsBeingLoaded().empty());
}

TEST_F(WQUYTVideosDocumentTest, CollectionsPagesBecomeCollectionsAndTheSpecsThatOpenThem) {
    signIn("alice");
    auto subscriptions = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(0)->collectionsDocument();
    subscriptions->setStartIndex(1);
    subscriptions->setCount(20);
    ASSERT_TRUE(load(subscriptions));
    ASSERT_FALSE(subscriptions->error());
    EXPECT_EQ(subscriptions->totalCollections(), 20);
    ASSERT_EQ(subscriptions->collections().size(), 3u);
    EXPECT_EQ(subscriptions->collections()[0]->title(), "Bob");
    EXPECT_EQ(subscriptions->collections()[0]->url(), "bob");
    EXPECT_EQ(subscriptions->collections()[0]->metadataForKey("userName"), pf::Value("Bob"));
    EXPECT_EQ(service.requests().back().path, "/v1/me/subscriptions?start=1&max=20");

    auto playlists = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(1)->collectionsDocument();
    playlists->setCount(20);
    ASSERT_TRUE(load(playlists));
    auto info = WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(*playlists, std::nullopt);
    EXPECT_EQ(info->type(), WQUYTAssetsInfoTypeFeeds);
    ASSERT_EQ(info->assets().size(), 2u);
    // For a collections page the info's assets are specs that open a video feed, not media assets,
    // hence the cast.
    auto* first = dynamic_cast<WQUYTVideoCollectionDocumentSpec*>(info->assets()[0].get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type(), WQUYTFeedTypePlaylist);
    EXPECT_EQ(first->title(), "Road trip");
    EXPECT_EQ(first->feedURL(), "P1");
    EXPECT_TRUE(first->requiresAccessToken());
    EXPECT_TRUE(playlists->collections()[0]->metadataForKey("userName").isNull());

    // The start index isn't set on this document, so the start=1 in the path is its initial value.
    auto found = WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm("jazz & blues")->collectionsDocument();
    found->setCount(20);
    ASSERT_TRUE(load(found));
    EXPECT_EQ(service.requests().back().path, "/v1/search/playlists?q=jazz%20%26%20blues&start=1&max=20");
    EXPECT_EQ(found->collections().size(), 3u);

    token.clear();
    auto refused = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(0)->collectionsDocument();
    // True although the service refuses: load tells that the document finished, and the outcome
    // has to be read from error().
    ASSERT_TRUE(load(refused));
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), 401);

    // Type 5 fits no collections request and ends in the YT domain, like type 13 among the videos
    // documents.
    auto unknown = WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(5)->collectionsDocument();
    ASSERT_TRUE(load(unknown));
    ASSERT_TRUE(unknown->error());
    EXPECT_EQ(unknown->error()->domain(), kYTErrorDomain);
}

}  // namespace
