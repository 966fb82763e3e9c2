#include "radio/screens/KRXRadioStationPreviewController.h"
#include "radio/screens/KRXRadioStationPreviewView.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/service/KRXStoreGenreRadioStation.h"
#include "tests/radio/RadioPreviewPlayer.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using V = pf::Value;
using radiotest::PreviewPlayer;

using radiotest::trackFields;

// Controllers made by preview() report into this object through a callback that captures it, so
// they must not outlive the fixture. The tests keep them in local variables.
class KRXRadioStationPreview : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        radiotest::RadioUtilitesTest::SetUp();
        // The manager is emptied before the factory is registered, so the previews here play on a
        // PreviewPlayer and not on a player class registered earlier.
        manager->_resetForTesting();
        manager->registerPlayerClass<PreviewPlayer>([this] {
            // Keeping a reference to each player lets a test count how many are playing, including
            // players that no controller holds any longer.
            players.push_back(pf::make<PreviewPlayer>());
            return pf::Ref<GXMediaPlayer>(players.back());
        });
        V clip = V::dictionary({{"storeID", 9000}, {"previewURL", "http://127.0.0.1:9/clip.m4a"}, {"duration", 4}});
        // The second argument of trackFields is the length in seconds, with 0 for none given, and
        // a false third argument makes a track without a preview. Station 20 covers the three
        // length cases, station 21 mixes in promo clips and a track without a preview, and station
        // 22 has nothing playable. This has to happen before the connection below.
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) {
            V stations = fixture["stations"];
            stations.append(V::dictionary({{"stationID", 20}, {"stationHash", "h20"}, {"name", "Twenty"},
                                           {"tracks", V::array({trackFields(2001, 0), trackFields(2002, 5), trackFields(2003, 30)})}}));
            stations.append(V::dictionary({{"stationID", 21}, {"stationHash", "h21"}, {"name", "Clips"},
                                           {"tracks", V::array({trackFields(2101, 5, true, V::dictionary({{"beforePromoAudioClip", clip}})),
                                                                trackFields(2102, 5, false),
                                                                trackFields(2103, 5, true, V::dictionary({{"afterPromoAudioClip", clip}}))})}}));
            stations.append(V::dictionary({{"stationID", 22}, {"stationHash", "h22"}, {"name", "Silent"},
                                           {"tracks", V::array({trackFields(2201, 5, false)})}}));
            fixture.setObjectForKey(stations, "stations");
        });
        ASSERT_NO_FATAL_FAILURE(rig->connect());
    }
    pf::Ref<KRXRadioStationPreviewController> preview(int64_t stationID, uint32_t count = 9) {
        // The genre stations screen previews the service's genre stations.
        auto genre = pf::make<KRXStoreGenreRadioStation>(
            rig->client, V::dictionary({{"id", stationID}, {"station-dict", V::dictionary({{"station-hash", "h" + std::to_string(stationID)}})}}));
        // The count limits how many items the preview holds. With the default of 9 a station with
        // fewer tracks repeats them, so tests that follow the tracks to the end ask for 3.
        auto controller = pf::make<KRXRadioStationPreviewController>(genre, rig->client);
        controller->setPreferredNumberOfPreviewItems(count);
        controller->setOnStop([this](KRXRadioStationPreviewController&, double duration, float progress) {
            stops.push_back({duration, progress});
        });
        return controller;
    }
    // Starts and waits until the tracks are known.
    void startAndLoad(KRXRadioStationPreviewController& controller) {
        controller.start();
        // The query is dropped once it is answered, so a null query after start() means the tracks
        // are known. It doesn't mean that there is a player: a station with nothing playable also
        // gets here. A failed assertion leaves just this helper, hence ASSERT_NO_FATAL_FAILURE
        // around the calls.
        ASSERT_TRUE(spinUntil([&] { return !controller.itemsQuery(); }));
    }
    // The player the preview plays on (the manager makes others for its own questions).
    pf::Ref<PreviewPlayer> playerOf(const KRXRadioStationPreviewController& controller) {
        return pf::dynamicCast<PreviewPlayer>(controller.player());
    }
    std::vector<int64_t> previewIDs(const KRXRadioStationPreviewController& controller) {
        std::vector<int64_t> ids;
        for (const auto& asset : controller.previewItems())
            ids.push_back(asset->mediaItemRef()->valueForProperty(kKRXDataPropertyID).intValue());
        return ids;
    }

    struct Stop { double duration; float progress; };
    // Entries add up over a test, so a test that runs several cases clears them before it counts.
    std::vector<Stop> stops;
    std::vector<pf::Ref<PreviewPlayer>> players;
};

