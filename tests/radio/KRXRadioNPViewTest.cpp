/*
 * Plays items through a test player and checks how the now-playing view keeps its history list and
 * which of its three child views is on screen: track, history strip or audio ad. The list grows as
 * items start, is filled from the front by a history query, and is shared by the track and history
 * carousels. Remote presses and ads move between the child views through a transitioning
 * controller that exists only while a change runs. Tests call start() first, then usually show(),
 * which leaves the view settled with its first query answered.
 */
#include "radio/screens/KRXRadioNPView.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "radio/screens/KRXRadioNPAdView.h"
#include "radio/screens/KRXRadioNPHistoryView.h"
#include "radio/screens/KRXRadioNPTrackView.h"
#include "radio/screens/KRXRadioNPTransitioningController.h"
#include "radio/service/KRXRadioDataClient.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using V = pf::Value;

class KRXRadioNPViewTest : public radiotest::NowPlayingTest {
protected:
    // The fixture is edited after the base start and before any view exists, so the first history
    // query already meets this history. Failures in here end only this function, which is why each
    // test wraps the call in ASSERT_NO_FATAL_FAILURE again.
    void start(V history = V::array()) {
        ASSERT_NO_FATAL_FAILURE(radiotest::NowPlayingTest::start());
        pf::RadioServiceStandIn::shared().editFixture([&](V& fixture) { fixture.setObjectForKey(history, "history"); });
        // Listens to the notice from any sender and records each duration in order. The block
        // captures the fixture, so the observer has to be removed before the fixture goes away.
        holdOff = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXScreenSaverHoldOff, nullptr, nullptr, [this](pf::Notification* notification) {
                holdOffs.push_back(notification->userInfo()[KRXScreenSaverHoldOffDuration].doubleValue());
            });
    }
    void TearDown() override {
        if (holdOff) pf::NotificationCenter::defaultCenter()->removeObserver(holdOff.get());
        // Releases the fixture's reference to the view before the base class takes down the player
        // and client it was working with.
        view = nullptr;
        radiotest::NowPlayingTest::TearDown();
    }
    // The view on the board with the player on `current`, its first history load answered.
    void show(const pf::Ref<KRXDataItem>& current) {
        // The item is playing before the view is made, so the view has to pick up the current
        // track by itself and not from a later change notice.
        playItem(current);
        view = pf::make<KRXRadioNPView>();
        view->setPlayer(np);
        view->setFrame(board->bounds());
        board->addSubview(view);
        // The query is held only while it is under way, so a null query means it was answered, or
        // that none was needed, as for a streaming station.
        ASSERT_TRUE(spinUntil([&] { return !view->historyQuery(); }));
        ui().settle();
    }
    // A list that doesn't exist yet reads the same as an empty one.
    std::vector<std::string> list() const { return names(view->historyItems().value_or(KRXRadioNPView::Items{})); }
    // The result tells whether the view used the press. False leaves it to whoever sent the event.
    bool press(int32_t action) { return view->gxEventAction(*GXEvent::eventWithActionValue(action, 1)); }
    // Makes one station with tracks h0, h1 and so on. The first entry counts as the newest, so a
    // loaded list shows them in reverse order.
    static V historyOf(int tracks) {
        V items = V::array();
        for (int i = 0; i < tracks; ++i)
            items.append(V::dictionary({{"type", 1}, {"track", V::dictionary({{"storeID", 5000 + i}, {"title", "h" + std::to_string(i)}})}}));
        return V::array({V::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"name", "Today"}, {"items", items}})});
    }

    pf::Ref<KRXRadioNPView> view;
    pf::Ref<pf::Object> holdOff;
    std::vector<double> holdOffs;
};

