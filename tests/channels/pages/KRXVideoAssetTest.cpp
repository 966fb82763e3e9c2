/*
 * Checks how a video asset is built from a dictionary or a page element, and what it does once its
 * media URL and event groups are resolved. The first tests read values straight after
 * construction. The resolution tests serve groups and ad breaks from loopback servers, call
 * resolveMediaURL and spin the main loop until its completion runs. Refresh tests add a manual
 * clock, so a group's interval passes only when the test advances it. Trust anchor, log sink and
 * log level are process-wide settings, so the tests that change them put them back or clear them.
 */
#include "channels/pages/KRXVideoAsset.h"

#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXInterstitial.h"
#include "channels/pages/KRXVideoAssetUpdater.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/channels/pages/PageElementFixtures.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/CallbackInbox.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The first element of class T at or below the element, depth first.
template <typename T> pf::Ref<T> firstElement(const pf::Ref<KRXFeedElement>& element) {
    // A null start gives null, so callers need to check only the final result.
    if (!element) return nullptr;
    if (auto found = pf::dynamicCast<T>(element)) return found;
    // Children are searched in page order and the first hit wins, so the order of elements in a
    // fixture decides which one a test gets.
    for (const auto& child : element->childElements())
        if (auto found = firstElement<T>(child)) return found;
    return nullptr;
}

// Gives an empty string when the value cannot be written as a property list, so a bad fixture
// shows up as an empty response body.
std::string plistText(const pf::Value& value) {
    std::optional<pf::Bytes> data = pf::dataWithPropertyList(value, pf::PropertyListFormat::XML, nullptr);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// The asset looks for its keys below media-asset, so a test dictionary has to be wrapped before
// construction.
pf::Value videoDictionary(pf::Value mediaAsset) {
    return pf::Value::dictionary({{"media-asset", std::move(mediaAsset)}});
}

// Adds nothing of its own; the page(), document and merchant used below come from the base
// fixture.
class KRXVideoAssetTest : public PageElementTest {};

TEST_F(KRXVideoAssetTest, DictionaryAssetsReadTheirTypeBookmarkAndURLs) {
    struct Case {
        pf::Value mediaAsset;
        pf::Ref<GXMediaType> type;
        bool scrubbable;
    };
    // For http-live-streaming the indefinite duration flag picks live or streaming. For rtsp the
    // archive flag does: false is live, true is streaming, and a missing flag falls back to a
    // clip. The last row has no type and is expected to be live although its live value is false.
    // Scrubbing is refused in exactly the live rows.
    const Case cases[] = {
        {pf::Value::dictionary({{"type", "http-live-streaming"}, {"is-indefinite-duration", true}}),
         GXMediaType::liveVideo(), false},
        {pf::Value::dictionary({{"type", "http-live-streaming"}, {"is-indefinite-duration", false}}),
         GXMediaType::streamingVideo(), true},
        {pf::Value::dictionary({{"type", "http-file"}, {"archive", false}}), GXMediaType::videoClip(), true},
        {pf::Value::dictionary({{"type", "rtsp"}, {"archive", false}}), GXMediaType::liveVideo(), false},
        {pf::Value::dictionary({{"type", "rtsp"}, {"archive", true}}), GXMediaType::streamingVideo(), true},
        {pf::Value::dictionary({{"type", "rtsp"}}), GXMediaType::videoClip(), true},
        {pf::Value::dictionary({{"live", false}}), GXMediaType::liveVideo(), false},
    };
    for (const auto& c : cases) {
        auto asset = pf::make<KRXVideoAsset>(videoDictionary(c.mediaAsset));
        EXPECT_EQ(asset->mediaType(), c.type) << c.mediaAsset.description();
        EXPECT_EQ(asset->isScrubbable(), c.scrubbable) << c.mediaAsset.description();
        EXPECT_TRUE(asset->hasVideoContent());
        EXPECT_EQ(asset->shouldShowTrackPopup(), std::optional<bool>(true));
    }

    // Seconds become whole milliseconds: 12.5 gives 12500. A negative time must become 0 and not
    // wrap round in the unsigned result, and a number written as text counts as no bookmark.
    const std::pair<pf::Value, uint32_t> bookmarks[] = {{12.5, 12500}, {-3, 0}, {"12", 0}};
    for (const auto& [seconds, ms] : bookmarks)
        EXPECT_EQ(pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary({{"bookmark-time", seconds}})))
                      ->bookmarkTimeInMS(),
                  ms)
            << seconds.description();

    auto full = pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary({
        {"asset-id", "a1"},
        {"media-url", "http://127.0.0.1/clip.mp4"},
        {"trickplay-config-url", "http://127.0.0.1/trick"},
        {"title", "T"},
        {"description", "D"},
        {"rating", "PG"},
    })));
    EXPECT_EQ(full->assetID(), std::optional<std::string>("a1"));
    EXPECT_EQ(full->mediaURL(), std::optional<std::string>("http://127.0.0.1/clip.mp4"));
    EXPECT_EQ(full->trickPlayURL(), std::optional<std::string>("http://127.0.0.1/trick"));
    EXPECT_EQ(full->title(), std::optional<std::string>("T"));
    EXPECT_EQ(full->mediaDescription(), std::optional<std::string>("D"));
    EXPECT_EQ(full->rating(), pf::Value("PG"));
    EXPECT_TRUE(full->originalPlist().isDictionary());

    auto bare = pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary()));
    EXPECT_FALSE(bare->mediaURL());
    // A UUID in text form has 32 hex digits and 4 hyphens. Two assets made from equal dictionaries
    // must still get different identifiers.
    EXPECT_EQ(bare->assetID().value_or("").size(), 36u) << "a new UUID";
    EXPECT_NE(bare->assetID(), pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary()))->assetID());
}

