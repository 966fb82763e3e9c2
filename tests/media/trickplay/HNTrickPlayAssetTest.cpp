/*
 * Checks how a trick-play asset is chosen for a media item, and how the image kind turns a
 * configuration into frame URLs, looks them up by time and cancels their loads. The configuration
 * comes either from a dictionary handed over by the media stub or from a property list fetched
 * from a loopback server. Most tests build the image kind directly, so that refused configurations
 * can be examined too; only the test of the choice goes through assetForAsset(). With a dictionary
 * the asset is expected to be ready as soon as it is built, while a fetched configuration needs
 * turns of the main run loop.
 */
#include "media/trickplay/HNTrickPlayAsset.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/trickplay/HNTrickPlayConfigurationLoaderInterface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A media item with what the choice of a trick-play asset reads.
class TrickAsset final : public GXBaseMediaAsset, public KRXInterstitialGroupProvider {
public:
    explicit TrickAsset(pf::Ref<GXMediaType> t) : GXBaseMediaAsset(nullptr), type(std::move(t)) {}
    std::optional<std::string> assetID() const override { return std::string("trick"); }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    bool hasVideoContent() const override { return video; }
    std::optional<std::string> trickPlayURL() const override { return url; }
    pf::Value trickPlayConfig() const override { return config; }
    // Advertising: 30 s of it inserted at 20 s of gross time.
    std::vector<double> interstitials() const override { return {20}; }
    // Net 20 maps to 50, the far side of the break, so no net time ever lands inside the
    // advertising.
    double grossTimeForNetTime(double net) const override { return net < 20 ? net : net + 30; }
    // Gross times inside the break collapse to 20: 30 gives max(20, 0) = 20. Past the break the 30
    // s are taken off, so 65 gives 35.
    double netTimeForGrossTime(double gross) const override { return gross < 20 ? gross : std::max(20.0, gross - 30); }
    std::vector<KRXInterstitialRange> collapsedInterstitials() const override { return {{20, 50}}; }

    pf::Ref<GXMediaType> type;
    bool video = true;
    // The tests that load over HTTP set this and leave config null; the others do the reverse.
    std::optional<std::string> url;
    pf::Value config;
};

// A null format or multiplier leaves its key out of the dictionary altogether, which is how a test
// asks for the default. The default base has no final slash, and the frame name test depends on
// that.
pf::Value configuration(int64_t count, double interval = 10, pf::Value format = {}, bool oneBased = false,
                        pf::Value multiplier = {}, std::string base = "http://h/t") {
    pf::Value c = pf::Value::dictionary({{"frameTimeDifferenceInSeconds", interval},
                                         {"trickplay-url", base},
                                         {"trickplay-count", count},
                                         {"one-based-naming-scheme", oneBased}});
    if (!format.isNull()) c.setObjectForKey(format, "thumbnail-name-format");
    if (!multiplier.isNull()) c.setObjectForKey(multiplier, "x-frame-count-multipler");
    return c;
}

// The configuration has to be on the media before the asset is built, because callers expect
// isReady() to hold straight after this returns.
pf::Ref<HNImageTrickPlayAsset> imageAsset(const pf::Value& config) {
    auto media = pf::make<TrickAsset>(GXMediaType::movie());
    media->config = config;
    return pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
}

// Compares frames by file name alone, so expectations need not repeat the base, which for a
// loopback server is known only at run time.
std::vector<std::string> names(const std::vector<pf::URL>& urls) {
    std::vector<std::string> out;
    for (const auto& url : urls) out.push_back(url.lastPathComponent());
    return out;
}

// Collects log lines for as long as it lives. The sink captures this object's address, so it must
// stay where it was built, and it must exist before the asset whose messages are wanted.
class LogLines {
public:
    LogLines() {
        KRXLogSetTestSink([this](const KRXLogLine& line) { lines.push_back(line); });
    }
    // Takes the sink away before the vector it writes to is destroyed. It sets null and does not
    // restore an earlier sink, so two of these must not overlap.
    ~LogLines() { KRXLogSetTestSink(nullptr); }
    // Both the level and the whole text must match; part of a message is not enough.
    bool contains(int level, const std::string& message) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const KRXLogLine& l) { return l.level == level && l.message == message; });
    }
    std::vector<KRXLogLine> lines;
};

class HNTrickPlayAssetTest : public testing::Test {
protected:
    void setPreference(const char* key, pf::Value value) { sharedDorvanePreferences()->setObjectForKey(value, key); }
    // Declared before the clock, so it is set up first and torn down last.
    vtest::TestRoot root;
    ManualClockScope clock;
};

}  // namespace