TEST_F(KRXRadioNPViewTest, IntrosGiveWayAndOutrosHoldTheirTrackBack) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto x = named("X");
    ASSERT_NO_FATAL_FAILURE(show(x));
    EXPECT_EQ(list(), (std::vector<std::string>{"X"}));
    auto intro = named("I", V::dictionary({{kKRXDataPropertyRadioAssetIsIntro, true}}));
    auto a = named("A");
    auto outro = named("O", V::dictionary({{kKRXDataPropertyRadioAssetIsOutro, true}}));
    auto b = named("B");
    playItem(intro);
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "I"}));
    playItem(a);
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "A"}));
    // The outro takes the place of the track it belongs to, and A is set aside in trackForOutro().
    // When B starts, the outro goes, A returns to its place and B follows it: X, O becomes X, A,
    // B.
    playItem(outro);
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "O"}));
    EXPECT_EQ(view->trackForOutro(), a.get());
    playItem(b);
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "A", "B"}));
    EXPECT_FALSE(view->trackForOutro());
    // Both carousels always hold the same list.
    EXPECT_EQ(names(view->trackView()->historyItems()), list());
    EXPECT_EQ(names(view->historyView()->historyItems()), list());

    // The same track again, and an ad, add nothing.
    playItem(b);
    EXPECT_EQ(list().size(), 3u);
    playItem(audioAd());
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "A", "B"}));
}

TEST_F(KRXRadioNPViewTest, AHistoryLoadPutsTheNewest24InFrontOldestFirst) {
    ASSERT_NO_FATAL_FAILURE(start(historyOf(30)));
    auto x = named("X");
    playItem(x);
    // Built by hand and not with show(), which waits for the query to finish; here the query has
    // to be examined while it is still under way.
    view = pf::make<KRXRadioNPView>();
    view->setPlayer(np);
    board->addSubview(view);
    ASSERT_TRUE(view->historyQuery());
    // This reference points into the view's query and is good only until the wait below, after
    // which the view has let the query go.
    const KRXDataQuery& query = *view->historyQuery();
    EXPECT_EQ(query.queryType(), 1);
    EXPECT_EQ(query.range(), KRXDataQueryMakeRange(0, 24));
    ASSERT_EQ(query.dataQueryFilters().size(), 3u);
    EXPECT_TRUE(query.filterValueForProperty(kKRXDataPropertyHistory).boolValue());
    EXPECT_EQ(query.filterValueForProperty(kKRXDataPropertyStation).objectValue().get(), playing().get());
    // An absent filter might read as false as well; the count of three above is what shows that
    // the ad filter is really there.
    EXPECT_FALSE(query.filterValueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue());
    for (const auto& filter : query.dataQueryFilters()) EXPECT_EQ(filter->op(), kKRXDataQueryFilterOpEqual);
    ASSERT_TRUE(spinUntil([&] { return !view->historyQuery(); }));
    std::vector<std::string> expected;
    // Of the 30 tracks the range takes h0 to h23. They are put in front in reverse, from h23 down
    // to h0, with X behind them. That makes 25 entries, so the current track is at index 24 in
    // both carousels.
    for (int i = 23; i >= 0; --i) expected.push_back("h" + std::to_string(i));
    expected.push_back("X");
    EXPECT_EQ(list(), expected);
    EXPECT_EQ(view->trackView()->selectedIndex(), 24u);
    EXPECT_EQ(view->historyView()->selectedIndex(), 24u);
}

TEST_F(KRXRadioNPViewTest, ClearingTheHistoryKeepsTheCurrentTrack) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show(named("X")));
    auto& center = *pf::NotificationCenter::defaultCenter();
    // With nothing but the current track in the list, clearing must change nothing. The second
    // clearing below has X, A, B and C to drop and must keep D.
    center.postNotificationNameObject(KRXRadioHistoryClearedNotification, rig->client.get());
    EXPECT_EQ(list(), (std::vector<std::string>{"X"}));
    for (const char* name : {"A", "B", "C", "D"}) playItem(named(name));
    center.postNotificationNameObject(KRXRadioHistoryClearedNotification, rig->client.get());
    EXPECT_EQ(list(), (std::vector<std::string>{"D"}));
    EXPECT_EQ(names(view->historyView()->historyItems()), list());
}

