/*
 * Runs the photo player against a real slideshow document and checks what it writes there, how it
 * answers the engine's requests for pictures, and when it loads, pauses and stops. Most tests
 * start a player through the fixture and then stand in for the engine, posting its notifications
 * or asking for asset paths themselves. Time comes from a manual clock that is moved by hand.
 * Tests that depend on worker threads, cache writes or loopback requests drop that clock first and
 * wait on the main loop in real time.
 */
#include "photos/HNOstrelPhotoPlayer.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "photos/GXOstrelSlideshowControl.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXMainThread.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "platform/slideshow/SXConstants.h"
#include "platform/slideshow/SXDocument.h"
#include "platform/slideshow/SlideshowEffectContainer.h"
#include "platform/slideshow/SlideshowLayer.h"
#include "platform/slideshow/SlideshowTransition.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/photos/PhotoPlayerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace phototest;

// Shares a temporary root, a manual clock and helpers that bring a player to the point where its
// document exists. Tests that need other repeat or shuffle settings, or that watch the state
// changes from the start, build the player themselves.
class HNOstrelPhotoPlayerDocumentTest : public testing::Test {
protected:
    // Plays `list` with `options` until the document is set up.
    pf::Ref<HNOstrelPhotoPlayer> started(const GXMediaPlayer::AssetList& list, pf::Value options, int32_t repeat = 1) {
        auto player = pf::make<HNOstrelPhotoPlayer>();
        player->setRepeatMode(repeat);
        player->setShufflePlayback(false);
        EXPECT_TRUE(player->setMediaAtIndexInTrackList(-1, list, nullptr));
        // The options go in before playing starts, so the document is authored with them from the
        // outset instead of being changed afterwards.
        player->setPlayerSpecificOptions(options);
        EXPECT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
        // The first photos are looked at on a worker before the document is set up.
        EXPECT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
        return player;
    }
    template <typename Visit> static void forEachContainer(SXDocument& doc, Visit visit) {
        for (const auto& layer : doc.layers())
            for (const auto& container : layer->effectContainers()) visit(*container);
    }
    // Tests assert that this is above zero before checking containers in a loop, because a loop
    // over none would pass without checking anything.
    static size_t containerCount(SXDocument& doc) {
        size_t count = 0;
        forEachContainer(doc, [&](pf::SlideshowEffectContainer&) { ++count; });
        return count;
    }
    static pf::Value authoring(SXDocument& doc) { return doc.documentAttributeForKey(kSXDocumentAuthoringOptions); }
    // Options given during a slide transition wait for its end: runs the show past it.
    void setOptionsBetweenSlides(HNOstrelPhotoPlayer& player, pf::Value options) {
        player.setPlayerSpecificOptions(std::move(options));
        MROstrelLayer* layer = player.ostrelLayer();
        // At most 40 steps of 0.25 s, ten seconds on the manual clock, so a transition that never
        // ends fails the check below instead of hanging the test. The clock must still be engaged
        // here; a test that has reset it cannot use this helper.
        for (int i = 0; i < 40 && layer->isInTransition(); ++i) {
            clock->advance(0.25);
            layer->update();
        }
        // A fatal failure in a helper leaves only the helper, so the calling test carries on after
        // it.
        ASSERT_FALSE(layer->isInTransition());
    }

    // A cache of its own under the root holding a small picture for each id; null when one
    // could not be written.
    pf::Ref<GXImageManager> cacheWith(const std::vector<std::string>& ids, const std::string& name = "slideshow-cache") {
        auto cache = GXImageManager::create(root.path() + "/" + name, false, 10, GXImageManager::kNoCountLimit, 1, 100,
                                            false);
        for (const auto& id : ids) {
            pf::Ref<KRXImage> image = KRXImage::initWithData(vtest::markedJPEG(64, 36));
            if (!image) return nullptr;
            cache->writeImage(image, id);
            // The write finishes later on another thread. Waiting for each picture lets callers
            // take its cached path at once, without finding it missing.
            if (!runMainUntil([&] { return cache->isImageWritten(id); })) return nullptr;
        }
        return cache;
    }

    vtest::TestRoot root;
    // Engaged for each test by default. Calling reset() on it hands time back to the real clock,
    // which is why it is an optional and not a plain member.
    std::optional<ManualClockScope> clock{std::in_place};
};

}  // namespace

