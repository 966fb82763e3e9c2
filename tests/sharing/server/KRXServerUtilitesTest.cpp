#include "sharing/server/KRXServerUtilites.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXChapter.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class NowPlayingPlayer final : public GXMediaPlayer {
public:
    pf::IRef<GXMediaAsset> media() const override { return item; }
    double duration() const override { return length; }
    double elapsedTime() const override { return elapsed; }
    int64_t currentInterstitialIndex() const override { return interstitial; }
    float volume() const override { return level; }
    int64_t currentChapterIndex() const override { return 1; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t index) const override { return index == 1 ? chapter : nullptr; }

    pf::IRef<GXMediaAsset> item;
    double length = 0, elapsed = 0;
    int64_t interstitial = -1;
    float level = 0;
    pf::Ref<GXChapter> chapter;

private:
    ~NowPlayingPlayer() override = default;
};

// A delegate that also tells the transport data, as an advertising player's delegate does.
class TransportDelegate final : public pf::Object, public GXPlayerDelegate, public GXTransportDataProvider {
public:
    int32_t playerState() const override { return 3; }
    double duration() const override { return 30; }
    double elapsedTime() const override { return 10; }
    bool supportsBufferedRange() const override { return false; }
    GXTimeRange bufferedRange() const override { return {}; }
    bool bufferedRangeIsSubset() const override { return false; }
    float bufferingProgress() const override { return 0; }
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>&) const override { return true; }
    std::vector<pf::Ref<GXChapter>> chapters() const override { return {}; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t) const override { return nullptr; }
    int64_t currentChapterIndex() const override { return 0; }
    double virtualChapterMark() const override { return 0; }
    std::optional<pf::Date> playbackDate() const override { return std::nullopt; }
    int64_t chapterGroupCount() const override { return 0; }
    int64_t chapterGroupIndex() const override { return 0; }
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t) const override { return nullptr; }
    std::vector<double> interstitialTimes() const override { return {}; }
    int64_t currentInterstitialIndex() const override { return -1; }

private:
    ~TransportDelegate() override = default;
};

class PlainAsset final : public GXBaseMediaAsset {
public:
    explicit PlainAsset(bool video) : GXBaseMediaAsset(nullptr), _video(video) {}
    bool hasVideoContent() const override { return _video; }
    bool isScrubbable() const override { return false; }
    std::optional<std::string> primaryCollectionTitle() const override { return std::string("The Album"); }

private:
    ~PlainAsset() override = default;
    const bool _video;
};

class KRXServerUtilitesTest : public testing::Test, public KRXTapdeckManagerInterface {
protected:
    KRXServerUtilitesTest() { setShared(this); }
    ~KRXServerUtilitesTest() override { setShared(nullptr); }
    pf::Ref<GXMediaPlayer> touchablePlayer() override { return player; }
    void start() override {}

    static pf::IRef<GXMediaAsset> itemOfClientType(uint32_t type, pf::Ref<KRXDataClient>& client) {
        client = pf::make<KRXDataClient>("library", type);
        return GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(pf::make<KRXDataItem>(client));
    }

    vtest::TestRoot root;
    pf::Ref<NowPlayingPlayer> player;
};

}  // namespace

TEST_F(KRXServerUtilitesTest, WithoutATouchablePlayerEverythingIsNoneOrZero) {
    EXPECT_FALSE(KRXServerUtilites::nowPlayingAsset());
    EXPECT_FALSE(KRXServerUtilites::transportDataProvider());
    EXPECT_FALSE(KRXServerUtilites::nowPlayingRadioDataItem());
    EXPECT_FALSE(KRXServerUtilites::isNowPlayingAssetScrubbable());
    EXPECT_EQ(KRXServerUtilites::nowPlayingDuration(), 0u);
    EXPECT_EQ(KRXServerUtilites::nowPlayingRemainingTime(), 0u);
    EXPECT_EQ(KRXServerUtilites::playerVolume(), 0u);
}