TEST_F(KRXVideoAssetTest, PageElementsGiveTypeBookmarkCachingAndMetadata) {
    auto hls = firstElement<KRXFeedHTTPLiveStreamingVideoElement>(page("hlsVideo"));
    ASSERT_TRUE(hls);
    // The setters run before the asset is made, so that construction sees these values in place of
    // what the fixture's markup gave.
    hls->setIndefiniteDuration(true);
    hls->setUrl("http://127.0.0.1/live.m3u8");
    hls->setBookmarkNetTimeSec(20);
    hls->setChannelID("ch");
    hls->setExternalServiceID("");
    hls->setBeginPlaybackAtStartDate(true);
    auto live = pf::make<KRXVideoAsset>(pf::Ref<KRXFeedVideoAssetElement>(hls));
    EXPECT_EQ(live->mediaType(), GXMediaType::liveVideo());
    EXPECT_FALSE(live->isScrubbable());
    EXPECT_EQ(live->mediaURL(), std::optional<std::string>("http://127.0.0.1/live.m3u8"));
    EXPECT_EQ(live->bookmarkNetTime(), std::optional<double>(20));
    EXPECT_EQ(live->feedElement(), hls);
    EXPECT_EQ(live->feedDocument(), document);
    EXPECT_EQ(live->channelMerchant(), merchant);
    pf::Value metadata = live->playbackMetadata();
    EXPECT_EQ(metadata["KRXAssetIndefiniteDuration"], pf::Value(true));
    EXPECT_EQ(metadata["KRXAssetChannelID"], pf::Value("ch"));
    EXPECT_FALSE(metadata.containsKey("KRXAssetExternalServiceID")) << "empty texts stay out";
    // The fixture says nothing about high latency, yet the key must be there as false, unlike the
    // empty service ID, which is dropped.
    EXPECT_EQ(metadata[GXMediaAssetMetadataOptimizeDownloadForHighLatency], pf::Value(false));
    // Playing from the event's start, a live asset answers its start date.
    ASSERT_TRUE(live->eventStart());
    EXPECT_EQ(live->startDate(), live->eventStart());
    live->setStartFromStartDate(false);
    EXPECT_FALSE(live->startDate()) << "a live asset that joins at the live edge has no start date";

    // The same element now describes a recording. A new asset is made from it, since the type is
    // checked on a freshly built one.
    hls->setIndefiniteDuration(false);
    EXPECT_EQ(pf::make<KRXVideoAsset>(pf::Ref<KRXFeedVideoAssetElement>(hls))->mediaType(),
              GXMediaType::streamingVideo());

    // The fixture holds three file assets and the search returns the first, which carries both a
    // rating element and a separate rating system.
    auto file = firstElement<KRXFeedVideoAssetElement>(page("videoRatings"));
    ASSERT_TRUE(file);
    struct Case {
        float bookmark;
        std::optional<std::string> caching;
        uint32_t bookmarkMS;
        int32_t behavior;
    };
    // Bookmarks are cut, not rounded: 0.9999 seconds is 999.9 ms and gives 999. The two known
    // caching words map to 1 and 2, while an unknown word and a missing one both give 0.
    const Case cases[] = {
        {12.5f, "ignoreQueryParameter", 12500, 1},
        {-3, "useOnlyPath", 0, 2},
        {0.9999f, "somethingElse", 999, 0},
        {0, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        // Every row sets both fields on the shared element, so nothing carries over from the row
        // before.
        file->setBookmarkTimeSec(c.bookmark);
        file->setCachingIdentifierBehavior(c.caching);
        auto asset = pf::make<KRXVideoAsset>(file);
        EXPECT_EQ(asset->mediaType(), GXMediaType::videoClip());
        EXPECT_TRUE(asset->isScrubbable());
        EXPECT_EQ(asset->bookmarkTimeInMS(), c.bookmarkMS) << c.bookmark;
        EXPECT_EQ(asset->cachingIdentifierBehavior(), c.behavior) << c.caching.value_or("none");
        EXPECT_FALSE(asset->mediaURL()) << "an element without a URL leaves it unset";
    }
    // Up-next times follow the same rule in whole seconds: 30.7 is cut to 30 and -1 becomes 0.
    file->setUpNextPresentationTimeSec(30.7f);
    file->setUpNextPresentationDurationSec(-1);
    auto asset = pf::make<KRXVideoAsset>(file);
    EXPECT_EQ(asset->upNextPresentationTimeInSeconds(), 30u);
    EXPECT_EQ(asset->upNextPresentationDurationInSeconds(), 0u);
    // The expected values are the element's own answers, so this checks that the asset passes them
    // on, not which of the page's rating sources wins.
    EXPECT_EQ(asset->ratingSystem(), pf::Value(*file->ratingSystem()));
    EXPECT_EQ(asset->rating(), pf::Value(*file->rating()));
}

// A channel whose decoration shows which form made the URL.
class DecoratingMerchant final : public KRXFeedMerchant {
public:
    // The form that returns its request directly. Its waited mark in a URL proves that the caller
    // blocked for the answer.
    pf::URLRequest generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value&,
                                                                 const std::optional<std::string>&,
                                                                 const std::optional<pf::Bytes>&, double) override {
        return pf::URLRequest(pf::URL::URLWithString(url + "?waited=1"));
    }
    // The form that answers through a completion, marked with a token. The count lets a test see
    // how often it was asked.
    void generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value&,
                                                          const std::optional<std::string>&,
                                                          const std::optional<pf::Bytes>&,
                                                          GeneratedRequestCompletion completion) override {
        ++asynchronousCalls;
        // Answers in a later turn of the main queue, so the caller cannot rely on having the URL
        // when this returns. URL and completion are captured by value because the parameters are
        // gone by then.
        pf::DispatchQueue::main()->async(
            [url, completion] { completion(pf::URLRequest(pf::URL::URLWithString(url + "?token=1"))); });
    }
    int asynchronousCalls = 0;