TEST_F(KRXRadioStationPreview, PlaysOnlyTracksWithPreviewsAndAddsUpTheirLengths) {
    // Each track counts for at most 10 seconds. Station 20 gives 10 + 5 + 10 = 25, and its nine
    // items are the same three tracks three times over, so 75.
    struct Case { int64_t station; uint32_t count; std::vector<int64_t> ids; double total; };
    for (const auto& c : {Case{20, 3, {2001, 2002, 2003}, 25},  // no duration counts 90, cut to 10; 5; 30 cut to 10
                          Case{21, 3, {2101, 2103}, 10},  // intro, outro and the track without a preview are left out
                          Case{20, 9, {2001, 2002, 2003, 2001, 2002, 2003, 2001, 2002, 2003}, 75}}) {
        SCOPED_TRACE(c.station);
        auto controller = preview(c.station, c.count);
        // Before the tracks are known the total is NaN and not 0. NaN is unequal even to itself,
        // so it has to be tested with isnan.
        EXPECT_TRUE(std::isnan(controller->totalPreviewDuration()));
        ASSERT_NO_FATAL_FAILURE(startAndLoad(*controller));
        EXPECT_EQ(previewIDs(*controller), c.ids);
        EXPECT_DOUBLE_EQ(controller->totalPreviewDuration(), c.total);
        ASSERT_TRUE(playerOf(*controller));
        EXPECT_FALSE(playerOf(*controller)->presentable);
        controller->stop();
    }
}

TEST_F(KRXRadioStationPreview, ProgressIsUnknownWithoutAPlayerAndNothingPlayableStopsAtOnce) {
    auto controller = preview(22);
    EXPECT_TRUE(std::isnan(controller->progress()));
    EXPECT_TRUE(std::isnan(controller->subProgress()));
    // Station 22 has one track, without a preview. Loading ends normally, but no player is made
    // and the stop callback still comes, once, with duration 0 and an unknown progress.
    ASSERT_NO_FATAL_FAILURE(startAndLoad(*controller));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->player());
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].duration, 0);
    EXPECT_TRUE(std::isnan(stops[0].progress));
}

TEST_F(KRXRadioStationPreview, TracksEndAfterTheirPreviewLengthAndTheLastEndsThePreview) {
    auto controller = preview(20, 3);
    int updates = 0, changes = 0;
    controller->setOnProgressUpdate([&](KRXRadioStationPreviewController&) { ++updates; });
    controller->setOnTrackChanged([&](KRXRadioStationPreviewController&) { ++changes; });
    ASSERT_NO_FATAL_FAILURE(startAndLoad(*controller));
    // The controller lets go of its player when the preview ends; this reference keeps the player
    // valid for the checks on its final state.
    pf::Ref<PreviewPlayer> player = playerOf(*controller);
    ASSERT_TRUE(player);
    PreviewPlayer& playing = *player;
    ASSERT_TRUE(spinUntil([&] { return playing.state == kGXMediaPlayerStatePlaying; }));
    EXPECT_EQ(updates, 1);  // playing from the start
    // The first track (no duration given) is cut at 10 s: the next one comes at 10.2 s.
    playing.length = 200;
    // The total is 25. At 5 s, progress is 5 / 25 = 0.2 and the track is at 5 / 10 = 0.5. Past 10
    // s the track counts as its cut length, so progress stays at 10 / 25 = 0.4 and the track at 1,
    // and the next item is asked for at 10.2, not yet at 10.1. The player's length of 200 makes
    // sure that the cut, and not the end of the track, causes this.
    struct Step { double at; int nextItems; float progress; float subProgress; };
    for (const auto& s : {Step{5, 0, 0.2f, 0.5f}, Step{10.1, 0, 0.4f, 1}, Step{10.2, 1, 0.4f, 1}}) {
        playing.playTo(s.at);
        EXPECT_EQ(playing.nextItems, s.nextItems) << s.at;
        EXPECT_FLOAT_EQ(controller->progress(), s.progress) << s.at;
        EXPECT_FLOAT_EQ(controller->subProgress(), s.subProgress) << s.at;
    }
    // The five-second track ends by itself.
    playing.advance();
    // The controller had asked for the next item, but the track counts as changed when the player
    // moves on, which the test brings about with advance().
    EXPECT_EQ(changes, 1);
    playing.length = 5;
    playing.playTo(2.5);
    EXPECT_FLOAT_EQ(controller->subProgress(), 0.5f);
    playing.playTo(5);
    playing.advance();
    // Still 1: the controller didn't ask for the next item here, because a track shorter than the
    // cut runs out by itself.
    EXPECT_EQ(playing.nextItems, 1);
    playing.length = 30;
    EXPECT_EQ(controller->nextTrack(), nullptr);
    // The third track is the last, so passing its cut ends the preview instead of asking for
    // another item. It was not played to its 30 seconds, yet progress is 1 and the duration 25,
    // since both go by the cut lengths.
    playing.playTo(10.2);
    EXPECT_FALSE(controller->isRunning());
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FLOAT_EQ(stops[0].progress, 1);
    EXPECT_EQ(stops[0].duration, 25);
    EXPECT_EQ(playing.state, kGXMediaPlayerStateStopped);
    EXPECT_FALSE(controller->player());
}

