/*
 * Checks the history strip of the now-playing screen: the options offered for the selected entry,
 * what choosing one does, where the posters sit and how the selection moves as tracks arrive. A
 * test shows a list whose last entry is the current track, selects an index and reads the options
 * or calls the list's delegate methods directly. New tracks are added by extending the fixture's
 * list and handing the whole of it over again. Timed behaviour runs on the harness clock or on a
 * jumping clock put in its place.
 */
#include "radio/screens/KRXRadioNPHistoryView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/screens/KRXRadioNPTrackInfoView.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioUtilites.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/JumpingClock.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIOpContext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using V = pf::Value;
using H = KRXRadioNPHistoryView;

class KRXRadioNPHistoryViewTest : public radiotest::NowPlayingTest {
protected:
    // The last entry is made the playing item before the view gets its history, so the view can
    // tell the current track from the older ones. An empty list plays nothing.
    pf::Ref<H> shown(std::vector<pf::Ref<KRXDataItem>> items) {
        history = std::move(items);
        auto view = pf::make<H>();
        view->setFrame(board->bounds());
        view->setPlayer(np);
        if (!history.empty()) playItem(history.back());
        board->addSubview(view);
        view->setHistory(history, KRXRadioNPHistoryEventHistoryLoaded);
        ui().settle();
        return view;
    }
    // An older entry that offers everything an older entry can.
    pf::Ref<KRXDataItem> everything() {
        // No identifier is given here; the wish-list test counts on the service refusing the entry
        // until it sets one.
        return named("Lanterns", V::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                                {kKRXDataPropertyFormattedPrice, "$1.29"},
                                                {kKRXDataPropertyCollectionOfferType, 2},
                                                {kKRXDataPropertyCollectionOfferText, "Complete My Album"},
                                                {kKRXDataPropertyCollectionURL, "https://store.test/album/7"},
                                                {kKRXDataPropertyPreviewURL, "http://127.0.0.1:1/preview.m4a"},
                                                {kKRXDataPropertyRadioAssetSupportsStationCreation, true}}));
    }
    static std::vector<std::string> shortNames(const H& view) {
        std::vector<std::string> list;
        // Cuts the common prefix by its length, so RadioNPMenuIdentifierBuySong becomes BuySong;
        // the options are taken to begin with it.
        for (std::string option : view.trackOptions()) list.push_back(option.substr(std::string("RadioNPMenuIdentifier").size()));
        return list;
    }
    void choose(H& view, const char* option) {
        // Options change with the entry, so the row is looked up at each call. A missing option
        // fails the test but returns from this helper alone, and the caller goes on.
        auto found = std::find(view.trackOptions().begin(), view.trackOptions().end(), option);
        ASSERT_NE(found, view.trackOptions().end()) << option;
        auto path = pf::IndexPath::make(0, int32_t(found - view.trackOptions().begin()));
        view.listDidSelectItemAtIndexPath(*view.optionsList(), path.get());
    }
    pf::Ref<GXMenuItem> row(H& view, const char* option) {
        auto found = std::find(view.trackOptions().begin(), view.trackOptions().end(), option);
        // An option that is not offered gives null. The row is asked for again at each call, so it
        // shows the state of the entry at that moment.
        if (found == view.trackOptions().end()) return nullptr;
        auto made = view.listMenuItemForRowAtIndexPath(*view.optionsList(),
                                                       *pf::IndexPath::make(0, int32_t(found - view.trackOptions().begin())));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }

    // The entries are shared with the view: a test that changes history[3] changes the entry the
    // view shows.
    std::vector<pf::Ref<KRXDataItem>> history;
};