private:
    // A private destructor keeps instances off the stack, so they are held through counted
    // references.
    ~DecoratingMerchant() override = default;
};

TEST_F(KRXVideoAssetTest, TheMainThreadNeverWaitsForTheChannelsDecoration) {
    auto channel = pf::make<DecoratingMerchant>();
    // The channel is replaced before page() runs, so that the page and the asset made from it
    // belong to this merchant.
    merchant = channel;
    auto file = firstElement<KRXFeedVideoAssetElement>(page("videoRatings"));
    ASSERT_TRUE(file);
    file->setUrl("http://127.0.0.1/clip.mp4");

    auto onMain = pf::make<KRXVideoAsset>(file);
    EXPECT_EQ(onMain->mediaURL(), std::optional<std::string>("http://127.0.0.1/clip.mp4")) << "the page's own, for now";
    // The second round starts with a URL that already carries the token. Had it been decorated
    // from there, the token would appear twice.
    for (int round = 1; round <= 2; ++round) {
        bool done = false;
        onMain->resolveMediaURL([&](pf::Ref<pf::Error> error) {
            EXPECT_FALSE(error);
            done = true;
        });
        ASSERT_TRUE(vtest::runMainUntil([&] { return done; }));
        EXPECT_EQ(onMain->mediaURL(), std::optional<std::string>("http://127.0.0.1/clip.mp4?token=1"))
            << "decorated from the page's URL each time, never twice";
        EXPECT_EQ(channel->asynchronousCalls, round);
    }

    pf::Ref<KRXVideoAsset> offMain;
    // Away from the main thread the constructor may wait, so the finished URL is there at once and
    // comes from the direct form.
    vtest::offMainThread([&] { offMain = pf::make<KRXVideoAsset>(file); });
    EXPECT_EQ(offMain->mediaURL(), std::optional<std::string>("http://127.0.0.1/clip.mp4?waited=1"));
}