// The table pairs conditions so that the winning one shows: switching trick play off beats frames
// that are present, music videos get nothing even with frames and the generic kind enabled, and
// live video gets the generic kind even with that preference off.
TEST_F(HNTrickPlayAssetTest, TheKindOfAssetFollowsThePreferencesAndTheMedia) {
    enum Kind { None, Generic, Image };
    struct Case {
        const char* name;
        pf::Ref<GXMediaType> type;
        bool video;
        bool frames;
        bool disableAll;
        bool generic;
        Kind expected;
    };
    const Case cases[] = {
        {"all trick play off", GXMediaType::movie(), true, true, true, true, None},
        {"music video", GXMediaType::musicVideo(), true, true, false, true, None},
        {"music video preview", GXMediaType::musicVideoPreview(), true, true, false, true, None},
        {"no video content", GXMediaType::movie(), false, true, false, true, None},
        {"a clip with frames", GXMediaType::movie(), true, true, false, false, Image},
        {"live video without frames", GXMediaType::liveVideo(), true, false, false, false, Generic},
        {"a clip without frames", GXMediaType::movie(), true, false, false, true, Generic},
        {"a clip without frames, generic off", GXMediaType::movie(), true, false, false, false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both preferences are written on every pass, since a value left from the previous case
        // would otherwise decide this one.
        setPreference("DisableAllTrickPlay", c.disableAll);
        setPreference("EnableGenericTrickPlay", c.generic);
        auto media = pf::make<TrickAsset>(c.type);
        media->video = c.video;
        // Without this the configuration stays null, which is what "without frames" means in the
        // table.
        if (c.frames) media->config = configuration(3);
        pf::Ref<HNTrickPlayAsset> asset = HNTrickPlayAsset::assetForAsset(pf::IRef<GXMediaAsset>(media));
        // Null is tested first, then the more specific class. Whatever is neither null nor an
        // image asset counts as generic.
        Kind kind = !asset ? None : pf::dynamicCast<HNImageTrickPlayAsset>(asset) ? Image : Generic;
        EXPECT_EQ(kind, c.expected);
    }
}

// The number in a name is the index, plus one if one-based, times the multiplier, cut to its whole
// part. One-based with multiplier 2 gives (0+1)*2 = 2 and (1+1)*2 = 4; a multiplier of 1.5 gives
// 0, 1.5 cut to 1, and 3. The format "%8.3d" pads 1 to three digits and then to eight columns,
// hence the five spaces.
TEST_F(HNTrickPlayAssetTest, FrameNamesFollowTheConfiguration) {
    struct Case {
        const char* name;
        pf::Value config;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"default format", configuration(2), {"00000.jpg", "00001.jpg"}},
        {"one-based, multiplier 2", configuration(2, 10, {}, true, 2.0), {"00002.jpg", "00004.jpg"}},
        {"own format", configuration(2, 10, "frame-%d.jpg"), {"frame-0.jpg", "frame-1.jpg"}},
        {"precision and width", configuration(1, 10, "f%8.3d.jpg", true), {"f     001.jpg"}},
        {"a fractional multiplier takes the whole part", configuration(3, 10, "%d.jpg", false, 1.5),
         {"0.jpg", "1.jpg", "3.jpg"}},
        {"none", configuration(0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<HNImageTrickPlayAsset> asset = imageAsset(c.config);
        ASSERT_TRUE(asset->isReady());
        // A count of zero still yields a list, an empty one. A refused count yields no list at
        // all, which the next test checks.
        ASSERT_TRUE(asset->frames());
        EXPECT_EQ(names(*asset->frames()), c.expected);
    }
    // A base without a final "/" gets one.
    pf::Ref<HNImageTrickPlayAsset> asset = imageAsset(configuration(1, 10, {}, true, 2.0));
    EXPECT_EQ((*asset->frames())[0].absoluteString(), "http://h/t/00002.jpg");
}

// Two outcomes are kept apart. A bad format or multiplier is logged and the default takes its
// place, so the single frame is still named 00000.jpg. A bad count or an unusable base leaves the
// asset without a list of frames. In both the asset is ready, so nobody waits for it in vain.
TEST_F(HNTrickPlayAssetTest, RefusedFormatsAndCountsKeepTheDefaultsOrGiveNoFrames) {
    struct Case {
        const char* name;
        pf::Value config;
        const char* logged;  // null: nothing logged
        bool frames;
    };
    const Case cases[] = {
        {"two conversions", configuration(1, 10, "%d-%d.jpg"),
         "Invalid thumbnail-name-format. Expected only one %d in the string format but got %d-%d.jpg.", true},
        {"no conversion", configuration(1, 10, "x.jpg"),
         "Invalid thumbnail-name-format. Expected only one %d in the string format but got x.jpg.", true},
        {"a width beyond ten", configuration(1, 10, "%099d.jpg"),
         "Invalid thumbnail-name-format. Expected only one %d in the string format but got %099d.jpg.", true},
        {"another conversion", configuration(1, 10, "%s.jpg"),
         "Invalid thumbnail-name-format. Expected only one %d in the string format but got %s.jpg.", true},
        {"not a string", configuration(1, 10, int64_t(5)),
         "Invalid thumbnail-name-format. Expected a string but got a integer", true},
        {"a multiplier that is not a number", configuration(1, 10, {}, false, "two"),
         "Invalid x-frame-count-multipler. Expected a number but got a string", true},
        {"a count beyond the cap", configuration(100001), nullptr, false},
        {"a negative count", configuration(-1), nullptr, false},
        {"a name that makes no URL", configuration(2, 10, {}, false, {}, "not a url"), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the asset, because the messages are expected from building it.
        LogLines log;
        pf::Ref<HNImageTrickPlayAsset> asset = imageAsset(c.config);
        EXPECT_TRUE(asset->isReady());
        if (c.logged) {
            EXPECT_TRUE(log.contains(3, c.logged));
        }
        EXPECT_EQ(bool(asset->frames()), c.frames);
        if (c.frames) {
            EXPECT_EQ(names(*asset->frames()), std::vector<std::string>{"00000.jpg"});
        }
        // A lookup without a list of frames has to return an empty result and not touch the
        // missing list.
        EXPECT_TRUE(asset->URLsForTime(0).size() == (c.frames ? 1u : 0u));
    }
}

TEST_F(HNTrickPlayAssetTest, AnIntervalThatIsNotAPositiveNumberIsRefused) {
    // NaN is listed apart because it compares false with everything, so a check for "zero or less"
    // alone would let it through.
    for (double interval : {0.0, -2.0, std::nan("")}) {
        LogLines log;
        pf::Ref<HNImageTrickPlayAsset> asset = imageAsset(configuration(5, interval));
        EXPECT_EQ(asset->frameTimeDifferenceInSeconds(), 10.0) << interval;
        // With the fallback of 10 s, 25 / 10 = 2.5 falls in frame 2.
        EXPECT_EQ(asset->indexForTime(25), 2u);
        EXPECT_FALSE(log.lines.empty());
    }
    // Below a second the index is still the time over the interval.
    EXPECT_EQ(imageAsset(configuration(100, 0.5))->indexForTime(2.6), 5u);
}

TEST_F(HNTrickPlayAssetTest, LookupsWalkTheFramesInTheirDirection) {
    pf::Ref<HNImageTrickPlayAsset> tenSeconds = imageAsset(configuration(10, 10));
    EXPECT_EQ(tenSeconds->indexForTime(25), 2u);
    // The index is cut and not rounded: 9.99 / 10 is still frame 0.
    EXPECT_EQ(tenSeconds->indexForTime(9.99), 0u);
    // Times before the start are held at the first frame; a negative quotient must not reach the
    // unsigned index.
    EXPECT_EQ(tenSeconds->indexForTime(-4), 0u);

    struct Case {
        const char* name;
        double time;
        // For these lookups 0 walks forward and 1 walks backward.
        int direction;
        // The interval here counts frames between two results, not seconds: from frame 1, three
        // results at interval 2 are 1, 3 and 5. The starting frame is included, and a count of 0
        // still returns it. Beyond the last frame a forward walk finds nothing, while a backward
        // walk starts at the last frame, so 8 s begins at frame 5.
        int32_t count, interval;
        std::vector<std::string> expected;
    };
    pf::Ref<HNImageTrickPlayAsset> asset = imageAsset(configuration(6, 1));
    const Case cases[] = {
        {"backward from frame 3", 3, 1, 2, 1, {"00003.jpg", "00002.jpg"}},
        {"forward every 2nd", 1, 0, 3, 2, {"00001.jpg", "00003.jpg", "00005.jpg"}},
        {"forward runs out", 4, 0, 5, 1, {"00004.jpg", "00005.jpg"}},
        {"forward beyond the last frame", 6, 0, 2, 1, {}},
        {"backward from beyond the last frame", 8, 1, 2, 1, {"00005.jpg", "00004.jpg"}},
        {"count 0 inside the frames", 2, 0, 0, 1, {"00002.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(asset->URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(c.time, c.direction, c.count,
                                                                                          c.interval)),
                  c.expected);
    }
}

TEST_F(HNTrickPlayAssetTest, WithInterstitialsTheNetTimeChoosesTheFrame) {
    auto media = pf::make<TrickAsset>(GXMediaType::movie());
    media->config = configuration(10, 10);
    auto asset = pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    // Until a provider is set the time is used as it is: 65 / 10 gives frame 6.
    EXPECT_EQ(asset->indexForTime(65), 6u);
    // A plain pointer is passed, and the local reference keeps the provider alive through the
    // lookup that follows.
    asset->setInterstitials(media.get());
    EXPECT_EQ(asset->indexForTime(65), 3u);  // 35 s of the film
}

TEST_F(HNTrickPlayAssetTest, AnAssetThatIsNotReadyFindsNothing) {
    // The configuration's URL never answers, so the asset never becomes ready.
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.hang = true;
        return reply;
    });
    auto media = pf::make<TrickAsset>(GXMediaType::movie());
    media->url = server.url("/trickplay.plist");
    auto asset = pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    EXPECT_FALSE(asset->isReady());
    // Lookups made before the configuration arrives return at once with nothing; they do not wait
    // for it.
    EXPECT_TRUE(asset->URLsForTime(0).empty());
    EXPECT_FALSE(asset->imageForTime(0));
}