TEST_F(KRXRadioNPHistoryViewTest, OptionsFollowTheSelectedEntryAndTheStation) {
    ASSERT_NO_FATAL_FAILURE(start());
    playing()->setObjectForKey(true, kKRXDataPropertyLikesEnabled);
    auto view = shown({everything(), named("now")});
    view->setSelectedIndex(0);
    EXPECT_EQ(shortNames(*view), (std::vector<std::string>{"BuySong", "AdditionalAlbumOffer", "ViewAlbum", "Preview",
                                                           "AddToWishList", "LikeSong", "BanSong", "CreateStationArtist",
                                                           "CreateStation"}));
    EXPECT_EQ(row(*view, H::kBuySong)->attributedText()->string(), "Buy Song $1.29");
    EXPECT_EQ(row(*view, H::kAdditionalAlbumOffer)->attributedText()->string(), "Complete My Album");
    // The arrows tell where there is more: a newer entry to the right of index 0, none to the
    // left.
    EXPECT_TRUE(view->trackInfoView()->rightArrowState());
    EXPECT_FALSE(view->trackInfoView()->leftArrowState());

    // The current track: no preview; adding the station only on a preview that is not preview-only.
    view->setSelectedIndex(1);
    EXPECT_EQ(shortNames(*view), (std::vector<std::string>{"LikeSong", "BanSong"}));
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreview);
    // Selecting the same index again makes the view work out its options anew from the changed
    // station.
    view->setSelectedIndex(1);
    EXPECT_EQ(shortNames(*view), (std::vector<std::string>{"AddStation", "LikeSong", "BanSong"}));
    EXPECT_EQ(row(*view, H::kAddStation)->attributedText()->string(), "Add Station 17 to My Stations");
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreviewOnly);
    view->setSelectedIndex(1);
    EXPECT_EQ(shortNames(*view), (std::vector<std::string>{"LikeSong", "BanSong"}));

    // A redownload plays the song; an album without an offer is viewed last; a bare entry has
    // nothing to offer.
    playing()->setObjectForKey(false, kKRXDataPropertyLikesEnabled);
    auto owned = named("owned", V::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeRedownload},
                                               {kKRXDataPropertyCollectionURL, "https://store.test/album/8"}}));
    view = shown({owned, named("bare"), named("now")});
    view->setSelectedIndex(0);
    EXPECT_EQ(shortNames(*view), (std::vector<std::string>{"PlaySong", "ViewAlbum"}));
    view->setSelectedIndex(1);
    EXPECT_TRUE(view->trackOptions().empty());
}

TEST_F(KRXRadioNPHistoryViewTest, LikeBanAndTheWishListTakeEffectAtOnce) {
    ASSERT_NO_FATAL_FAILURE(start());
    playing()->setObjectForKey(true, kKRXDataPropertyLikesEnabled);
    auto older = everything();
    older->setObjectForKey(1, kKRXDataPropertyLiked);
    auto now = named("now", V::dictionary({{kKRXDataPropertyLiked, 1}}));
    auto view = shown({older, now});
    view->setSelectedIndex(0);
    // Accessory 23 is on the like row while the liked value is 1; the ban row has 22 once the
    // value is -1.
    EXPECT_TRUE(row(*view, H::kLikeSong)->accessories().count(23));
    choose(*view, H::kLikeSong);
    EXPECT_EQ(older->valueForProperty(kKRXDataPropertyLiked).intValue(), 0) << "liking a liked song clears it";
    EXPECT_FALSE(row(*view, H::kLikeSong)->accessories().count(23));
    EXPECT_EQ(np->nextItems, 0) << "only banning the current track skips";

    view->setSelectedIndex(1);
    // The value goes from 1 straight to -1, and since this entry is the one playing, the player is
    // asked for the next item once.
    choose(*view, H::kBanSong);
    EXPECT_EQ(now->valueForProperty(kKRXDataPropertyLiked).intValue(), -1);
    EXPECT_EQ(np->nextItems, 1);
    EXPECT_TRUE(row(*view, H::kBanSong)->accessories().count(22));

    // The wish list changes on screen before the service answers.
    view->setSelectedIndex(0);
    choose(*view, H::kAddToWishList);
    EXPECT_TRUE(older->valueForProperty(kKRXDataPropertyInWishList).boolValue());
    EXPECT_NE(std::find(view->trackOptions().begin(), view->trackOptions().end(), H::kRemoveFromWishList),
              view->trackOptions().end());
    // The service takes a song it knows; one without an identifier it refuses, and the entry goes
    // back to what it was.
    ASSERT_TRUE(spinUntil([&] { return !older->valueForProperty(kKRXDataPropertyInWishList).boolValue(); }));
    EXPECT_NE(std::find(view->trackOptions().begin(), view->trackOptions().end(), H::kAddToWishList),
              view->trackOptions().end());
    older->setObjectForKey(1001, kKRXDataPropertyID);
    choose(*view, H::kAddToWishList);
    // Success leaves the value as it is, so there is no change to wait for; the spin gives a
    // refusal time to show up.
    radiotest::spinMainLoop([] { return false; }, 300);
    EXPECT_TRUE(older->valueForProperty(kKRXDataPropertyInWishList).boolValue());
}