TEST_F(KRXServerUtilitesTest, DurationAndRemainingTimeInMilliseconds) {
    player = pf::make<NowPlayingPlayer>();
    struct Case {
        double duration, elapsed;
        int64_t interstitial;
        uint32_t durationMS, remainingMS;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {200.0004, 0, -1, 200000, 200000},
        {nan, 10, -1, 0, 0},
        {300, 100, 0, 0, 200000},  // an advertising break hides the duration, not the time left
        {200, 250, -1, 200000, 0},  // past the end: nothing left, not a huge unsigned number
        {0.0625, 0.03125, -1, 63, 31},  // 62.5 ms: halves round away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        player->length = c.duration, player->elapsed = c.elapsed, player->interstitial = c.interstitial;
        EXPECT_EQ(KRXServerUtilites::nowPlayingDuration(), c.durationMS);
        EXPECT_EQ(KRXServerUtilites::nowPlayingRemainingTime(), c.remainingMS);
    }
}

TEST_F(KRXServerUtilitesTest, VolumeIsRoundedAndADelegateMayTellTheTransportData) {
    player = pf::make<NowPlayingPlayer>();
    for (auto [level, expected] : {std::pair{0.126f, 13u}, {0.124f, 12u}, {1.0f, 100u}, {0.0f, 0u}}) {
        player->level = level;
        EXPECT_EQ(KRXServerUtilites::playerVolume(), expected) << level;
    }
    EXPECT_EQ(KRXServerUtilites::transportDataProvider().object().get(), player.get());
    auto delegate = pf::make<TransportDelegate>();
    player->setPlayerDelegate(delegate);
    EXPECT_EQ(KRXServerUtilites::transportDataProvider().object().get(), delegate.get());
    EXPECT_EQ(KRXServerUtilites::nowPlayingRemainingTime(), 20000u);
}

TEST_F(KRXServerUtilitesTest, LibraryItemsAndRadioItemsOfTheAsset) {
    pf::Ref<KRXDataClient> internetRadio, radioService;
    auto plain = pf::make<PlainAsset>(false);
    auto fromInternetRadio = itemOfClientType(8, internetRadio);
    auto fromRadioService = itemOfClientType(64, radioService);
    EXPECT_FALSE(KRXServerUtilites::dataItemForAsset(plain.get()));
    EXPECT_FALSE(KRXServerUtilites::radioDataItemForAsset(plain.get()));
    EXPECT_TRUE(KRXServerUtilites::dataItemForAsset(fromInternetRadio.get()));
    EXPECT_FALSE(KRXServerUtilites::radioDataItemForAsset(fromInternetRadio.get()));
    EXPECT_TRUE(KRXServerUtilites::dataItemForAsset(fromRadioService.get()));
    EXPECT_TRUE(KRXServerUtilites::radioDataItemForAsset(fromRadioService.get()));

    player = pf::make<NowPlayingPlayer>();
    player->item = fromRadioService;
    EXPECT_EQ(KRXServerUtilites::nowPlayingAsset().get(), fromRadioService.get());
    EXPECT_TRUE(KRXServerUtilites::nowPlayingRadioDataItem());
    EXPECT_TRUE(KRXServerUtilites::isNowPlayingAssetScrubbable());
    player->item = plain;
    EXPECT_FALSE(KRXServerUtilites::isNowPlayingAssetScrubbable());
}

TEST_F(KRXServerUtilitesTest, TheAlbumOfVideoIsItsCurrentChapter) {
    player = pf::make<NowPlayingPlayer>();
    player->chapter = GXChapter::chapterWithAssetIDStartTimeEndTime(std::string("movie-1"), 0, 60);
    ASSERT_TRUE(player->chapter);
    player->chapter->setName("Part Two");
    auto song = pf::make<PlainAsset>(false);
    auto video = pf::make<PlainAsset>(true);
    EXPECT_EQ(KRXServerUtilites::albumForMedia(song.get()), std::optional<std::string>("The Album"));
    EXPECT_EQ(KRXServerUtilites::albumForMedia(video.get()), std::optional<std::string>("Part Two"));
    EXPECT_EQ(KRXServerUtilites::albumForMedia(nullptr), std::nullopt);
}
