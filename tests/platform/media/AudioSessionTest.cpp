#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioRouteController.h"
#include "platform/media/AudioSession.h"
#include "platform/media/GstMediaPipeline.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

TEST(AudioSession, OffersAC3PassThroughOnlyWhenTheOutputTakesItAndItIsEnabled) {
    auto session = pf::make<pf::AudioSession>();
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(session.get(), "audioFormats");
    EXPECT_EQ(session->audioFormats(), pf::Value::array({"lpcm"}));

    session->setAC3Enabled(true);  // the null output of the tests takes no AC-3
    EXPECT_EQ(session->audioFormats(), pf::Value::array({"lpcm"}));
    EXPECT_TRUE(recorder->events().empty());

    session->setOutputAcceptsAC3ForTesting(true);
    EXPECT_EQ(session->audioFormats(), pf::Value::array({"lpcm", "cac3"}));
    EXPECT_EQ(recorder->events().size(), 1u);

    pf::Ref<pf::Error> error;
    EXPECT_FALSE(session->setForceSoundCheckError(true, &error));
    EXPECT_TRUE(error);
    session->setAC3Enabled(false);
    EXPECT_EQ(recorder->events().size(), 2u);
    EXPECT_TRUE(session->setForceSoundCheckError(true));

    EXPECT_FALSE(session->setCategoryError("nonsense", &error));
    EXPECT_TRUE(session->setCategoryError(pf::kAudioSessionCategoryPlayback));
    EXPECT_TRUE(session->setActiveError(true));
    recorder->listen(pf::kAudioSessionMediaServicesWereResetNotification, session.get());
    session->mediaServicesWereReset();
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(recorder->count(pf::kAudioSessionMediaServicesWereResetNotification), 1u);
    EXPECT_GE(session->outputLatency(), 0);
    recorder->stop();
}

TEST(AudioRouteController, TheBoxOutputIsTheOnePickableRouteAndPickingItIsAnnounced) {
    auto routes = pf::make<pf::AudioRouteController>();
    auto recorder = pf::make<MediaRecorder>();
    recorder->listen(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification, routes.get());
    recorder->listen(pf::kAudioRouteControllerPickableRoutesDidChangeNotification, routes.get());

    ASSERT_EQ(routes->pickableRoutes().count(), 1u);
    pf::Value box = routes->pickableRoutes()[0];
    EXPECT_EQ(box[pf::kAudioRouteTypeKey].stringValue(), pf::kAudioRouteTypeDefault);
    EXPECT_EQ(routes->pickedRoute(), box);
    EXPECT_FLOAT_EQ(routes->volumeForCategory(pf::kAudioCategoryMediaPlayback), 1.0f);
    EXPECT_FALSE(routes->isMuted());

    routes->setDiscoveryEnabled(true);
    EXPECT_TRUE(routes->pickRouteWithPassword(box, ""));
    EXPECT_FALSE(routes->pickRouteWithPassword(pf::Value::dictionary({{pf::kAudioRouteUIDKey, "Kitchen"}}), "secret"));
    vtest::runMainLoopUntil([&] { return recorder->events().size() >= 2; }, 10);
    EXPECT_EQ(recorder->count(pf::kAudioRouteControllerPickableRoutesDidChangeNotification), 1u);
    EXPECT_EQ(recorder->count(pf::kAudioRouteControllerActiveAudioRouteDidChangeNotification), 1u);
    recorder->stop();
}

TEST(AudioSession, AnAudioOutputLostWhilePlayingResetsTheSessionAndFailsTheItemToPlayToItsEnd) {
    vtest::TestRoot root;
    std::string clip = vtest::TestMedia::mp4(root.path(), "clip.mp4", 2);
    ASSERT_FALSE(clip.empty());
    struct Case {
        const char* name;
        bool audioFails;  // else the video output fails, which is no loss of the audio output
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"audio output", true, {pf::kAudioSessionMediaServicesWereResetNotification, PFPlayerItemFailedToPlayToEndTimeNotification}},
        {"video output", false, {PFPlayerItemFailedToPlayToEndTimeNotification}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool audioFails = c.audioFails;
        // An output that fails after a few buffers, as one whose sound server went away.
        pf::MediaPipeline::setFactory([audioFails](PFPlayerItem* item, pf::MediaPipelineClient* client) {
            auto pipeline = pf::make<pf::GstMediaPipeline>(item, client);
            GstElement* failing = gst_parse_bin_from_description("identity error-after=10 ! fakesink sync=true", TRUE, nullptr);
            if (audioFails) pipeline->setAudioSink(failing);
            else pipeline->setVideoSink(failing);
            return pf::Ref<pf::MediaPipeline>(pipeline);
        });
        auto session = pf::AudioSession::sharedInstance();
        ASSERT_TRUE(session->setActiveError(true));
        auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip)));
        auto recorder = pf::make<MediaRecorder>();
        recorder->listen(pf::kAudioSessionMediaServicesWereResetNotification, session.get());
        recorder->listen(PFPlayerItemFailedToPlayToEndTimeNotification, item.get());
        recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, item.get());
        auto player = PFQueuePlayer::queuePlayerWithItems({item});
        player->play();
        bool heard = vtest::runMainLoopUntil([&] { return recorder->count(PFPlayerItemFailedToPlayToEndTimeNotification) > 0 ||
                                                          recorder->count(PFPlayerItemDidPlayToEndTimeNotification) > 0; }, 30);
        vtest::runMainLoopUntil([] { return false; }, 0.2);  // anything that would follow
        player->pause();
        pf::MediaPipeline::setFactory({});
        recorder->stop();
        ASSERT_TRUE(heard);
        EXPECT_EQ(recorder->events(), c.heard);
        EXPECT_EQ(session->isActive(), !audioFails);
        EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);
    }
}