TEST_F(HNOstrelPhotoPlayerDocumentTest, PathsCarryFacesAndDatesAndSkipPhotosWithoutAFullSizeImage) {
    pf::Value faces = pf::Value::array({pf::Value::dictionary(
        {{kKRXDataPropertyFaceRect, pf::Value::dictionary({{"X", 0.1}, {"Y", 0.2}, {"Width", 0.3}, {"Height", 0.4}})}})});
    pf::Date taken = pf::Date::dateWithTimeIntervalSince1970(1.6e9);
    auto player = started({photo("a", faces), photo(std::nullopt), photo("c", {}, taken)},
                          pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
    SXDocument& doc = *player->document();
    // Three photos go in and two paths come out: the one without an id has no full-size image and
    // leaves no gap.
    EXPECT_EQ(doc.videoPaths(), (std::vector<std::string>{"vimmera://a", "vimmera://c"}));
    const pf::Value& a = doc.mediaProperties()["vimmera://a"];
    EXPECT_EQ(a[kSXMetaDataMediaType].intValue(), 2);
    ASSERT_EQ(a[kSXMetaDataRegionOfInterestRectangles].count(), 1u);
    // The rectangle's dictionary becomes a string, origin first and then size, with six decimals:
    // X 0.1 and Y 0.2 give {0.100000, 0.200000}.
    EXPECT_EQ(a[kSXMetaDataRegionOfInterestRectangles][0].stringValue(), "{{0.100000, 0.200000},{0.300000, 0.400000}}");
    EXPECT_TRUE(a[kSXMetaDataCreationDate].isNull());
    const pf::Value& c = doc.mediaProperties()["vimmera://c"];
    EXPECT_FALSE(c.containsKey(kSXMetaDataRegionOfInterestRectangles));
    EXPECT_EQ(c[kSXMetaDataCreationDate].dateValue(), taken);

    // Faces supplied: the engine looks for none itself. Dates: it clusters and orders by them.
    EXPECT_FALSE(doc.authoringOptionForKey(kSXAuthoringPerformFaceDetection).boolValue(true));
    // The true handed to boolValue is the fallback for a missing value, so this passes only if the
    // option was really written as false.
    EXPECT_FALSE(doc.authoringOptionForKey(kSXAuthoringDetectFacesInBackground).boolValue(true));
    EXPECT_TRUE(doc.authoringOptionForKey(kSXAuthoringUseClustering).boolValue());
    EXPECT_EQ(doc.authoringOptionForKey(kSXAuthoringImageOrderingMode).intValue(), 2);
    EXPECT_TRUE(doc.authoringOptionForKey(kSXAuthoringUseImageOnlyTitleEffect).boolValue());
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, WithoutFacesOrDatesTheEngineDetectsAndDoesNotCluster) {
    auto player = started(plainPhotos(3), pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
    SXDocument& doc = *player->document();
    EXPECT_TRUE(doc.authoringOptionForKey(kSXAuthoringPerformFaceDetection).boolValue());
    EXPECT_FALSE(doc.authoringOptionForKey(kSXAuthoringUseClustering).boolValue(true));
    // The helper starts with repeat mode 1, which makes the document loop; a player with repeat
    // mode 0 gets the play-once mode instead.
    EXPECT_EQ(doc.loopingMode(), kSXLoopingModeLoop);
    EXPECT_TRUE(doc.authoringOptionForKey(kSXAuthoringLive).boolValue());
    EXPECT_EQ(doc.authoringOptionForKey(kSXAuthoringOutroEffectID).stringValue(), kSXFadeNone);

    // The photo does carry a face entry here, so the missing rectangles come from the option. It
    // turns off both the supplied faces and the engine's own search for them.
    auto disabled = started(
        {photo("a", pf::Value::array({pf::Value::dictionary({{kKRXDataPropertyFaceRect, pf::Value::dictionary()}})}))},
        pf::Value::dictionary({{kGXOstrelPhotoPlayerDisableAutoFacesKey, true}}));
    EXPECT_FALSE(disabled->document()->mediaProperties()["vimmera://a"].containsKey(kSXMetaDataRegionOfInterestRectangles));
    EXPECT_FALSE(disabled->document()->authoringOptionForKey(kSXAuthoringPerformFaceDetection).boolValue(true));
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, TimePerSlideSetsEveryEffectContainersDuration) {
    auto player = started(plainPhotos(5), pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                                 {kGXPhotoPlayerSecondsPerSlideKey, 5.0}}));
    SXDocument& doc = *player->document();
    // Five seconds per slide come out as a minimum effect duration of 7.0, two more than asked
    // for, and each container is given the same length.
    EXPECT_DOUBLE_EQ(authoring(doc)[kSXAuthoringMinimumEffectDuration].doubleValue(), 7.0);
    ASSERT_GT(containerCount(doc), 0u);
    forEachContainer(doc, [](pf::SlideshowEffectContainer& container) { EXPECT_DOUBLE_EQ(container.duration(), 7.0); });
    EXPECT_FALSE(authoring(doc).containsKey(kSXAuthoringLayerTimeScale));

    // A moving theme has no time per slide, only its time scale.
    setOptionsBetweenSlides(*player, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Floating"}}));
    // The options change the same document in place, so the duration written for Classic has to be
    // removed, not merely left unused.
    EXPECT_FALSE(authoring(doc).containsKey(kSXAuthoringMinimumEffectDuration));
    EXPECT_DOUBLE_EQ(authoring(doc)[kSXAuthoringLayerTimeScale].doubleValue(), 1.5);
    EXPECT_EQ(doc.currentStyle(), "Floating");
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, TransitionReachesTheDocumentAndItsContainers) {
    auto player = started(plainPhotos(5), pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                                 {kGXPhotoPlayerSlideTransitionStyleKey, "Cube/ToLeft"}}));
    SXDocument& doc = *player->document();
    ASSERT_GT(containerCount(doc), 0u);
    // Setting a known transition on the containers first means that the Wipe found later can only
    // have come from the change of options. Containers without a transition are passed over in
    // both loops.
    forEachContainer(doc, [](pf::SlideshowEffectContainer& container) {
        if (container.transition()) container.transition()->setTransitionID("Cube/ToLeft");
    });
    setOptionsBetweenSlides(*player, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                            {kGXPhotoPlayerSlideTransitionStyleKey, "Wipe/ToLeft"}}));
    forEachContainer(doc, [](pf::SlideshowEffectContainer& container) {
        if (!container.transition()) return;
        EXPECT_EQ(container.transition()->transitionID(), "Wipe/ToLeft");
        EXPECT_EQ(container.transition()->presetID(), "Default");
    });
    EXPECT_EQ(authoring(doc)[kSXAuthoringTransitionList], pf::Value::array({"Wipe/ToLeft"}));

    setOptionsBetweenSlides(*player, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                            {kGXPhotoPlayerSlideTransitionStyleKey, "Random"}}));
    // Random stays in the authoring list as a word and is not resolved to one transition. The 35
    // ids it may draw from travel separately, as an attribute of the document.
    EXPECT_EQ(authoring(doc)[kSXAuthoringTransitionList], pf::Value::array({"Random"}));
    const pf::Value& list = doc.documentAttributeForKey(kSXRandomTransitionListAttribute);
    ASSERT_EQ(list.count(), 35u);
    EXPECT_EQ(list[0].stringValue(), "Cube/ToLeft");

    // Themes without transitions drop the list.
    setOptionsBetweenSlides(*player, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Floating"}}));
    EXPECT_FALSE(authoring(doc).containsKey(kSXAuthoringTransitionList));
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, RandomThemeNeverRedrawsTheRunningOne) {
    auto player = started(plainPhotos(3), pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
    for (int i = 0; i < 50; ++i) {
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Random"}}));
        // The player replaces Random with the theme it drew, so reading the options back tells
        // which one was chosen.
        std::string drawn = player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue();
        EXPECT_NE(drawn, "Random");
        EXPECT_NE(drawn, "CoverCascade");
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
        // The next draw must avoid the running theme, so the test first makes sure that Classic is
        // what the document shows. Fifty rounds make a chance pass unlikely.
        ASSERT_EQ(player->document()->currentStyle(), "Classic");
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Random"}}));
        EXPECT_NE(player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue(), "Classic");
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
    }
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, OnePhotoWithoutRepeatPlaysAndStops) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    std::vector<int32_t> states;
    // Observing starts before the list is set, so the change of state caused by loading it is
    // recorded too.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMPStateChanged, player.get(), nullptr, [&](pf::Notification*) { states.push_back(player->playerState()); });
    bool visualsChanged = false;
    auto visualsToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXMediaPlayerVisualControlChanged, player.get(), nullptr, [&](pf::Notification*) { visualsChanged = true; });
    player->setRepeatMode(0);
    auto list = plainPhotos(1);
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, list, nullptr));
    auto before = player->visuals();
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    EXPECT_TRUE(visualsChanged);
    // The control is replaced by another object when the show is set up, so whoever displays it
    // must fetch it again after the notification.
    EXPECT_NE(player->visuals().get(), before.get());
    EXPECT_TRUE(dynamic_cast<GXOstrelSlideshowControl*>(player->visuals().get()));
    SXDocument* doc = player->document();
    EXPECT_EQ(doc->loopingMode(), kSXLoopingModeOnce);
    // The preload limit follows the size of the collection: one photo, one slide.
    EXPECT_EQ(doc->authoringOptionForKey(kSXAuthoringLiveMaxSlidePreload).intValue(), 1);

    // The engine's end of the show stops the player.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kMRNotificationPlaybackOver, doc);
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStateStopped);
    // Loading the list pauses the stopped player (1), then it plays (3), then the end of the show
    // stops it (0).
    EXPECT_EQ(states, (std::vector<int32_t>{1, 3, 0}));
    EXPECT_FALSE(player->document());
    EXPECT_EQ(player->media().get(), list[0].get());
    // The blocks refer to locals of this test, so they are taken off the center before those go
    // out of scope.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(visualsToken.get());
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, SlideshowControlCarriesAnEmptyReadOnlyDocument) {
    auto control = pf::make<GXOstrelSlideshowControl>();
    MROstrelLayer* layer = control->ostrelLayer();
    // The control supplies a document from the start, before a player has put any photos into it.
    // The checks below go through that pointer, so a null one has to end the test here.
    ASSERT_TRUE(layer->document());
    EXPECT_TRUE(layer->slidesAreReadonly());
    EXPECT_TRUE(layer->isGeometryFlipped());
    EXPECT_TRUE(control->isOpaque());
    EXPECT_TRUE(layer->document()->videoPaths().empty());
}