TEST_F(KRXRadioNPHistoryViewTest, APreviewPressedTwiceStops) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown({everything(), named("now")});
    view->setSelectedIndex(0);
    choose(*view, H::kPreview);
    ASSERT_TRUE(view->headlessPlayer());
    // The preview is to resume the station afterwards only if the player's state is above 1.
    EXPECT_TRUE(view->headlessPlayer()->resumeActivePlayerPlayback() == (np->state > 1));
    EXPECT_TRUE(row(*view, H::kPreview)->accessories().count(7)) << "the row shows the preview's progress";
    pf::Weak<KRXRadioPlayer> first(view->headlessPlayer());
    choose(*view, H::kPreview);
    ASSERT_TRUE(spinUntil([&] { return !view->headlessPlayer(); }));
    EXPECT_FALSE(row(*view, H::kPreview)->accessories().count(7));
}

TEST_F(KRXRadioNPHistoryViewTest, LeftOnTheOldestEntryPlaysTheLimitSound) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown({named("only")});
    // A single entry is the oldest and the newest at once, so Left has nowhere to go and the index
    // stays 0.
    view->simulateEvent(*GXEvent::eventWithActionValue(kGXRemoteLeftButton, 1));
    EXPECT_EQ(view->selectedIndex(), 0u);
    // The station's playback screen, presented behind, keeps the interface sounds quiet.
    GXSoundHandler::setSoundSuppressed(false);
    ui().clearRecords();
    // Left is reported as handled even though nothing moves.
    EXPECT_TRUE(view->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteLeftButton, 1)));
    ui().runUntilIdle();
    auto sounds = ui().soundsPlayed();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 17), sounds.end()) << ::testing::PrintToString(sounds);
    EXPECT_FALSE(view->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 1))) << "left to the parent";
}

TEST_F(KRXRadioNPHistoryViewTest, TheStripSitsWhereTheDesignPutsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown({named("a"), named("b"), named("c"), named("d"), named("e")});
    view->setSelectedIndex(2);
    view->carousel()->setSelectedIndex(2);
    ui().settle();
    EXPECT_DOUBLE_EQ(view->posterWidth(), 354);
    EXPECT_DOUBLE_EQ(view->posterHeight(), 478);
    EXPECT_DOUBLE_EQ(view->selectedPosterWidth(), 425);
    EXPECT_DOUBLE_EQ(view->selectedPosterHeight(), 574);
    // The centre poster stands at 960, half of 1920. Its neighbours are 434 away and the outer
    // ones 399 further: 960 + 434 = 1394 and 1394 + 399 = 1793, mirrored on the left as 526 and
    // 127. The first step is longer because the selected poster is 425 wide and not 354.
    std::vector<pf::Point> expected{{127, -25}, {526, -25}, {960, -25}, {1394, -25}, {1793, -25}};
    EXPECT_EQ(view->positions(), expected);
    EXPECT_EQ(view->rangeOfFocusablePositions(), (KRXCarouselViewRange{2, 1}));
    EXPECT_EQ(view->carousel()->frame(), pf::Rect(0, 541, 1920, 353));
    // 558 + 804 / 2 = 960 puts the list in the middle of the screen.
    EXPECT_EQ(view->listScroller()->frame(), pf::Rect(558, 74, 804, 218));

    // A selection move animates for 0.35 s.
    ASSERT_TRUE(view->carousel()->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteRightButton, 1)));
    // The context is read while the move is still under way; settle() would finish it first.
    ui().runUntilIdle();
    ASSERT_TRUE(view->carousel()->_uiOpContext());
    EXPECT_DOUBLE_EQ(view->carousel()->_uiOpContext()->itemsConfig().animationDuration, 0.35);
    ui().settle();
    EXPECT_EQ(view->selectedIndex(), 3u);
}