TEST_F(KRXRadioStationPreview, ARestartPlaysTheKeptTracksWithoutAQuery) {
    auto controller = preview(20, 3);
    ASSERT_NO_FATAL_FAILURE(startAndLoad(*controller));
    pf::Ref<PreviewPlayer> first = playerOf(*controller);
    ASSERT_TRUE(first);
    ASSERT_TRUE(spinUntil([&] { return first->state == kGXMediaPlayerStatePlaying; }));
    first->playTo(4);
    controller->stop();
    // 4 of 25 seconds were played, which is 0.16. The progress goes to the callback; the
    // controller itself has none to give afterwards.
    EXPECT_FLOAT_EQ(stops.back().progress, 0.16f);
    EXPECT_TRUE(std::isnan(controller->progress()));
    controller->start();
    // Checked straight after start(), without turning the main loop: the player and its three
    // items are there at once, and playing begins again at the first track and not where it was
    // stopped.
    EXPECT_FALSE(controller->itemsQuery());
    ASSERT_TRUE(playerOf(*controller));
    EXPECT_EQ(playerOf(*controller)->list.size(), 3u);
    EXPECT_EQ(controller->elapsedTime(), 0);
    EXPECT_EQ(controller->currentTrack()->valueForProperty(kKRXDataPropertyID).intValue(), 2001);
    EXPECT_EQ(controller->nextTrack()->valueForProperty(kKRXDataPropertyID).intValue(), 2002);
}

TEST_F(KRXRadioStationPreview, EndsWhenThePlayerStopsFailsToCueOrTheOwnerLetsGo) {
    struct Case { const char* name; int how; };
    // The refused cue comes last because it replaces the player factory and doesn't put it back; a
    // case after it would get refusing players too.
    for (const auto& c : {Case{"player stopped", 0}, Case{"released", 2}, Case{"cue refused", 1}}) {
        SCOPED_TRACE(c.name);
        stops.clear();
        auto controller = preview(20, 3);
        if (c.how == 1) {
            // The factory is swapped after the controller is made but before it starts, which is
            // in time because the player is made once the tracks are known.
            manager->_resetForTesting();
            manager->registerPlayerClass<PreviewPlayer>([this] {
                players.push_back(pf::make<PreviewPlayer>());
                players.back()->refusesCue = true;
                return pf::Ref<GXMediaPlayer>(players.back());
            });
        }
        ASSERT_NO_FATAL_FAILURE(startAndLoad(*controller));
        pf::Ref<PreviewPlayer> player = playerOf(*controller);
        if (c.how != 1) {
            ASSERT_TRUE(player);
            ASSERT_TRUE(spinUntil([&] { return player->state == kGXMediaPlayerStatePlaying; }));
        }
        if (c.how == 0) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        if (c.how == 2) {
            // This drops the test's reference to the controller, so the checks after the loop's
            // continue would have nothing to work on. What can still be seen is that the player
            // was stopped and not left playing.
            controller = nullptr;
            EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
            continue;
        }
        EXPECT_FALSE(controller->isRunning());
        EXPECT_FALSE(controller->player());
        EXPECT_EQ(stops.size(), 1u);
    }
}

// ---- The artwork pane -----------------------------------------------------------------------

class KRXRadioStationPreviewPane : public vtest::UIHarnessTest {
protected:
    void SetUp() override { useSize(1920, 1080), ui(); }
    pf::IRef<GXImageProxy> image(const char* name) {
        return pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png"));
    }
};