// Event groups and ad breaks served over TLS by the loopback servers, as property lists and as
// channel pages.
class KRXVideoAssetResolutionTest : public KRXVideoAssetTest {
protected:
    // The body runs after root and servers have been constructed, so the path comes from a root
    // that exists. The destructor clears the setting, as it would otherwise reach tests outside
    // this fixture.
    KRXVideoAssetResolutionTest() { QVStoreConfiguration::setExtraTrustAnchorFile(root.pathFor("script-ca.pem")); }
    ~KRXVideoAssetResolutionTest() override { QVStoreConfiguration::setExtraTrustAnchorFile({}); }

    // Turns server paths into full HTTPS URLs and files them under the required and optional keys.
    // The type and both group keys are written last, so they replace any the extras bring along.
    pf::Ref<KRXVideoAsset> asset(const std::vector<std::string>& required, const std::vector<std::string>& optional,
                                 pf::Value extras = pf::Value::dictionary()) {
        pf::Value requiredURLs = pf::Value::array(), optionalURLs = pf::Value::array();
        for (const auto& path : required) requiredURLs.append(servers.https(path));
        for (const auto& path : optional) optionalURLs.append(servers.https(path));
        extras.setObjectForKey(requiredURLs, "required-event-groups");
        extras.setObjectForKey(optionalURLs, "event-groups");
        extras.setObjectForKey("http-live-streaming", "type");
        auto made = pf::make<KRXVideoAsset>(videoDictionary(extras));
        // A dictionary comes without a page that could name its channel, so the merchant is set by
        // hand.
        made->setMerchant(merchant);
        return made;
    }
    // Resolves and waits for the completion; the error it gave.
    pf::Ref<pf::Error> resolve(const pf::Ref<KRXVideoAsset>& video) {
        // A null result means success, which is why callers assert that it is false. The
        // completion must arrive on the main thread, and the loop below keeps that thread turning
        // until it does.
        bool done = false;
        pf::Ref<pf::Error> result;
        video->resolveMediaURL([&](pf::Ref<pf::Error> error) {
            EXPECT_TRUE(pf::Thread::isMainThread());
            result = error;
            done = true;
        });
        EXPECT_TRUE(vtest::runMainUntil([&] { return done; }));
        return result;
    }
    // Serving a path again replaces its response, which is how the refresh tests change a group.
    // With refresh left at 0 the group is not fetched again. The word hidden switches the event
    // marks off, which makes two groups of one title distinguishable; other marker texts leave
    // them on.
    void serveGroup(const std::string& path, const std::string& title, int refresh = 0,
                    const std::string& marker = "") {
        servers.serve(path, 200,
                      plistText(pf::Value::dictionary({{"title", title},
                                                      {"refresh-interval-sec", refresh},
                                                      {"show-event-marks", marker != "hidden"}})));
    }