TEST_F(KRXRadioNPHistoryViewTest, BrowsingBackStaysWhileNewTracksArrive) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown({named("a"), named("b"), named("c")});
    view->setSelectedIndex(0);
    history.push_back(named("d"));
    // Index 0 keeps naming the same entry because new tracks join at the end.
    view->setHistory(history, KRXRadioNPHistoryEventTrackAdded);
    EXPECT_EQ(view->selectedIndex(), 0u);
    EXPECT_EQ(view->trackInfoView()->radioTrack(), history[0].get());

    // Banning the track that just ended makes the strip follow the skip half a second later.
    view->setSelectedIndex(3);
    // The ban is written by hand, with both its wall date and its uptime, as if it had just been
    // made.
    history[3]->setObjectForKey(-1, kKRXDataPropertyLiked);
    history[3]->setObjectForKey(pf::Clock::currentDate(), kKRXDataPropertyStationItemBanDate);
    history[3]->setObjectForKey(pf::Clock::currentUptime(), KRXRadioUtilites::kBanUptimeKey);
    history.push_back(named("e"));
    view->setHistory(history, KRXRadioNPHistoryEventTrackAdded);
    // The arrival itself does not move the selection; the half-second wait does, and 0.6 seconds
    // outlast it.
    EXPECT_EQ(view->selectedIndex(), 3u);
    ui().advance(0.6);
    EXPECT_EQ(view->selectedIndex(), 4u);
}

// A step of the wall date (the box setting its clock) neither ends the window a ban's skip is
// followed in nor holds it open.
TEST_F(KRXRadioNPHistoryViewTest, TheBanWindowIsCountedOnTheMonotonicClock) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* name;
        double wallStep, seen;
        uint32_t selectedAfter;
    };
    // By the wall date the ban would be 3600 seconds old in the first case and -3600 + 2 = -3598
    // in the second. By uptime it is 0 and 2 seconds old, so the first follows the skip to index
    // 4, and the second is past the window and stays at 3.
    for (const auto& c : {Case{"the date set forward an hour at once", 3600, 0, 4},
                          Case{"the date set back an hour, the next track 2 s on", -3600, 2, 3}}) {
        SCOPED_TRACE(c.name);
        auto view = shown({named("a"), named("b"), named("c"), named("d")});
        view->setSelectedIndex(3);
        {
            // The harness's own clock comes back however the case ends.
            struct HarnessClockBack {
                std::shared_ptr<pf::Clock> clock = pf::Clock::current();
                ~HarnessClockBack() { pf::Clock::setCurrent(clock); }
            } back;
            std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
            // The ban goes through the utility, so its time stamps come from the clock in place
            // now. The wall step has to come after it, or the ban would be stamped with the new
            // date already.
            ASSERT_TRUE(KRXRadioUtilites::submitLikeQueryForTrackLikedState(history[3], -1));
            clock->jumpWallDate(c.wallStep);
            clock->advance(c.seen);
            history.push_back(named("e"));
            view->setHistory(history, KRXRadioNPHistoryEventTrackAdded);
            clock->advance(0.6);
            ui().runUntilIdle();
            EXPECT_EQ(view->selectedIndex(), c.selectedAfter);
        }
        // The view goes once the harness clock is back, so settling runs on that clock and the
        // next case does not share the board with this view.
        view->removeFromSuperview();
        ui().settle();
    }
}

}  // namespace