namespace {

// Counts the posts of one notification name.
class PostCounter {
public:
    PostCounter(const char* name, const pf::Object* sender) {
        // A null sender counts posts from any object. The block keeps this, so a counter must stay
        // where it was built, and the destructor has to remove the observer before the count is
        // gone.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, sender, nullptr, [this](pf::Notification*) { ++count; });
    }
    ~PostCounter() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int count = 0;

private:
    pf::Ref<pf::Object> _token;
};

// The application as the framework sees it, recording the Play/Pause holds.
class HoldRecordingApplication final : public GXApplicationInterface {
public:
    void postEvent(pf::Ref<GXEvent>) override {}
    void adjustToDisplayChange() override {}
    // Each call becomes one string, such as "hold " followed by the client, so a test can compare
    // the whole sequence at once, including its order and any call too many.
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override {
        calls.push_back((ignore ? "hold " : "release ") + client);
    }
    void unregisterIgnorePlayPauseForClient(const std::string& client) override { calls.push_back("unregister " + client); }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(HNOstrelPhotoPlayerDocumentTest, LoadingPromptComesAfterOneAndAHalfSecondsUnlessDisabled) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "shown");
        auto player = pf::make<HNOstrelPhotoPlayer>();
        PostCounter changed(kGXMediaPlayerVisualControlChanged, player.get());
        player->setPlayerSpecificOptions(pf::Value::dictionary({{GXPhotoPlayerDisableLoadingSpinnerKey, disabled}}));
        auto before = player->visuals();
        // 1.4 s is just short of the delay, and the further 0.2 s makes 1.6 s, just past it. The
        // main loop is run after each step so that a timer that has come due can fire.
        clock->advance(1.4);
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(player->visuals().get(), before.get());
        clock->advance(0.2);
        pf::RunLoop::main()->runOnce(0);
        auto* prompt = dynamic_cast<GXWaitPromptControl*>(player->visuals().get());
        EXPECT_EQ(prompt != nullptr, !disabled);
        // Replacing the control is announced exactly once, and with the prompt disabled nothing is
        // announced at all.
        EXPECT_EQ(changed.count, disabled ? 0 : 1);
        if (prompt) {
            EXPECT_EQ(prompt->promptText(), "LoadingDataFromZelto");
        }
    }
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, UserActivityIsSignalledWhilePlayingOnly) {
    // The null sender is deliberate: the signal is counted whichever object posts it.
    PostCounter activity(GXUserActionNotification, nullptr);
    auto player = started(plainPhotos(3), pf::Value::dictionary());
    clock->advance(25);
    pf::RunLoop::main()->runOnce(0);
    // Each 25 s of play brings one signal. While paused, a full 60 s brings none, and after
    // resuming 25 s are again enough for the next.
    EXPECT_EQ(activity.count, 1);
    clock->advance(25);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(activity.count, 2);

    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePaused, nullptr));
    clock->advance(60);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(activity.count, 2);
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    clock->advance(25);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(activity.count, 3);
    // Stopped before the second player starts; signals still coming from this one would otherwise
    // spoil the count of three expected below.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));

    // A player used as a screen saver sends no signal even while it plays.
    auto saver = started(plainPhotos(3), pf::Value::dictionary({{GXPhotoPlayerUseForScreenSaver, true}}));
    clock->advance(60);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(activity.count, 3);
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, PlayPauseIsHeldForTheLifeOfThePlayer) {
    HoldRecordingApplication application;
    GXApplicationInterface* previous = GXApplicationInterface::shared();
    // Installed before the player is made, because the hold is registered while the player is
    // being constructed.
    GXApplicationInterface::setShared(&application);
    std::string client;
    {
        auto player = pf::make<HNOstrelPhotoPlayer>();
        client = player->uniqueIDForPlayPauseRegistration();
        EXPECT_EQ(application.calls, (std::vector<std::string>{"hold " + client}));
        // The temporary player registers and unregisters a client of its own, so the record is
        // cleared afterwards and the last check sees this player's calls alone.
        EXPECT_NE(client, pf::make<HNOstrelPhotoPlayer>()->uniqueIDForPlayPauseRegistration());
        application.calls.clear();
    }
    EXPECT_EQ(application.calls, (std::vector<std::string>{"unregister " + client}));
    // The application is a local object, so the shared pointer has to be put back before it is
    // destroyed.
    GXApplicationInterface::setShared(previous);
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, EngineGetsLocalFilesAndThePlaceholderWhenNothingIsCached) {
    // The bundle's placeholder picture.
    std::string bundle = root.path() + "/Placeholder.bundle";
    std::filesystem::create_directories(bundle + "/NewUI");
    // The contents are no real picture; the test compares the path and never decodes the file.
    std::ofstream(bundle + "/NewUI/SlideshowPlaceholder.png") << "png";
    pf::Bundle::setMainBundlePath(bundle);

    auto local = pf::make<TestPhoto>(std::string("local1"));
    local->setIsLocal(true);
    local->setFullURL(root.path() + "/photo1.jpg");
    // The remote photos cannot be loaded: the local one alone starts the show.
    auto player = started({pf::IRef<GXMediaAsset>(local), remotePhoto("remote1"), remotePhoto("remote2")},
                          pf::Value::dictionary());
    EXPECT_EQ(player->absolutePathForAssetKey("vimmera://local1"), root.path() + "/photo1.jpg");
    // For a local photo the requested size makes no difference: the original file is handed out
    // either way.
    EXPECT_EQ(player->absolutePathForAssetKeyAndSize("vimmera://local1", pf::Size{640, 360}), root.path() + "/photo1.jpg");
    // Nothing of the remote photos is cached: the engine shows the placeholder meanwhile.
    EXPECT_EQ(player->absolutePathForAssetKey("vimmera://remote1"), bundle + "/NewUI/SlideshowPlaceholder.png");
    for (const char* key : {"file:///x", "vimmera://", "remote1", ""}) EXPECT_EQ(player->absolutePathForAssetKey(key), "") << key;
    EXPECT_EQ(player->absolutePathForStillAssetAtPathAndSize("/some/file.jpg", pf::Size{1, 1}), "");
    EXPECT_FALSE(player->retainedCGImageForAssetKeyAndSize("vimmera://local1", pf::Size{1, 1}));
    // The main bundle path belongs to the whole process and would otherwise go on pointing into
    // this test's temporary folder.
    pf::Bundle::setMainBundlePath("");
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, PhotosNotReadyAreStoodInForByCachedOnesInTurn) {
    // The cache writes on its own threads, in real time.
    clock.reset();
    std::vector<std::string> cachedIDs = {"subA", "subB"};
    auto cache = cacheWith(cachedIDs);
    ASSERT_TRUE(cache);
    std::string missing = "missing";
    auto player = started({photo(missing), photo(cachedIDs[0]), photo(cachedIDs[1])},
                          pf::Value::dictionary({{GXPhotoPlayerPreferredImageManager, pf::Value(cache)}}));
    // From here the test alone moves the stand-in search.
    player->document()->setAssetKeyDelegate(nullptr);
    std::string pathA = *cache->cachedPathForImageID(cachedIDs[0]);
    std::string pathB = *cache->cachedPathForImageID(cachedIDs[1]);
    EXPECT_EQ(player->absolutePathForAssetKey("vimmera://" + cachedIDs[1]), pathB);
    // Two stand-ins in a row are different photos, and the search goes round. (The engine may
    // have asked already, so the first answer may be either.)
    std::string first = player->absolutePathForAssetKey("vimmera://" + missing);
    ASSERT_TRUE(first == pathA || first == pathB) << first;
    // With two pictures cached the answers must alternate: if the first was subA, the next is subB
    // and the one after that subA again.
    std::string other = first == pathA ? pathB : pathA;
    EXPECT_EQ(player->absolutePathForAssetKey("vimmera://" + missing), other);
    EXPECT_EQ(player->absolutePathForAssetKey("vimmera://" + missing), first);
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, EachRepeatedPassStartsAtSlideZeroAndShuffledPassesReorder) {
    auto player = pf::make<HNOstrelPhotoPlayer>();
    player->setRepeatMode(1);
    player->setShufflePlayback(true);
    // Forty photos make it practically impossible for a reshuffle to come out in the same order,
    // which the comparison of the two passes relies on.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, plainPhotos(40), nullptr));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    ASSERT_TRUE(runMainUntil([&] { return player->documentSetupComplete(); }));
    SXDocument* doc = player->document();
    ASSERT_TRUE(doc);
    std::vector<std::string> firstPass = doc->videoPaths();
    (void)doc->takeRequestedSlideIndex();

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kSXAuthoringLiveUsedAllPathsNotification, doc);
    // Taking the request also clears it, and an earlier one was taken just before the post, so the
    // zero found here belongs to this pass.
    EXPECT_EQ(doc->takeRequestedSlideIndex(), std::optional<size_t>(0));
    std::vector<std::string> secondPass = doc->videoPaths();
    EXPECT_NE(secondPass, firstPass);
    // Sorting both lists shows that they hold the same photos. It has to follow the comparison
    // above, since it destroys the order.
    std::sort(firstPass.begin(), firstPass.end());
    std::sort(secondPass.begin(), secondPass.end());
    EXPECT_EQ(secondPass, firstPass);

    // Without shuffle the order stays; without repeat nothing happens at the end of a pass.
    player->setShufflePlayback(false);
    std::vector<std::string> kept = doc->videoPaths();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kSXAuthoringLiveUsedAllPathsNotification, doc);
    EXPECT_EQ(doc->takeRequestedSlideIndex(), std::optional<size_t>(0));
    EXPECT_EQ(doc->videoPaths(), kept);
    player->setRepeatMode(0);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kSXAuthoringLiveUsedAllPathsNotification, doc);
    EXPECT_FALSE(doc->takeRequestedSlideIndex());
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, FirstBatchIsLoadedOneAtATimeOverLoopbackBeforeTheShowStarts) {
    // Real loads: the cache fetches on its own threads, in real time.
    clock.reset();
    struct Row {
        const char* name;
        // Indexes of the photos the server answers with 404; the others get the JPEG.
        std::set<size_t> failing;
        bool starts;
    };
    const Row rows[] = {
        {"all five load", {}, true},
        {"a failed load is skipped", {2}, true},
        {"none loads", {0, 1, 2, 3, 4}, false},
    };
    const pf::Bytes jpeg = vtest::markedJPEG(64, 36);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Counted on the main thread as the player hears them; the server checks that no request
        // comes before the one ahead of it has ended.
        std::atomic<int> requests{0}, ended{0};
        std::atomic<bool> overlapped{false};
        vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& request) {
            // The old value of requests is the number of requests before this one, and all of them
            // must have ended. The second arrives with 1 and is fine if ended is 1, but overlaps
            // if it is still 0. The counters are atomic because the server and the main thread
            // both use them.
            if (requests++ > ended.load()) overlapped = true;
            vtest::HTTPReply reply;
            for (size_t index : row.failing)
                if (request.target == "/photo" + std::to_string(index) + ".jpg") reply.status = 404;
            if (reply.status == 200) reply.body.assign(jpeg.begin(), jpeg.end());
            return reply;
        });
        // The row's position in the array gives each row its own cache folder and ids, such as
        // first-batch-0, so pictures from one row cannot satisfy the next.
        const std::string rowName = "first-batch-" + std::to_string(&row - rows);
        auto cache = cacheWith({}, rowName);
        // The notices name no manager, and pictures of earlier tests may still be written (the
        // cloud photo tests' caches): ids of this row's own, and only their notices are counted.
        std::set<std::string> ids;
        GXMediaPlayer::AssetList list;
        for (size_t i = 0; i < 5; ++i) {
            pf::URL url = pf::URL::URLWithString(server.url("/photo" + std::to_string(i) + ".jpg"));
            std::string id = rowName + "-photo" + std::to_string(i);
            ids.insert(id);
            // Cache and URL are captured by value because the photo runs this later, when the
            // loop's url no longer exists.
            list.push_back(remotePhoto(id, [cache, url](const std::string& imageID) {
                (void)cache->loadImageFromURLImageIDHeaderFieldsWriteToCache(url, imageID, pf::Value(), true);
            }));
        }
        auto ours = [&](pf::Notification* notification) {
            return ids.count(notification->userInfo()[GXImageIDKey].stringValue()) > 0;
        };
        auto center = pf::NotificationCenter::defaultCenter();
        int written = 0;
        auto writtenToken = center->addObserverForNameObjectQueueUsingBlock(
            GXImageWriteCompleteNotification, nullptr, nullptr, [&](pf::Notification* notification) {
                // A written picture counts as both loaded and ended, a failed one only as ended.
                // The server's overlap check needs the second number, the check at set-up the
                // first.
                if (ours(notification)) ++written, ++ended;
            });
        auto failedToken = center->addObserverForNameObjectQueueUsingBlock(
            GXImageNotAvailable, nullptr, nullptr, [&](pf::Notification* notification) {
                if (ours(notification)) ++ended;
            });

        auto player = pf::make<HNOstrelPhotoPlayer>();
        std::vector<int32_t> states;
        auto stateToken = center->addObserverForNameObjectQueueUsingBlock(
            GXMPStateChanged, player.get(), nullptr, [&](pf::Notification*) { states.push_back(player->playerState()); });
        std::optional<int> writtenAtSetUp;
        auto visualsToken = center->addObserverForNameObjectQueueUsingBlock(
            kGXMediaPlayerVisualControlChanged, player.get(), nullptr, [&](pf::Notification*) {
                // Notes how many pictures had been written when the visuals changed with the
                // document in place. If this equals all the loads that can succeed, the show
                // waited for the whole batch.
                if (player->documentSetupComplete()) writtenAtSetUp = written;
            });
        player->setRepeatMode(1);
        player->setShufflePlayback(false);
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(-1, list, nullptr));
        player->setPlayerSpecificOptions(pf::Value::dictionary(
            {{GXPhotoPlayerSlideshowStyle, "Reflections"}, {GXPhotoPlayerPreferredImageManager, pf::Value(cache)}}));
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
        // Either outcome ends the wait, because the row in which nothing loads stops the player
        // without ever setting up a document.
        EXPECT_TRUE(runMainUntil([&] {
            return player->documentSetupComplete() || player->playerState() == kGXMediaPlayerStateStopped;
        }));

        // The theme asks for eight; the collection has five.
        EXPECT_EQ(player->numPreloadAttemptsToMake(), 5);
        EXPECT_FALSE(overlapped.load());
        // Five requests in each row, so a failed load is neither repeated nor made up for by
        // another photo.
        EXPECT_EQ(server.requestCount(), 5u);
        int loaded = 5 - int(row.failing.size());
        if (row.starts) {
            ASSERT_TRUE(player->documentSetupComplete());
            EXPECT_EQ(writtenAtSetUp, std::optional<int>(loaded));
            // The limit stays at five even in the row where one load failed; it follows the
            // attempts, not the successes.
            EXPECT_EQ(player->document()->authoringOptionForKey(kSXAuthoringLiveMaxSlidePreload).intValue(), 5);
            EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);
        } else {
            EXPECT_EQ(player->numPreloadSuccesses(), 0);
            EXPECT_EQ(states, (std::vector<int32_t>{1, 3, 0}));
            EXPECT_FALSE(player->documentSetupComplete());
            // No loading prompt stays behind over nothing.
            EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(player->visuals().get()));
        }
        // Stopping comes first, then the observers go, since their blocks refer to locals of this
        // row that end with the loop body.
        ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
        for (auto* token : {&writtenToken, &failedToken, &stateToken, &visualsToken}) center->removeObserver(token->get());
    }
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, PreloadingPausesMoreThanTwentyPhotosAheadOfTheSlideShown) {
    // The preload steps run on the task manager's workers, in real time.
    clock.reset();
    // Nine local photos fill the first batch; the rest load forever, so the preload index stays
    // where the player puts it.
    GXMediaPlayer::AssetList list;
    const pf::Bytes jpeg = vtest::markedJPEG(64, 36);
    for (size_t i = 0; i < 9; ++i) {
        std::string file = root.path() + "/photo" + std::to_string(i) + ".jpg";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        auto local = pf::make<TestPhoto>("photo" + std::to_string(i));
        local->setFullURL(file);
        list.push_back(pf::IRef<GXMediaAsset>(local));
    }
    // A loader that does nothing leaves the photo pending: it neither arrives nor fails, so the
    // player has no reason to move past it.
    for (size_t i = 9; i < 100; ++i) list.push_back(remotePhoto("photo" + std::to_string(i), [](const std::string&) {}));
    auto player = started(list, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Reflections"}}));
    // The local photos are 0 to 8. Photo 9 is then asked for and never ends, so the index of the
    // next one to load comes to rest at 10.
    ASSERT_TRUE(runMainUntil([&] { return player->indexOfNextImageToPreload() == 10; })) << player->indexOfNextImageToPreload();

    auto key = [](size_t index) { return "vimmera://photo" + std::to_string(index); };
    struct Step {
        std::optional<size_t> wanted;  // a photo not yet cached the engine asks for: loading goes on after it
        size_t shown;
        bool paused;
    };
    // Asking for photo 30 moves the index to 31: 21 ahead of slide 10, which pauses, and 20 ahead
    // of slide 11, which does not. Asking for photo 9 moves it to 10; from slide 95 of 100 that is
    // 5 + 10 = 15 ahead, from slide 89 it is 21, and from slide 90 it is 20. Steps without a photo
    // keep the index of the step before, so their order matters.
    const Step steps[] = {
        {30, 10, true},            // 21 ahead
        {std::nullopt, 11, false}, // 20 ahead
        {9, 95, false},            // round the end: 15 ahead
        {std::nullopt, 89, true},  // 21 ahead
        {std::nullopt, 90, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("slide " + std::to_string(step.shown));
        if (step.wanted) {
            (void)player->absolutePathForAssetKey(key(*step.wanted));
            EXPECT_EQ(player->indexOfNextImageToPreload(), *step.wanted + 1);
        }
        // Called directly with the slide's key, so the distance can be tested without playing the
        // show up to that slide.
        player->_updatePreloadingStateForLastPlayed(key(step.shown));
        EXPECT_EQ(player->preloadingDisabled(), step.paused);
    }
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, SmallCollectionStopsPreloadingOnceSlidesShowUntilAStandInIsNeeded) {
    std::vector<std::string> cachedIDs;
    for (size_t i = 0; i < 10; ++i) cachedIDs.push_back("photo" + std::to_string(i));
    auto cache = cacheWith(cachedIDs);
    ASSERT_TRUE(cache);
    GXMediaPlayer::AssetList list;
    for (const auto& id : cachedIDs) list.push_back(remotePhoto(id));
    // Photos 0 to 9 are in the cache, while 10 to 19 stay pending for good, so half of the
    // collection can never become ready.
    for (size_t i = 10; i < 20; ++i) list.push_back(remotePhoto("photo" + std::to_string(i), [](const std::string&) {}));
    auto player = started(list, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"},
                                                       {GXPhotoPlayerPreferredImageManager, pf::Value(cache)}}));
    // The engine asks for the first slides' pictures.
    ASSERT_TRUE(runMainUntil([&] { return player->preloadingDisabled(); }));
    // Loading has been suspended, not finished: the ten pending photos are still outstanding.
    EXPECT_FALSE(player->preloadingComplete());
    // From here the test alone asks for pictures.
    player->document()->setAssetKeyDelegate(nullptr);

    std::string standIn = player->absolutePathForAssetKey("vimmera://photo15");
    std::vector<std::string> cachedPaths;
    for (const auto& id : cachedIDs) cachedPaths.push_back(*cache->cachedPathForImageID(id));
    EXPECT_NE(std::find(cachedPaths.begin(), cachedPaths.end(), standIn), cachedPaths.end()) << standIn;
    EXPECT_EQ(player->indexOfNextImageToPreload(), 16u);
    EXPECT_FALSE(player->retainedCGImageForAssetKeyAndSize("vimmera://photo15", pf::Size{1920, 1080}));
    // Loading does not start again within the call itself, so the test waits for it on the main
    // loop.
    EXPECT_TRUE(runMainUntil([&] { return !player->preloadingDisabled(); }));

    // A paused slideshow loads nothing; resumed, it loads on.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePaused, nullptr));
    EXPECT_TRUE(player->preloadingDisabled());
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr));
    EXPECT_FALSE(player->preloadingDisabled());
}