TEST_F(HNTrickPlayAssetTest, CancellingStopsTheLoadsBehindThePosition) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.status = 404;
        return reply;
    });
    struct Case {
        const char* name;
        // Here 1 keeps the frames from the position onward and 0 those up to it, so the numbers
        // run opposite to those of the lookups.
        int direction;
        // Frame indexes in ascending order, as the comparison is by position in the vector. Frame
        // 5, at the position itself, survives both ways.
        std::vector<uint32_t> left;
    };
    for (const Case& c : {Case{"forward", 1, {5, 6, 7, 8, 9}}, Case{"backward", 0, {0, 1, 2, 3, 4, 5}}}) {
        SCOPED_TRACE(c.name);
        // The case name in the path gives the two passes different URLs, so neither can be served
        // by what the other loaded. An interval of 1 s makes time 5 frame 5.
        pf::Ref<HNImageTrickPlayAsset> asset =
            imageAsset(configuration(10, 1, {}, false, {}, server.url("/frames" + std::string(c.name))));
        // Nothing is cached, so every frame asked for is being loaded and none is shown yet.
        EXPECT_FALSE(asset->firstImageFromURLs(asset->URLsForTimeWithPreloadedImageURLsCount(0, 10)));
        // The main loop is not run between asking and counting.
        EXPECT_EQ(asset->activeRequests().size(), 10u);
        asset->cancelPriorImageLoadsFromTimeDirection(5, c.direction);
        EXPECT_EQ(asset->activeRequests(), c.left);
    }
}