    // Declared before the servers, which are built from it and so must also be destroyed first.
    vtest::TestRoot root;
    vtest::ScriptServers servers{root};
};

TEST_F(KRXVideoAssetResolutionTest, RequiredGroupsMustLoadOptionalOnesMayNot) {
    // The body is a well-formed event group, so it has to be the 404 status that makes this fetch
    // fail.
    servers.serve("/missing", 404, "<krx><body><eventGroup/></body></krx>");
    servers.serve("/page", 200, "<krx><body><videoPlayer/></body></krx>");
    serveGroup("/a", "A");
    // One bad required group is enough. In the second row /a loads, but /page holds no event
    // group, and in the third a good optional group does not make up for the required one that was
    // never served.
    const std::pair<std::vector<std::string>, std::vector<std::string>> failing[] = {
        {{"/missing"}, {}},
        {{"/a", "/page"}, {}},
        {{"/not-there"}, {"/a"}},
    };
    for (const auto& [required, optional] : failing) {
        auto video = asset(required, optional);
        pf::Ref<pf::Error> error = resolve(video);
        ASSERT_TRUE(error) << required.back();
        EXPECT_EQ(error->domain(), "GexloErrors");
        EXPECT_EQ(error->code(), 361);
        EXPECT_EQ(video->chapterGroupCount(), 0) << "a failed resolution keeps the old list";
    }

    // The same three bad paths are harmless as optional groups: the one good group stays, and
    // observers hear of the change once, not once per path.
    auto video = asset({"/a"}, {"/missing", "/page", "/not-there"});
    int changes = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        EventMediaAssetChapterGroupsChanged, video.get(), nullptr, [&](pf::Notification*) { ++changes; });
    EXPECT_FALSE(resolve(video));
    EXPECT_EQ(video->chapterGroupCount(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(video->updater()) << "no group refreshes";
    // The block holds a reference to the local counter, so it must be removed before the test
    // returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(KRXVideoAssetResolutionTest, AdBreaksMoveTheNetBookmarkAndAnswerBothConversions) {
    // Both responses describe one break from 0 to 30 seconds, so the property list and the page
    // must lead to identical results.
    servers.serve("/ads", 200,
                  plistText(pf::Value::dictionary(
                      {{"type", "interstitial"},
                       {"interstitials", pf::Value::array({pf::Value::dictionary({{"start", 0}, {"end", 30}})})}})));
    servers.serve("/ads.xml", 200,
                  "<krx><body><interstitialGroup><interstitial><start>0</start><end>30</end></interstitial>"
                  "</interstitialGroup></body></krx>");
    for (const char* path : {"/ads", "/ads.xml"}) {
        // The net bookmark wins over the plain one. Net second 10 lies behind the 30 second break,
        // so it becomes gross second 40, or 40000 ms, and the 5 is ignored.
        auto video = asset({path}, {}, pf::Value::dictionary({{"bookmark-net-time", 10}, {"bookmark-time", 5}}));
        EXPECT_TRUE(video->interstitials().empty());
        EXPECT_DOUBLE_EQ(video->grossTimeForNetTime(10), 10) << "no breaks before they are fetched";
        ASSERT_FALSE(resolve(video)) << path;
        EXPECT_EQ(video->bookmarkTimeInMS(), 40000u) << path;
        EXPECT_EQ(video->interstitials(), std::vector<double>{0});
        auto ranges = video->collapsedInterstitials();
        ASSERT_EQ(ranges.size(), 1u);
        // A break includes its start but not its end: 29.9 is inside, 30 is already programme
        // again.
        EXPECT_TRUE(ranges[0].containsTime(29.9));
        EXPECT_FALSE(ranges[0].containsTime(30));
        // Net 100 plus the 30 second break is gross 130, and gross 100 less the break is net 70.
        // Gross 15 falls inside the break, where no net time passes, so it maps to net 0, the
        // point where the break begins.
        EXPECT_DOUBLE_EQ(video->grossTimeForNetTime(100), 130);
        EXPECT_DOUBLE_EQ(video->netTimeForGrossTime(100), 70);
        EXPECT_DOUBLE_EQ(video->netTimeForGrossTime(15), 0);
        video->setNetTimeChapters(pf::Value::array({1}));
        EXPECT_EQ(video->netTimeChapters(), pf::Value::array({1}));
        EXPECT_EQ(video->chapterGroupCount(), 0) << "breaks are no chapter group";
    }
    // Without a net bookmark the asset's own stands.
    auto video = asset({"/ads"}, {}, pf::Value::dictionary({{"bookmark-time", 5}}));
    ASSERT_FALSE(resolve(video));
    EXPECT_EQ(video->bookmarkTimeInMS(), 5000u);
}

TEST_F(KRXVideoAssetResolutionTest, ResolvingAgainNeverDoublesGroupsAndNamesakesAreBothKept) {
    serveGroup("/a", "A");
    serveGroup("/a2", "A", 0, "hidden");
    servers.serve("/xml", 200,
                  "<krx><body><eventGroup showChapterMarkers=\"false\"><startDate beginPlaybackAtStartDate=\"true\">"
                  "2013-05-01T20:00:00Z</startDate></eventGroup></body></krx>");
    // Required groups come first, then the optional ones in the order given, which fixes the
    // indexes 0, 1 and 2 checked below.
    auto video = asset({"/a"}, {"/a2", "/xml"});
    // A second resolution must replace the list, so the count stays at 3 and does not grow to 6.
    // The first two groups share the title A and must both survive, so a title alone cannot be
    // used to drop duplicates.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(resolve(video)) << round;
        ASSERT_EQ(video->chapterGroupCount(), 3) << round;
        EXPECT_EQ(video->chapterGroupAtIndex(0)->groupName(), std::optional<std::string>("A"));
        EXPECT_TRUE(video->chapterGroupAtIndex(0)->showChapterMarkers());
        EXPECT_FALSE(video->chapterGroupAtIndex(1)->showChapterMarkers()) << "the namesake is kept";
        EXPECT_FALSE(video->chapterGroupAtIndex(2)->showChapterMarkers());
        EXPECT_EQ(video->chapterGroupAtIndex(0)->refreshURL(), std::optional<std::string>(servers.https("/a")));
        // Index 3 is one past the end. Asking for an index outside the range is allowed and gives
        // null.
        EXPECT_FALSE(video->hasChapterGroupAtIndex(3));
        EXPECT_FALSE(video->chapterGroupAtIndex(-1));
    }
    // The XML group's start date becomes the event's start, and it starts the broadcast there.
    ASSERT_TRUE(video->eventStart());
    EXPECT_TRUE(video->startFromStartDate());
    EXPECT_EQ(video->startDate(), video->eventStart());
}