TEST_F(KRXRadioStationPreviewPane, TheFirstImageIsSetInPlaceAndEveryLaterOneCrossFades) {
    auto pane = pf::make<KRXRadioStationPreviewView>();
    pane->setFrame(pf::Rect(0, 0, 1920, 1080));
    GXPosterControl* first = pane->poster().get();
    pane->setImageProxy(image("RadioIcon"));
    EXPECT_EQ(pane->poster().get(), first);
    EXPECT_EQ(pane->layer()->animationForKey("transition"), nullptr);
    // The first name repeats the image already shown. That it still brings a new poster and a fade
    // shows that images are not compared with the current one.
    for (const char* name : {"RadioIcon", "Music"}) {
        GXPosterControl* before = pane->poster().get();
        pane->setImageProxy(image(name));
        EXPECT_NE(pane->poster().get(), before) << name;
        EXPECT_EQ(pane->poster()->parent(), pane.get()) << name;
        EXPECT_EQ(before->parent(), nullptr) << name;
        auto* fade = dynamic_cast<pf::TransitionAnimation*>(pane->layer()->animationForKey("transition"));
        ASSERT_TRUE(fade) << name;
        EXPECT_DOUBLE_EQ(fade->duration(), 0.5) << name;
    }
    EXPECT_FALSE(pane->loadingPoster());
    // A null proxy is accepted and makes no loading poster; a real one makes a poster that already
    // has the pane's poster size.
    pane->loadPosterWithImageProxy(nullptr);
    EXPECT_FALSE(pane->loadingPoster());
    pane->loadPosterWithImageProxy(image("Music"));
    ASSERT_TRUE(pane->loadingPoster());
    EXPECT_EQ(pane->loadingPoster()->bounds().size, pane->posterSize());
}

TEST_F(KRXRadioStationPreviewPane, TheMetadataStacksDownFromTheTopAndKeepsTheBottomDividerPlaced) {
    auto metadata = pf::make<KRXRadioStationPreviewMetadataView>();
    metadata->setFrame(pf::Rect(0, 0, 600, 300));
    // The same view is used twice, first with a description and then with an empty one, so the
    // second pass also checks that the old text's height is given up.
    for (const char* description : {"A station of songs like these.", ""}) {
        SCOPED_TRACE(description);
        metadata->setTitle("Jazz");
        metadata->setDescription(description);
        metadata->layoutSubcontrols();
        double d = metadata->topDivider()->recommendedHeight();
        pf::Rect title = metadata->titleControl()->frame();
        pf::Rect text = metadata->descriptionControl()->frame();
        // The y axis points up here, so the top of the view is at 300 and each part lies below the
        // last: title, divider, text, divider. Without a description the text has height 0 and the
        // bottom divider ends up directly under the top one.
        EXPECT_DOUBLE_EQ(title.maxY(), 300);
        EXPECT_GT(title.size.height, 0);
        EXPECT_DOUBLE_EQ(metadata->topDivider()->frame().origin.y, title.origin.y - d);
        EXPECT_DOUBLE_EQ(text.maxY(), title.origin.y - d);
        EXPECT_EQ(text.size.height > 0, *description != 0);
        EXPECT_DOUBLE_EQ(metadata->bottomDivider()->frame().origin.y, text.origin.y - d);
        EXPECT_DOUBLE_EQ(metadata->bottomDivider()->frame().size.width, 600);
    }
    metadata->setDescription("Words");
    EXPECT_EQ(metadata->descriptionControl()->attributedString()->attributesAtIndex(0)[pf::kTextFontSizeAttribute].doubleValue(), 19);
}

}  // namespace

namespace {

TEST_F(KRXRadioStationPreview, ReleasedWhileAskingForTracksItStaysSilent) {
    auto controller = preview(20, 3);
    controller->start();
    // Taking a reference to the query before the controller goes makes its final status readable:
    // releasing the controller has to cancel it.
    pf::Ref<KRXDataQuery> query = controller->itemsQuery();
    ASSERT_TRUE(query);
    controller = nullptr;
    EXPECT_EQ(query->status(), kKRXDataQueryStatusCancelled);
    // Another preview asked for after it has its tracks and plays: the released one's answer,
    // had it come, came first, and only the new preview's player plays.
    auto next = preview(21, 3);
    ASSERT_NO_FATAL_FAILURE(startAndLoad(*next));
    ASSERT_TRUE(spinUntil([&] { return playerOf(*next)->state == kGXMediaPlayerStatePlaying; }));
    size_t playing = 0;
    // Counting over the players the factory made, and not just the new preview's, is what would
    // show a player started by the released controller. The empty stop list shows that a release
    // during loading isn't reported as a stop.
    for (const auto& player : players) playing += player->state == kGXMediaPlayerStatePlaying;
    EXPECT_EQ(playing, 1u);
    EXPECT_EQ(stops.size(), 0u);
}

}  // namespace