// The load runs on the real clock: the main loop waits for its answer.
TEST(HNImageTrickPlayAssetLoadTest, AConfigurationAtTheTrickPlayURLIsReadAsAPropertyListOnce) {
    vtest::TestRoot root;
    // Without the channels' loader installed, only property lists count.
    ASSERT_FALSE(HNTrickPlayConfigurationLoaderInterface::shared());
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        reply.headers = {{"Content-Type", "application/x-plist"}};
        if (request.target == "/frames.plist")
            reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                         "<key>frameTimeDifferenceInSeconds</key><real>2</real>"
                         "<key>trickplay-count</key><integer>3</integer>"
                         "<key>trickplay-url</key><string>http://h/t</string></dict></plist>";
        else
            reply.status = 404;
        return reply;
    });
    auto media = pf::make<TrickAsset>(GXMediaType::movie());
    media->url = server.url("/frames.plist");
    auto asset = pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    // Even with a server that answers quickly, the result is only taken in once the main loop
    // runs.
    EXPECT_FALSE(asset->isReady());
    // Stops at the first ready pass; 2000 passes of up to 5 ms bound the wait at about 10 s if the
    // load never succeeds.
    for (int pass = 0; pass < 2000 && !asset->isReady(); ++pass) pf::RunLoop::main()->runOnce(0.005);
    ASSERT_TRUE(asset->isReady());
    EXPECT_EQ(asset->frameTimeDifferenceInSeconds(), 2);
    EXPECT_EQ(names(*asset->frames()), (std::vector<std::string>{"00000.jpg", "00001.jpg", "00002.jpg"}));

    // A load that ends after the asset went does nothing; one that fails leaves the asset waiting.
    media->url = server.url("/missing.plist");
    auto missing = pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    // The asset above is expected to stay unready although the URL is now a good one, so changing
    // the media afterwards must not start another load.
    media->url = server.url("/frames.plist");
    // The asset is not kept: it is destroyed at the end of this statement, with its load still
    // under way.
    pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    // Waits for the third request: the first asset's, the missing one's and the dropped one's.
    for (int pass = 0; pass < 2000 && server.requestCount() < 3; ++pass) pf::RunLoop::main()->runOnce(0.005);
    // The server having seen a request does not mean its answer was handled, so the loop gets
    // about 100 ms more to deliver late ones.
    for (int pass = 0; pass < 20; ++pass) pf::RunLoop::main()->runOnce(0.005);
    EXPECT_FALSE(missing->isReady());
    // Still three: neither the failed load nor the finished one was repeated.
    EXPECT_EQ(server.requestCount(), 3u);
}
