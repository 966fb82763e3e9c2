#include "channels/script/KRXAppAVAsset.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/channels/script/ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

template <typename T>
pf::Ref<T> element(const std::string& name, Attributes attributes = {}, std::vector<pf::Ref<LKViewElement>> children = {},
                   std::string text = {}) {
    auto made = pf::make<T>();
    LKViewElementContents contents;
    contents.name = name;
    contents.attributes = std::move(attributes);
    contents.text = std::move(text);
    made->setContents(std::move(contents));
    for (const auto& child : children) child->setParent(made);
    made->setChildren(std::move(children));
    return made;
}

pf::Ref<LKViewElement> text(const std::string& name, const std::string& content) {
    return element<LKTextElement>(name, {}, {}, content);
}

// A video that names a lockup with texts and artwork as its related content.
pf::Ref<LKVideoElement> videoWithLockup(Attributes attributes) {
    auto lockup = element<LKLockupElement>(
        "lockup", {},
        {text("title", "Title"), text("subtitle", "Sub"), text("description", "About"),
         element<LKImageElement>("img", {{"src", "http://127.0.0.1/art.png"}})});
    return element<LKVideoElement>("video", std::move(attributes),
                                   {element<LKViewElement>("relatedContent", {}, {lockup}),
                                    element<LKTimelineElement>("timeline", {{"timelineType", "2"}}),
                                    element<LKTimelineElement>("timeline", {{"timelineType", "1"}})});
}

using PlayingManager = OnePlayerManager<GXMediaPlayer>;

class PlayingPlayer final : public GXMediaPlayer {
public:
    pf::IRef<GXMediaAsset> media() const override { return item; }
    double duration() const override { return length; }
    pf::IRef<GXMediaAsset> item;
    double length = 0;
};

double storedBookmark(const std::string& identifier) {
    return KRXBookmarkService::sharedInstance()
        ->bookmarkForKey(pf::make<KRXBookmarkKey>(identifier, kKRXDataTypeVideoExtras))
        ->bookmarkTime();
}

TEST(KRXAppAVAssetTest, BookmarksNearTheEndGoBackToTheStart) {
    auto asset = pf::make<KRXAppAVAsset>(videoWithLockup({{"duration", "600"}, {"bookmarkID", "b600"}}));
    const std::pair<uint32_t, double> cases[] = {
        {589999, 589}, {590000, 0}, {600000, 0}, {1500, 1}, {999, 0},
    };
    for (const auto& [ms, seconds] : cases) {
        asset->setBookmarkTimeInMS(ms);
        EXPECT_DOUBLE_EQ(storedBookmark("b600"), seconds) << ms;
        EXPECT_EQ(asset->bookmarkTimeInMS(), uint32_t(seconds * 1000)) << ms;
    }

    // While it plays, the player's duration counts.
    PlayingManager manager;
    auto player = pf::make<PlayingPlayer>();
    player->item = asset;
    player->length = 1200;
    manager.player = player;
    asset->setBookmarkTimeInMS(590000);
    EXPECT_DOUBLE_EQ(storedBookmark("b600"), 590);

    asset->setHasBeenPlayed(true);
    EXPECT_TRUE(KRXBookmarkService::sharedInstance()
                    ->bookmarkForKey(pf::make<KRXBookmarkKey>("b600", kKRXDataTypeVideoExtras))
                    ->hasBeenPlayed());
    EXPECT_EQ(pf::make<KRXAppAVAsset>(videoWithLockup({{"bookmarkID", "b600"}}))->bookmarkTimeInMS(), 590000u)
        << "another asset of the same bookmark reads it";

    // Without a bookmark id there is nothing to keep.
    auto unbooked = pf::make<KRXAppAVAsset>(videoWithLockup({{"duration", "600"}}));
    unbooked->setBookmarkTimeInMS(1000);
    EXPECT_FALSE(unbooked->bookmark());
    EXPECT_EQ(unbooked->bookmarkTimeInMS(), 0u);
}