TEST_F(KRXRadioNPViewTest, UpMorphsToTheStripAndBackAndDropsThePressesAroundIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show(named("X")));
    for (const char* name : {"A", "B"}) playItem(named(name));
    ui().settle();
    // Forgets the pages reported so far, so that the comparison below sees only the page that
    // opening the strip reports.
    radiotest::RecordingRadioMetrics::pages().clear();

    double begun = ui().now();
    ASSERT_TRUE(press(kGXRemoteUpButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewHistory);
    ASSERT_TRUE(view->transitioningController());
    // This is 0.6 in single precision widened to double. A plain 0.6 is too far away for
    // EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(view->transitioningController()->duration(), 0.6000000238418579);
    EXPECT_EQ(radiotest::RecordingRadioMetrics::pages(), (std::vector<std::string>{"history Station 17"}));
    EXPECT_TRUE(press(kGXRemoteUpButton)) << "used while the morph runs";
    ui().advance(0.3);
    ASSERT_TRUE(view->transitioningController()->transitioningView()) << "the morph, not a cross-dissolve";
    // The carousel is centred on the 1920-wide screen, as -1440 + 4800 / 2 = 960, and its upper
    // edge meets the top, as 541 + 539 = 1080.
    EXPECT_EQ(view->transitioningController()->carousel()->frame(), pf::Rect(-1440, 541, 4800, 539));
    ui().advance(begun + 0.98 - ui().now());
    EXPECT_TRUE(view->transitioningController());
    ui().advance(begun + 1.05 - ui().now());
    EXPECT_FALSE(view->transitioningController()) << "done after 0.2 + 0.6 + 0.2 s";
    EXPECT_EQ(view->historyView()->parent(), view.get());
    // Only the child view in use stays in the hierarchy; the track view is taken out once the
    // morph is over.
    EXPECT_FALSE(view->trackView()->parent());
    EXPECT_FALSE(view->shouldUseMusicContextMenu());

    // Up on the strip, on the current track: back through the morph.
    begun = ui().now();
    ASSERT_TRUE(press(kGXRemoteUpButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack);
    EXPECT_TRUE(view->shouldUseMusicContextMenu());
    EXPECT_EQ(radiotest::RecordingRadioMetrics::pages().back(), "track Station 17");
    ASSERT_TRUE(press(kGXRemoteUpButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack) << "a second Up during the morph";
    // The morph ends about 1.0 s after the press, so this stops just behind it. The 0.08 s that
    // follow bring the next press to 0.1 s after the end, and a further 0.15 s bring the last one
    // to 0.25 s.
    ui().advance(begun + 1.02 - ui().now());
    ASSERT_FALSE(view->transitioningController());
    ASSERT_TRUE(view->transitioningEndTimeStamp());
    ui().advance(0.08);
    // True although nothing happens: a press dropped this soon after the morph counts as used, so
    // it isn't passed on to another handler.
    EXPECT_TRUE(press(kGXRemoteUpButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack) << "dropped 0.1 s after the end";
    ui().advance(0.15);
    ASSERT_TRUE(press(kGXRemoteUpButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewHistory) << "0.25 s after, Up opens the strip again";
    ui().settle();
}

TEST_F(KRXRadioNPViewTest, MenuOnAnOlderEntryCrossDissolves) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show(named("X")));
    for (const char* name : {"A", "B"}) playItem(named(name));
    ui().settle();
    ASSERT_TRUE(press(kGXRemoteUpButton));
    ui().settle();
    // The list is X, A, B with B selected at index 2, so one step left selects A at index 1.
    // Leaving from there can't morph, because the strip's selected entry is no longer the current
    // track.
    ASSERT_TRUE(press(kGXRemoteLeftButton));
    ui().settle();
    EXPECT_EQ(view->historyView()->selectedIndex(), 1u) << "Left on the strip went one entry back";
    double begun = ui().now();
    ASSERT_TRUE(press(kGXRemoteMenuButton));
    ASSERT_TRUE(view->transitioningController());
    EXPECT_FALSE(view->transitioningController()->transitioningView()) << "no morph";
    // The cross-dissolve takes about 0.5 s, against 1.0 s for the whole morph. The checks at 0.45
    // s and 0.55 s lie on either side of its end.
    ui().advance(begun + 0.45 - ui().now());
    EXPECT_TRUE(view->transitioningController());
    ui().advance(begun + 0.55 - ui().now());
    EXPECT_FALSE(view->transitioningController());
    EXPECT_EQ(view->trackView()->parent(), view.get());
}

TEST_F(KRXRadioNPViewTest, AnAudioAdTakesTheScreenAndHoldsTheSaverOff) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show(named("X")));
    radiotest::RecordingRadioMetrics::pages().clear();
    struct Case { double duration, holdOff; };
    // An ad of known length holds the saver off for just that long, 15 s here. A length of 0 says
    // nothing about the ad, and 60 s is used instead.
    for (const Case& c : {Case{15, 15}, Case{0, 60}}) {
        // Set before the ad starts, since the hold-off is posted during the change to the ad and
        // takes its duration from the player.
        np->length = c.duration;
        playItem(audioAd());
        EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewAudioAd);
        ASSERT_FALSE(holdOffs.empty());
        EXPECT_DOUBLE_EQ(holdOffs.back(), c.holdOff);
        EXPECT_TRUE(view->shouldUseMusicContextMenu());
        EXPECT_FALSE(press(kGXRemoteUpButton)) << "the player screen handles presses over an ad";
        ui().settle();
        EXPECT_EQ(view->audioAdView()->parent(), view.get());
        EXPECT_TRUE(radiotest::RecordingRadioMetrics::pages().empty()) << "the ad view reports no page";
        playItem(named("after"));
        EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack);
        ui().settle();
        EXPECT_EQ(view->trackView()->parent(), view.get());
        // The return to the track view may have reported a page, and the next round expects to
        // find none.
        radiotest::RecordingRadioMetrics::pages().clear();
    }
    EXPECT_FALSE(view->shouldShowExplanatoryText());
}

