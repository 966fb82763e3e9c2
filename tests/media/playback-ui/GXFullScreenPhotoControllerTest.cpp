/*
 * Runs the photo browser inside a UI harness and checks which photos it holds, how keys and
 * touches move it, which pictures it fetches ahead and what it hands to the player. A test builds
 * a collection with photos(), wraps it in a provider and pushes a controller with browser(), then
 * sends input and lets the harness run before it looks. Image ids such as fullP3 tie a subview
 * back to its place in the collection. The two playback tests register a player class of their own
 * and reach the instance through a static pointer.
 */
#include "media/playback-ui/GXFullScreenPhotoController.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoImageProxy.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollectionImpl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVStoreConfiguration.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A photo-library video: a photo asset of the movie kind.
class PhotoVideo final : public GXPhotoMediaAsset {
public:
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
};

// An album of a library that holds videos beside its photos: its photo list leaves them out.
class MixedAlbum final : public GXPhotoMediaCollection {
public:
    MixedAlbum() : GXPhotoMediaCollection(pf::Value()) {}
    // The test is by kind, so a subtype of movie is left out as well. Of P0 to P4 with P1 a video,
    // this returns P0, P2, P3, P4, and an index into it no longer matches one into mediaAssets().
    std::vector<pf::IRef<GXMediaAsset>> photoAssets() const override {
        std::vector<pf::IRef<GXMediaAsset>> photos;
        for (const auto& asset : mediaAssets())
            if (!asset->mediaType()->isKindOfMediaType(GXMediaType::movie().get())) photos.push_back(asset);
        return photos;
    }
};

// The slideshow player the manager makes for photos; records the list it is given.
class SlideshowPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::photo()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }
    // The manager makes the player itself, so the constructor leaves a pointer for the test to
    // find. The pointer owns nothing; a test sets it to null first, so that an earlier instance is
    // not taken for a new one.
    SlideshowPlayer() { last = this; }
    static inline SlideshowPlayer* last = nullptr;
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& tracks, pf::Ref<pf::Error>*) override {
        startIndex = index;
        list = tracks;
        return true;
    }
    void setShufflePlayback(bool on) override { shuffle = on; }
    // The start values are ones that a passing run does not leave behind: -2 fails the index
    // checks if no list was handed over, and shuffle begins as true so that false proves a call to
    // setShufflePlayback.
    int64_t startIndex = -2;
    bool shuffle = true;
};

pf::Ref<KRXImage> picture(uint32_t colour) {
    std::vector<uint32_t> pixels(size_t(320) * 180, colour);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(320, 180, pixels.data()), false);
}

class GXFullScreenPhotoControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();  // their caches go under this root
        // The project's placeholder pictures (the video badge among them) in the harness's bundle.
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
    }
    void TearDown() override {
        vtest::UIHarnessTest::TearDown();
        QVStoreConfiguration::setBagURL(pf::URL());
    }
    // Photos P0 ... P<n-1> (the one at `video` a video), remote, with their large pictures
    // cached unless `cached` says otherwise.
    pf::Ref<GXPhotoMediaCollection> photos(int count, int video = -1, bool cached = true, bool mixed = false) {
        ui();
        auto collection = mixed ? pf::Ref<GXPhotoMediaCollection>(pf::make<MixedAlbum>())
                                : GXPhotoMediaCollection::collectionWithCollectionInfo({});
        std::vector<pf::IRef<GXMediaAsset>> list;
        for (int i = 0; i < count; ++i) {
            pf::Ref<GXPhotoMediaAsset> asset = i == video ? pf::Ref<GXPhotoMediaAsset>(pf::make<PhotoVideo>())
                                                          : pf::make<GXPhotoMediaAsset>();
            // The large picture's id is this one with full in front, P3 giving fullP3, and the
            // expected lists in the tests rest on that.
            asset->setArtID("P" + std::to_string(i));
            asset->setTitle(i == 2 ? std::optional<std::string>("Beach") : std::nullopt);
            asset->setIsLocal(false);
            asset->setFullURL("http://127.0.0.1:9/p" + std::to_string(i) + ".jpg");
            if (cached) {
                // Gives the photos different colours: i = 1 makes 0xff504040 and i = 4 makes
                // 0xffe07040. Up to five photos the sum stays out of the top byte; a sixth would
                // carry into it.
                GXImageManager::generalPurposeManager()->writeImage(picture(0xff203040u + uint32_t(i) * 0x00301000u),
                                                                    asset->fullSizeArtID(), false);
            }
            list.emplace_back(asset);
        }
        collection->setMediaAssets(list);
        return collection;
    }
    // start counts in the provider's list, not the collection's: with photosOnly set on a mixed
    // album and P1 a video, 2 means P3. The flag is set before the controller is made, so the
    // controller starts on the shortened list.
    pf::Ref<GXFullScreenPhotoController> browser(const pf::Ref<GXPhotoMediaCollection>& collection, int32_t start,
                                                 bool photosOnly = false) {
        auto provider = GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(collection, nullptr);
        provider->setVendPhotoDataOnly(photosOnly);
        auto controller = GXFullScreenPhotoController::fullScreenPhotoControllerForProviderStartIndex(
            pf::IRef<GXPhotoProviderForCollection>(provider), start);
        ui().pushController(controller);
        ui().settle();
        return controller;
    }
    // Ids of the large pictures in subview order: previous, current, next. A subview of another
    // class gives "-" and a missing id "?", so either shows up as a plain mismatch.
    static std::vector<std::string> shown(const GXFullScreenPhotoController& controller) {
        std::vector<std::string> ids;
        for (const auto& child : controller.subviews()) {
            auto* image = dynamic_cast<GXAsyncImageControl*>(child.get());
            ids.push_back(image ? image->imageProxy()->imageIDForImageSize(GXImageSizeLarge).value_or("?") : "-");
        }
        return ids;
    }
    // Only x varies, so a drag is purely horizontal. Start, move and end are separate calls, which
    // lets a test look at the browser in the middle of a drag.
    void touch(int32_t action, double x) {
        pf::Value points = pf::Value::array({pf::valueWithPoint({x, 300})});
        ui().postEvent(GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            action, 1, ui().now(), 0, pf::Value::dictionary({{"TouchEvent_PositionArray", points}})));
        ui().runUntilIdle();
    }
};

}  // namespace