TEST_F(HNOstrelPhotoPlayerDocumentTest, ANewListWaitsForTheEnginesNextBatchAndGoesOnFromThePhotoOnScreen) {
    GXMediaPlayer::AssetList first = plainPhotos(3);
    auto player = started(first, pf::Value::dictionary({{GXPhotoPlayerSlideshowStyle, "Classic"}}));
    SXDocument& doc = *player->document();
    ASSERT_EQ(doc.videoPaths(), (std::vector<std::string>{"vimmera://photo0", "vimmera://photo1", "vimmera://photo2"}));
    // The new list is matched against the slide the document calls current, so the test sets it as
    // the engine would.
    doc.setCurrentSlideIndex(1);  // the engine shows photo1
    (void)doc.takeRequestedSlideIndex();

    // The photo on screen is in the new list, between two new ones.
    player->setMediaAsCurrentlyPlayingAppendingTrackList({photo("new0"), first[1], photo("new2")});
    EXPECT_EQ(doc.videoPaths().size(), 3u);
    // The old and the new list both hold three photos, so the count alone could not show that the
    // change is still waiting; the first path does.
    EXPECT_EQ(doc.videoPaths()[0], "vimmera://photo0") << "nothing changes before the engine's next batch";

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kSXAuthoringLiveDidAddEffectsNotification, &doc);
    // The new list is new0, photo1, new2. It is turned to begin with the photo on screen, so new2
    // follows and new0 comes round last.
    EXPECT_EQ(doc.videoPaths(), (std::vector<std::string>{"vimmera://photo1", "vimmera://new2", "vimmera://new0"}));
    EXPECT_EQ(player->media().get(), first[1].get());
    EXPECT_FALSE(doc.takeRequestedSlideIndex()) << "without shuffle the slide on screen stays";
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePlaying);

    // A stopped player simply loads the list.
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateStopped, nullptr));
    player->setMediaAsCurrentlyPlayingAppendingTrackList(plainPhotos(2));
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePaused);
    // No photo is current after loading this way, although the list is there and the player is
    // paused.
    EXPECT_EQ(player->media(), nullptr);
}