TEST_F(KRXRadioNPViewTest, AStreamOpensTheStripOnlyWhereTheStationAllows) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Marked before show() makes the view, because the choice not to fetch a history falls when
    // the view first looks at the station.
    playing()->setObjectForKey(true, kKRXDataPropertyIsStreaming);
    ASSERT_NO_FATAL_FAILURE(show(named("S", V::dictionary({{kKRXDataPropertyIsStreaming, true}}))));
    EXPECT_FALSE(view->historyQuery()) << "a streaming station has no history to fetch";
    // None of these presses is used, so they come back false and the view stays as it is. Only the
    // station's preview flag, set below, makes Down open the strip.
    for (int32_t action : {kGXRemoteUpButton, kGXRemoteDownButton, kGXRemoteLeftButton}) {
        EXPECT_FALSE(press(action));
        EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack);
    }
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreview);
    EXPECT_TRUE(press(kGXRemoteDownButton));
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewHistory);
    ui().settle();
    // The station stops allowing it while the strip shows: back to the track view.
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreviewOnly);
    // A property change on an entry of the list gives the view cause to look at the station's
    // flags again. The pending work has to run before the result can be read.
    view->historyItems()->back()->setValueForProperty("x", kKRXDataPropertyName);
    ui().runUntilIdle();
    EXPECT_EQ(view->activeView(), KRXRadioNPView::kActiveViewTrack);
}

TEST_F(KRXRadioNPViewTest, AStationChangeResetsTheListUnlessItIsTheLibraryCopy) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(show(named("X")));
    for (const char* name : {"A", "B"}) playItem(named(name));
    // The playing station becomes its library copy: lists and view stay.
    auto copy = station(18);
    // The notice names the playing station as the one about to be added. From then until the new
    // station becomes active the view ignores updates, which is how it tells a library copy from a
    // real change of station.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXRadioWillAddStationNotification, rig->client.get(),
        V::dictionary({{kKRXDataPropertyStation, V(pf::Ref<pf::Object>(playing()))}}));
    EXPECT_TRUE(view->ignoreUpdateViews());
    rig->client->_setActivePlaybackStation(copy);
    EXPECT_FALSE(view->ignoreUpdateViews());
    EXPECT_EQ(list(), (std::vector<std::string>{"X", "A", "B"}));
    EXPECT_EQ(view->playbackStation(), copy.get());
    // Any other change starts over from the current track.
    rig->client->_setActivePlaybackStation(station(19));
    // No notice came before this change, so X and A are dropped and the list starts again from B,
    // the item still playing.
    EXPECT_EQ(list(), (std::vector<std::string>{"B"}));
    // The reset starts a new history load; waiting for its answer keeps it from arriving during
    // teardown.
    ASSERT_TRUE(spinUntil([&] { return !view->historyQuery(); }));
}

}  // namespace