TEST_F(GXFullScreenPhotoControllerTest, StepsWrapAroundAndReuseTwoControls) {
    auto controller = browser(photos(5), 4);
    EXPECT_EQ(shown(*controller), (std::vector<std::string>{"fullP3", "fullP4", "fullP0"}));
    std::vector<GXControl*> before;
    for (const auto& child : controller->subviews()) before.push_back(child.get());

    ui().press(kGXRemoteRightButton);
    ui().settle();
    EXPECT_EQ(controller->currentIndex(), 0);
    EXPECT_EQ(shown(*controller), (std::vector<std::string>{"fullP4", "fullP0", "fullP1"}));
    // The controls for P4 and P0 move down one place with their pictures, which leaves one control
    // to be given P1. The pointers in before are compared, not followed.
    EXPECT_EQ(controller->subviews()[0].get(), before[1]);
    EXPECT_EQ(controller->subviews()[1].get(), before[2]);

    // A repeat of Left is taken and does nothing.
    auto repeat = GXEvent::eventWithActionValue(kGXRemoteLeftButton, 2);
    EXPECT_TRUE(controller->gxEventAction(*repeat));
    EXPECT_EQ(controller->currentIndex(), 0);
    ui().press(kGXRemoteLeftButton);
    ui().settle();
    EXPECT_EQ(controller->currentIndex(), 4);

    // The photo in the middle fills the screen, its neighbours wait one screen away.
    EXPECT_EQ(controller->subviews()[1]->center().x, 640);
    EXPECT_EQ(controller->subviews()[0]->center().x, -640);
    EXPECT_EQ(controller->subviews()[2]->center().x, 1920);

    auto single = browser(photos(1), 0);
    // With one photo, the steps back and on both wrap to index 0, so it stands in all three
    // places.
    EXPECT_EQ(shown(*single), (std::vector<std::string>{"fullP0", "fullP0", "fullP0"}));
}

TEST_F(GXFullScreenPhotoControllerTest, ADragMovesThePhotosAndChangesThePhotoWhenItEnds) {
    auto controller = browser(photos(5), 2);
    touch(kGXRemoteTouchStart, 500);
    touch(kGXRemoteTouchMove, 650);
    // A move of 150 touch units shifts the photos by 640, half the screen, which takes the middle
    // one from 640 to 1280.
    EXPECT_FLOAT_EQ(controller->dragOffset(), 640);
    EXPECT_EQ(controller->subviews()[1]->center().x, 1280);
    touch(kGXRemoteTouchEnd, 650);
    EXPECT_EQ(controller->currentIndex(), 1);
    EXPECT_EQ(controller->dragOffset(), 0);
    // A drag that ends where it began leaves the photo; one unit to the left goes on.
    touch(kGXRemoteTouchStart, 500);
    touch(kGXRemoteTouchEnd, 500);
    EXPECT_EQ(controller->currentIndex(), 1);
    touch(kGXRemoteTouchStart, 500);
    // One unit is enough, so the direction of the drag decides here and no least distance is asked
    // for.
    touch(kGXRemoteTouchMove, 499);
    touch(kGXRemoteTouchEnd, 499);
    EXPECT_EQ(controller->currentIndex(), 2);
    EXPECT_EQ(controller->accessibilityLabel(), "Beach, mediaTypePhoto");
}