TEST_F(KRXVideoAssetResolutionTest, GroupsWithARefreshIntervalAreFetchedAgainAndReplaceTheirNamesake) {
    ManualClockScope clock;
    serveGroup("/live", "Live", 5);
    serveGroup("/other", "Other");
    auto video = asset({"/live", "/other"}, {});
    ASSERT_FALSE(resolve(video));
    pf::Ref<KRXVideoAssetUpdater> updater = video->updater();
    ASSERT_TRUE(updater);
    // One refresh is pending because only /live has an interval. It may be scheduled after the
    // completion has run, so the test waits for it before moving the clock.
    ASSERT_TRUE(vtest::runMainUntil([&] { return updater->pendingRefreshCountForTesting() == 1; }));
    // Later counts are taken relative to this one, so the fetches of the first resolution do not
    // matter.
    const size_t fetched = servers.httpsRequests();
    // Holding both groups keeps their memory from being reused, so comparing pointers later really
    // tells a new group from the old one.
    pf::Ref<GXChapterGroup> first = video->chapterGroupAtIndex(0), second = video->chapterGroupAtIndex(1);

    int changes = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        EventMediaAssetChapterGroupsChanged, video.get(), nullptr, [&](pf::Notification*) { ++changes; });
    // The title stays the same so that the fresh group replaces its namesake, while the hidden
    // marks show that the new copy arrived.
    serveGroup("/live", "Live", 5, "hidden");
    // The interval is 5 seconds. At 4.9 nothing may be requested, and the further 0.1 makes the
    // refresh due.
    clock.advance(4.9);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(servers.httpsRequests(), fetched) << "not before its interval";
    clock.advance(0.1);
    ASSERT_TRUE(vtest::runMainUntil([&] { return video->chapterGroupAtIndex(0) != first; }));
    EXPECT_EQ(servers.httpsRequests(), fetched + 1);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(video->chapterGroupCount(), 2);
    EXPECT_FALSE(video->chapterGroupAtIndex(0)->showChapterMarkers());
    EXPECT_EQ(video->chapterGroupAtIndex(0)->refreshURL(), first->refreshURL());
    // The group without an interval must remain the very same object, neither fetched again nor
    // rebuilt.
    EXPECT_EQ(video->chapterGroupAtIndex(1), second);
    // The fresh group keeps its interval, so it is due again.
    EXPECT_TRUE(vtest::runMainUntil([&] { return updater->pendingRefreshCountForTesting() == 1; }));

    // A refresh that fails ends that group's refreshing and keeps the last good copy. It tells
    // only the log, from the refresh queue.
    vtest::CallbackInbox failures;
    // The level and component are opened up so that the parser's message can reach the sink, which
    // is how the test learns that the failed fetch is over.
    KRXLogSetLevel(6);
    KRXLogEnableComponent("FEED_PARSER");
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.message.rfind("Error fetching event group: ", 0) == 0) failures.add(line.message);
    });
    servers.serve("/live", 500, "");
    pf::Ref<GXChapterGroup> good = video->chapterGroupAtIndex(0);
    clock.advance(5);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(failures.waitFor(1));
    // The sink refers to the local inbox, so it is taken out before the inbox goes. The extra loop
    // turn afterwards lets main-thread work from the failure run before the checks.
    KRXLogSetTestSink(nullptr);
    pf::RunLoop::main()->runOnce(0);
    // One successful and one failed refresh make two further requests. Nothing is pending any
    // more, since a failure does not schedule another try.
    EXPECT_EQ(servers.httpsRequests(), fetched + 2);
    EXPECT_EQ(updater->pendingRefreshCountForTesting(), 0u);
    EXPECT_EQ(video->chapterGroupAtIndex(0), good);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