TEST(KRXAppAVAssetTest, TypesTextsAndIdentityComeFromTheElementAndItsLockup) {
    struct Case {
        pf::Ref<LKMediaElement> element;
        pf::Ref<GXMediaType> type;
        bool video;
    };
    const Case cases[] = {
        {element<LKAudioElement>("audio", {{"type", "1"}}), GXMediaType::song(), false},
        {element<LKVideoElement>("video"), GXMediaType::streamingVideo(), true},
        {element<LKVideoElement>("video", {{"actionParams", ""}}), GXMediaType::streamingVideo(), true},
        {element<LKVideoElement>("video", {{"type", "1"}}), GXMediaType::movie(), true},
        {element<LKVideoElement>("video", {{"actionParams", "buy=1"}}), GXMediaType::movie(), true},
    };
    for (const auto& c : cases) {
        auto asset = pf::make<KRXAppAVAsset>(c.element);
        EXPECT_EQ(asset->mediaType(), c.type) << c.element->description();
        EXPECT_EQ(asset->hasVideoContent(), c.video);
    }

    auto asset = pf::make<KRXAppAVAsset>(
        videoWithLockup({{"id", "v1"}, {"src", "http://127.0.0.1/a.m3u8"}, {"serviceID", "svc"}}));
    EXPECT_EQ(asset->assetID(), std::optional<std::string>("v1"));
    EXPECT_EQ(asset->mediaURL(), std::optional<std::string>("http://127.0.0.1/a.m3u8"));
    EXPECT_EQ(asset->serviceID(), std::optional<std::string>("svc"));
    EXPECT_EQ(asset->title(), std::optional<std::string>("Title"));
    EXPECT_EQ(asset->sceneSummary(), std::optional<std::string>("Sub"));
    EXPECT_EQ(asset->mediaDescription(), std::optional<std::string>("About"));
    EXPECT_EQ(asset->imageURL(), std::optional<std::string>("http://127.0.0.1/art.png"));
    EXPECT_TRUE(asset->hasCoverArt());
    EXPECT_TRUE(asset->imageProxy());
    ASSERT_TRUE(asset->scenesTimeline());
    EXPECT_EQ(asset->scenesTimeline()->stringForProperty("timelineType"), "1");

    // A playing scene's texts stand in front of the lockup's.
    asset->setSceneTitle(std::string("Scene"));
    asset->setSceneSummary(std::string("Scene sub"));
    asset->setSceneDescription(std::string("Scene about"));
    asset->setSceneImageURL(std::string("http://127.0.0.1/scene.png"));
    EXPECT_EQ(asset->sceneName(), std::optional<std::string>("Scene"));
    EXPECT_EQ(asset->sceneSummary(), std::optional<std::string>("Scene sub"));
    EXPECT_EQ(asset->mediaDescription(), std::optional<std::string>("Scene about"));
    EXPECT_EQ(asset->imageURL(), std::optional<std::string>("http://127.0.0.1/scene.png"));

    // Without an identifier, a new one that stays; without a lockup, no texts or artwork.
    auto bare = pf::make<KRXAppAVAsset>(element<LKAudioElement>("audio"));
    std::optional<std::string> identifier = bare->assetID();
    EXPECT_EQ(identifier.value_or("").size(), 36u);
    EXPECT_EQ(bare->assetID(), identifier);
    EXPECT_FALSE(bare->title());
    EXPECT_FALSE(bare->hasCoverArt());
    EXPECT_FALSE(bare->imageURL());
    EXPECT_FALSE(bare->scenesTimeline());
    EXPECT_EQ(bare->serviceID(), std::optional<std::string>("com.zelto.vimmera.provider.lumora.extras"));
}

TEST(KRXAppAVAssetTest, ResolvingBringsTheBookmarksUpToDateAndNeverFails) {
    auto asset = pf::make<KRXAppAVAsset>(element<LKVideoElement>("video"));
    bool done = false;
    pf::Ref<pf::Error> error = pf::Error::withDescription("x", 1, "not called");
    asset->resolveMediaURL([&](pf::Ref<pf::Error> e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(vtest::runMainUntil([&] { return done; }));
    EXPECT_FALSE(error);
}

}  // namespace