TEST_F(GXFullScreenPhotoControllerTest, PrefetchingWalksOnFromTheStartAndSkipsCachedPhotos) {
    auto collection = photos(5, -1, false);
    // P3's large picture is in the cache already.
    GXImageManager::generalPurposeManager()->writeImage(picture(0xff808080u), "fullP3", false);
    // Both lookups must succeed first: if the picture were missing from the cache, the walk below
    // would stop at P3 and fail for the wrong reason.
    ASSERT_TRUE(GXImageManager::generalPurposeManager()->imageNamed("fullP3"));
    ASSERT_TRUE(collection->mediaAssets()[3]->imageProxy()->imageForImageSize(GXImageSizeLarge));
    auto controller = browser(collection, 1);
    EXPECT_EQ(controller->prefetchImageIDs(), (std::vector<std::string>{"fullP2"}));
    // Imitates a finished write by posting the notification alone. Nothing is put in the cache, so
    // the controller has to move on by the id it is told.
    auto written = [&](const std::string& imageID) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageWriteCompleteNotification, nullptr, pf::Value::dictionary({{GXImageIDKey, imageID}}));
        ui().runUntilIdle();
    };
    written("fullP2");
    // The walk from 1 goes 2, 3, 4, 0; P3 is passed over because it is cached, so P4 follows P2.
    EXPECT_EQ(controller->prefetchImageIDs(), (std::vector<std::string>{"fullP4"}));
    written("fullP4");
    EXPECT_EQ(controller->prefetchImageIDs(), (std::vector<std::string>{"fullP0"}));
    written("fullP0");
    // Back at the photo where the browser started: done.
    EXPECT_TRUE(controller->prefetchImageIDs().empty());
}

TEST_F(GXFullScreenPhotoControllerTest, ChoosingAPhotoPlaysThePhotosAndTheBrowserLeavesOncePlaying) {
    ManagerScope scope;
    scope.manager->registerPlayerClass<SlideshowPlayer>();
    SlideshowPlayer::last = nullptr;
    auto collection = photos(4);
    // The grid browser the photo browser was chosen from.
    ui().pushController(pf::make<GXContentController>());
    auto controller = browser(collection, 2);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    pf::Ref<SlideshowPlayer> player(SlideshowPlayer::last);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->startIndex, 2);
    EXPECT_EQ(player->list.size(), 4u);
    EXPECT_FALSE(player->shuffle);
    EXPECT_TRUE(scope.lastController());
    // This state is what makes the browser leave; the test sets it by hand, since the player plays
    // nothing.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    ui().settle();
    EXPECT_FALSE(controller->stack());
    for (const auto& info : ui().controllerStack()) EXPECT_NE(info.className, "GXFullScreenPhotoController");
}

TEST_F(GXFullScreenPhotoControllerTest, ChoosingAPhotoFromAPhotosOnlyListPlaysThePhotoOnScreen) {
    ManagerScope scope;
    scope.manager->registerPlayerClass<SlideshowPlayer>();
    SlideshowPlayer::last = nullptr;
    // P1 is a video the browser's list leaves out: its third photo is P3, the collection's third item P2.
    auto collection = photos(5, 1, true, true);
    ui().pushController(pf::make<GXContentController>());
    auto controller = browser(collection, 2, true);
    ASSERT_EQ(shown(*controller)[1], "fullP3");
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    pf::Ref<SlideshowPlayer> player(SlideshowPlayer::last);
    ASSERT_TRUE(player);
    ASSERT_EQ(player->list.size(), 4u);
    ASSERT_GE(player->startIndex, 0);
    // Compares the asset and not the number, since the index is right only for the list that came
    // with it: P3 is at 3 in the collection and at 2 among the photos.
    EXPECT_EQ(player->list[size_t(player->startIndex)], collection->mediaAssets()[3]);
}

// A person looks at these before merging: the browser mid-drag over a video with its badge.
class GXFullScreenPhotoGallery : public GXFullScreenPhotoControllerTest, public testing::WithParamInterface<int> {};

TEST_P(GXFullScreenPhotoGallery, TheBrowserMidDrag) {
    const int height = GetParam();
    useSize(height == 720 ? 1280 : 1920, height);
    auto controller = browser(photos(3, 1), 1);
    touch(kGXRemoteTouchStart, 500);
    // No touch end follows, so the drag is still open when the screenshot is taken.
    touch(kGXRemoteTouchMove, 560);
    ui().settle();
    std::filesystem::create_directories("test-artifacts");
    const std::string path = "test-artifacts/photo-browser-" + std::to_string(height) + ".png";
    std::string message;
    // No picture is compared with a stored one; the test passes once the file is written, and
    // message gives the reason if it is not.
    EXPECT_TRUE(ui().writeScreenshot(path, &message)) << message;
    EXPECT_TRUE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GXFullScreenPhotoGallery, testing::Values(720, 1080));