// A channel's group URL may carry the viewer's tokens in its query or its user info; a failed
// fetch logs only where it went.
TEST_F(KRXVideoAssetResolutionTest, AFailedGroupFetchLogsItsURLWithoutQueryOrUserInfo) {
    ManualClockScope clock;
    serveGroup("/live", "Live", 5);
    vtest::CallbackInbox failures;
    // Undoes the log changes even when an ASSERT leaves the test early. It is declared after the
    // inbox and so destroyed before it, which removes the sink while the inbox still exists. The
    // level is read at construction, before the test raises it.
    struct SinkScope {
        int level = KRXLogLevel();
        ~SinkScope() {
            KRXLogSetTestSink(nullptr);
            KRXLogSetLevel(level);
        }
    } sinkScope;
    KRXLogSetLevel(6);
    KRXLogEnableComponent("FEED_PARSER");
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.message.rfind("Error fetching event group: ", 0) == 0) failures.add(line.message);
    });
    // The search for a slash starts at 8, just past the scheme's eight characters, so it finds the
    // end of host and port. The result keeps that origin but gains user info in front and a token
    // query behind the path.
    const auto secretURL = [](const std::string& url, const std::string& path) {
        const std::string origin = url.substr(0, url.find('/', 8));
        return "https://viewer:secret@" + origin.substr(8) + path + "?token=secret";
    };
    // Checks both directions: neither secret word may appear, and the origin with its path must.
    // Without the second check a line that names no URL at all would pass.
    const auto expectLoggable = [&](size_t index, const std::string& origin, const std::string& path) {
        const std::string line = failures.at(index);
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("viewer"), std::string::npos) << line;
        EXPECT_NE(line.find(" URL=" + origin.substr(0, origin.find('/', 8)) + path), std::string::npos) << line;
    };

    // The first fetch: nothing answers.
    vtest::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const std::string closed = "https://127.0.0.1:" + std::to_string(refusing.port()) + "/";
    // Built by hand because asset() would put the loopback servers' origin in front of the path,
    // and this URL must point at the refusing port.
    auto broken = pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary(
        {{"type", "http-live-streaming"}, {"required-event-groups", pf::Value::array({secretURL(closed, "/live")})}})));
    broken->setMerchant(merchant);
    ASSERT_TRUE(resolve(broken));
    ASSERT_TRUE(failures.waitFor(1, 30));
    expectLoggable(0, closed, "/live");

    // A refresh: the server's certificate is no longer trusted.
    auto video = pf::make<KRXVideoAsset>(videoDictionary(pf::Value::dictionary(
        {{"type", "http-live-streaming"},
         {"required-event-groups", pf::Value::array({secretURL(servers.https("/"), "/live")})}})));
    video->setMerchant(merchant);
    ASSERT_FALSE(resolve(video));
    pf::Ref<KRXVideoAssetUpdater> updater = video->updater();
    ASSERT_TRUE(updater);
    ASSERT_TRUE(vtest::runMainUntil([&] { return updater->pendingRefreshCountForTesting() == 1; }));
    // The anchor is dropped after the first fetch has succeeded and a refresh is pending. Done
    // earlier, the resolution itself would fail and there would be no updater to test.
    QVStoreConfiguration::setExtraTrustAnchorFile("");
    clock.advance(5);
    pf::RunLoop::main()->runOnce(0);
    ASSERT_TRUE(failures.waitFor(2, 30));
    expectLoggable(1, servers.https("/"), "/live");
}

TEST_F(KRXVideoAssetResolutionTest, AFreedAssetGetsNoRefresh) {
    ManualClockScope clock;
    serveGroup("/live", "Live", 5);
    auto video = asset({"/live"}, {});
    ASSERT_FALSE(resolve(video));
    // A weak reference, since a strong one would keep the updater alive and hide whether it goes
    // with its asset.
    pf::Weak<KRXVideoAssetUpdater> updater(video->updater().get());
    ASSERT_TRUE(updater.strongRef());
    ASSERT_TRUE(vtest::runMainUntil([&] { return updater.strongRef()->pendingRefreshCountForTesting() == 1; }));
    const size_t fetched = servers.httpsRequests();
    // Drops the test's reference while a refresh is still pending, which is the case in question.
    video = nullptr;
    EXPECT_FALSE(updater.strongRef()) << "the updater went with its asset";
    // Ten seconds cover two intervals, and several loop turns give a leftover refresh the chance
    // to run before the request count is compared.
    clock.advance(10);
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(servers.httpsRequests(), fetched);
}

}  // namespace
