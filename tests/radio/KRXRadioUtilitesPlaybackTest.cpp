#include "radio/service/KRXRadioUtilites.h"
#include "media/playback-ui/GXMediaPlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioConnectionController.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/radio/RadioMonitorTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuSavedState.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioUtilitesPlayback : public radiotest::RadioUtilitesTest {
protected:
    // Counts the requests of one class logged so far. The number only grows within a test, so
    // callers compare it with an earlier one.
    size_t requests(const char* requestClass) const { return radiotest::requestsOf(requestClass).size(); }
    // An empty stack answers false. The cast also accepts classes derived from T.
    template <typename T> bool topIs() {
        GXController* top = ui().stack().peekController();
        return top && dynamic_cast<T*>(top);
    }
    // Switches on parental control with a PIN and sets the mode for explicit songs. As the first
    // test shows, mode 1 refuses explicit stations, mode 2 asks for the passcode and mode 0 leaves
    // the decision to the radio's own setting. A failed ASSERT returns only from this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void restrictExplicit(int32_t mode) {
        auto parental = GXParentalControlManager::sharedInstance();
        ASSERT_TRUE(parental->setPin(std::string("1234")));
        parental->setAccessControlEnabled(true);
        ASSERT_TRUE(parental->accessControlEnabled());
        parental->setExplicitAccessModeForMediaType(mode, *GXMediaType::song());
    }
    // A station that starts means a tracks request (the station's first tracks).
    bool startsPlaying(size_t tracksBefore) {
        // Both halves are needed: the request is logged while the items query still runs, and
        // without a new request the query may be absent simply because nothing started. Take
        // tracksBefore ahead of the action that starts the station.
        return spinUntil([&] { return requests("RadioGetTracksRequest") > tracksBefore && !rig->client->playbackItemsQuery(); });
    }
    V linkRules() {
        return V::dictionary({{"p2-url-resolution", V::array({V::dictionary({{"scheme-mapping", V::dictionary({{"https", "lmsradio"}})},
                                                                              {"host-patterns", V::array({"^radio\\.test$"})},
                                                                              {"path-patterns", V::array({"/station/"})}})})}});
    }
};

// The parental mode is consulted before the radio's setting, so the parts go through modes 1, 2
// and 0 with the same explicit station and end with one that is not explicit.
TEST_F(KRXRadioUtilitesPlayback, ExplicitStationsFollowTheRestrictionsThenTheSetting) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto explicitStation = station(17, V::dictionary({{"isExplicit", true}}));

    // Restricted, mode 1: refused without a word.
    ASSERT_NO_FATAL_FAILURE(restrictExplicit(1));
    // This count serves until the confirmed start below; the refused and the cancelled attempt
    // must both leave it unchanged.
    size_t tracks = requests("RadioGetTracksRequest");
    KRXRadioUtilites::playbackStationInitialTracks(explicitStation, std::nullopt);
    ui().settle();
    EXPECT_FALSE(dialogUp(KRXRadioUtilites::kExplicitRestrictedDialogIdentifier));
    EXPECT_FALSE(topIs<GXParentalControlsPasscodeController>());
    EXPECT_EQ(requests("RadioGetTracksRequest"), tracks);

    // Restricted, mode 2: the passcode is asked even with the setting on; cancelling plays nothing.
    KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(true);
    ASSERT_NO_FATAL_FAILURE(restrictExplicit(2));
    KRXRadioUtilites::playbackStationInitialTracks(explicitStation, std::nullopt);
    ui().settle();
    ASSERT_TRUE(topIs<GXParentalControlsPasscodeController>()) << ui().dump();
    EXPECT_FALSE(dialogUp(KRXRadioUtilites::kExplicitRestrictedDialogIdentifier));
    // The passcode screen tells that it was left without a passcode.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPasscodeEntryCanceledNotification,
                                                                        ui().stack().peekController());
    // The notification only reports the cancelling; the screen itself is popped here, and then
    // neither a wait prompt nor a tracks request may remain.
    ui().stack().popController();
    ui().settle();
    EXPECT_FALSE(topIs<GXParentalControlsPasscodeController>());
    EXPECT_EQ(requests("RadioGetTracksRequest"), tracks);
    EXPECT_EQ(waitPromptsOnStack(), 0u);

    // Mode 0 with the setting off: the in-app question; confirming stores the setting and plays.
    ASSERT_NO_FATAL_FAILURE(restrictExplicit(0));
    // The mode 2 part switched the setting on, and with it on there would be no question to test.
    KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(false);
    KRXRadioUtilites::playbackStationInitialTracks(explicitStation, std::nullopt);
    ui().settle();
    ASSERT_TRUE(dialogUp(KRXRadioUtilites::kExplicitRestrictedDialogIdentifier));
    auto* content = popupContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->buttonTitles(),
              (std::vector<std::string>{"RadioExplicitRestrictionAppCancel", "RadioExplicitRestrictionAppConfirm"}));
    // Cancel is the first button and has the focus, so Down is needed to reach the confirming one.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemotePlayPauseSelectButton);
    ASSERT_TRUE(startsPlaying(tracks));
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed());
    ui().settle();
    EXPECT_EQ(waitPromptsOnStack(), 0u) << "the wait prompt goes once the station plays";

    // A clean station asks nobody.
    rig->client->_shutDownPlayback();
    // The confirmation above stored the setting as allowed. Switching it off again shows that the
    // clean station plays without it.
    KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(false);
    tracks = requests("RadioGetTracksRequest");
    KRXRadioUtilites::playbackStationInitialTracks(station(18), std::nullopt);
    ASSERT_TRUE(startsPlaying(tracks));
    EXPECT_FALSE(anyRadioDialogUp());
}

// Choosing the station that already plays must bring its screen back without a new tracks request.
TEST_F(KRXRadioUtilitesPlayback, ThePlayingStationIsPresentedNotRestarted) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_NO_FATAL_FAILURE(playStation17());
    size_t tracks = requests("RadioGetTracksRequest");
    // Back from the playback screen (the station plays on), the same station chosen again.
    if (topIs<GXMediaPlayerController>()) {
        // With the playback screen still on top, the last check would pass without anything having
        // been presented.
        ui().stack().popController();
        ui().settle();
    }
    // Drops the sounds recorded so far, so that the one found below belongs to this choice.
    ui().clearRecords();
    KRXRadioUtilites::playbackStationInitialTracks(station(17), std::nullopt);
    ui().settle();
    EXPECT_EQ(requests("RadioGetTracksRequest"), tracks);
    EXPECT_EQ(waitPromptsOnStack(), 0u);
    auto sounds = ui().soundsPlayed();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 1), sounds.end()) << "the Selection sound";
    EXPECT_TRUE(topIs<GXMediaPlayerController>()) << "presented again";
}

TEST_F(KRXRadioUtilitesPlayback, AFailedStartShowsItsDialogAndLeavesNoWaitPrompt) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    // The service no longer has the station: no retry.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", V::dictionary({{"status", 3}, {"errorCode", 130}}));
    KRXRadioUtilites::playbackStationInitialTracks(station(18), std::nullopt);
    ui().settle();
    // Goes on until both the items query and the wait prompt are gone, for at most 20 rounds, so a
    // start that never settles fails the checks below instead of hanging.
    for (int i = 0; i < 20 && (rig->client->playbackItemsQuery() || waitPromptsOnStack() != 0); ++i) {
        // Round i waits for request number i + 1 or for the end of the query; round 0 thus waits
        // for the first request. The second advanced afterwards gives delayed work its turn.
        ASSERT_TRUE(spinUntil([&] { return requests("RadioGetTracksRequest") > size_t(i) || !rig->client->playbackItemsQuery(); }));
        ui().advance(1);
        ui().settle();
    }
    EXPECT_FALSE(rig->client->playbackItemsQuery());
    EXPECT_EQ(waitPromptsOnStack(), 0u);
    // The failure dialog goes up only after its own delay, which this second covers.
    ui().advance(1);
    EXPECT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
}

TEST_F(KRXRadioUtilitesPlayback, CreatingAStation) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    std::vector<std::pair<bool, pf::Ref<pf::Error>>> answers;
    // Answers pile up over the three calls of this test, so the size tells which call has
    // answered: 1 for the null item, 2 for the song, 3 for the failed add.
    auto record = [&](bool success, const pf::Ref<pf::Error>& error) { answers.emplace_back(success, error); };

    // A null item is answered before the call returns, with an error and without any request to
    // the service.
    KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(nullptr, false, true, record);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    ASSERT_TRUE(answers[0].second);
    EXPECT_EQ(answers[0].second->domain(), pf::PFOSStatusErrorDomain);
    EXPECT_EQ(answers[0].second->code(), -50);
    EXPECT_EQ(requests("RadioAddStationRequest"), 0u);

    // A song of the music library: that player stops at once, the station starts half a second on.
    ui().captureLog({kKRXRadioLogComponent});
    // The song belongs to a client other than the radio's, which makes it an item of the music
    // library.
    auto music = pf::make<KRXDataClient>("Music", 8);
    auto song = pf::make<KRXDataItem>(music);
    song->setValueWithoutTransactionForProperty("Song", kKRXDataPropertyName);
    song->setValueWithoutTransactionForProperty("Artist", kKRXDataPropertyArtistName);
    // Leaves only the states set by this creation, so the single stop expected below cannot come
    // from earlier.
    player->statesSet.clear();
    KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(song, true, true, record);
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
    EXPECT_TRUE(answers[1].first);
    auto add = radiotest::lastRequestOf("RadioAddStationRequest");
    // The artist-based argument, true here, travels to the service as useArtist.
    EXPECT_TRUE(add["useArtist"].boolValue()) << add.description();
    ui().runUntilIdle();
    EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
    // Counts the captured log lines that begin with this text; rfind with position 0 is a prefix
    // test. It works only because the capture was switched on before the station was created.
    auto starts = [&] {
        size_t count = 0;
        for (const auto& line : ui().logLines())
            if (line.message.rfind("Starting playback of station", 0) == 0) ++count;
        return count;
    };
    // The half second is bracketed: no start at 0.49 seconds, exactly one at 0.51.
    ui().advance(0.49);
    ui().runUntilIdle();
    EXPECT_EQ(starts(), 0u) << "not before half a second";
    ui().advance(0.02);
    ui().runUntilIdle();
    EXPECT_EQ(starts(), 1u);
    // The first station's tracks query has to end before the next creation, so that the two do not
    // mix.
    ASSERT_TRUE(spinUntil([&] { return !rig->client->playbackItemsQuery(); }));
    ui().settle();
    EXPECT_EQ(waitPromptsOnStack(), 0u);

    // A failed add shows its dialog when asked to and answers with the query's error.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioAddStationRequest", V::dictionary({{"status", 3}, {"errorCode", 9}}));
    // The display argument is true here, so the failure both raises the dialog and reaches the
    // handler with its error.
    KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(song, false, true, record);
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }));
    EXPECT_FALSE(answers[2].first);
    EXPECT_TRUE(answers[2].second);
    ui().advance(1);
    EXPECT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
}

// Three links in turn: an empty one shows the add-station error, the stations link opens the list,
// and a station link adds and plays.
TEST_F(KRXRadioUtilitesPlayback, RadioLinksOpenTheListOrAddAStation) {
    ASSERT_NO_FATAL_FAILURE(rig->loadBag(linkRules()));
    ASSERT_NO_FATAL_FAILURE(rig->connect());

    KRXRadioUtilites::handleOpenRadioURL(pf::URL(), KRXRadioUtilites::URLOrigin::Shell);
    ui().advance(1);
    ASSERT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
    auto* content = popupContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), KRXRadioUtilites::addStationError()->localizedDescription());
    // Taken down by identifier, so the dialog is out of the way before the next link changes the
    // screens.
    GXDialog::dismissDialogWithIdentifier(KRXRadioUtilites::kGenericDialogIdentifier);

    KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("lmsradio://stations"), KRXRadioUtilites::URLOrigin::StorePage);
    ui().settle();
    // The list is chosen through the saved selection of the radio's navigation, which the
    // connection screen left alone on the stack goes with.
    EXPECT_EQ(GXMenuSavedState::selectionInfoForOwnerKey("RadioNavigationIdentifier")["GXMenuSavedStateSelection"], V("RadioStations"));
    auto stack = ui().stack().controllers();
    ASSERT_EQ(stack.size(), 1u) << "every screen replaced";
    EXPECT_TRUE(dynamic_cast<KRXRadioConnectionController*>(stack[0].get()));
    EXPECT_EQ(requests("RadioAddStationRequest"), 0u);
    // The saved selection is kept by owner key and not by a screen, so it is cleared by hand
    // before the next link.
    GXMenuSavedState::clearSavedSelectionForOwnerKey("RadioNavigationIdentifier");

    // From a store page, signed in and connected: added and played at once.
    size_t tracks = requests("RadioGetTracksRequest");
    KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("lmsradio://radio.test/station/9"), KRXRadioUtilites::URLOrigin::StorePage);
    // Waiting for exactly one works because the two links before sent no add request, as checked
    // above.
    ASSERT_TRUE(spinUntil([&] { return requests("RadioAddStationRequest") == 1; }));
    V added = radiotest::lastRequestOf("RadioAddStationRequest");
    EXPECT_NE(added.description().find("lmsradio://radio.test/station/9"), std::string::npos) << added.description();
    ASSERT_TRUE(startsPlaying(tracks));
    ui().settle();
    EXPECT_EQ(waitPromptsOnStack(), 0u);
}

// Links from channel content must pass the bag's rules, and even then the user is asked before
// anything is added.
TEST_F(KRXRadioUtilitesPlayback, ChannelContentLinksAreCheckedAndConfirmed) {
    ASSERT_NO_FATAL_FAILURE(rig->loadBag(linkRules()));
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    // The first link fails on its host. The second has a fitting host and path but comes with the
    // https scheme, and it is refused as well.
    KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("lmsradio://evil.test/x"), KRXRadioUtilites::URLOrigin::ChannelContent);
    KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("https://radio.test/station/9"), KRXRadioUtilites::URLOrigin::ChannelContent);
    // One second is longer than the failure dialog's delay, so this also rules out a late error
    // dialog.
    ui().advance(1);
    EXPECT_FALSE(anyRadioDialogUp()) << "refused, and nothing asked";

    // The cancelled pass comes first. It adds nothing, so the check for no requests before the
    // answer still holds in the confirmed pass.
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("lmsradio://radio.test/station/9"),
                                             KRXRadioUtilites::URLOrigin::ChannelContent);
        ui().settle();
        ASSERT_TRUE(dialogUp(KRXRadioUtilites::kAddStationConfirmationDialogIdentifier));
        EXPECT_EQ(requests("RadioAddStationRequest"), 0u) << "nothing before the answer";
        if (confirm) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        if (confirm) {
            ASSERT_TRUE(spinUntil([&] { return requests("RadioAddStationRequest") == 1; }));
        } else {
            // Gives a stray request the chance to go out before the count is taken.
            ui().runUntilIdle();
            EXPECT_EQ(requests("RadioAddStationRequest"), 0u);
        }
    }
}

// The link leads to the opt-in first, and when that fails the link is dropped and no station is
// added.
TEST_F(KRXRadioUtilitesPlayback, WithoutAnOptedInAccountTheGateComesFirst) {
    ASSERT_NO_FATAL_FAILURE(rig->loadBag());
    rig->signIn(false);
    // Scripted before the link is opened, because the gate sends its opt-in request without
    // further input.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioOptInRequest", V::dictionary({{"status", 3}, {"errorCode", 4}}));
    KRXRadioUtilites::handleOpenRadioURL(pf::URL::URLWithString("lmsradio://radio.test/station/9"), KRXRadioUtilites::URLOrigin::StorePage);
    ui().settle();
    // The request alone is not enough: the connection screen must have finished too, or the check
    // of the top screen would come too early.
    ASSERT_TRUE(spinUntil([&] { return requests("RadioOptInRequest") == 1 && !KRXRadioConnectionController::runningInstance(); }));
    ui().settle();
    EXPECT_FALSE(topIs<KRXRadioConnectionController>()) << "the gate left on its failure";
    ui().advance(1);
    ASSERT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
    auto* content = popupContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), "RadioLumoraRadioTitle");
    EXPECT_EQ(requests("RadioAddStationRequest"), 0u);
}

TEST_F(KRXRadioUtilitesPlayback, ADislikeStampsTheBanDateQuietlyAndSendsTheLike) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_NO_FATAL_FAILURE(playStation17());
    auto song = track(1702);
    // The filter keeps only notifications about this song, so updates of the playing station or of
    // other tracks do not count.
    radiotest::NotificationCounter posted({kKRXDataItemUpdatedNotification, kKRXDataItemPropertySetNotification},
                                          [&](pf::Notification* n) { return n->object() == song.get(); });
    // True means that the like was submitted. The ban date and the liked state are already on the
    // song when the call returns, before the service has answered.
    EXPECT_TRUE(KRXRadioUtilites::submitLikeQueryForTrackLikedState(song, -1));
    EXPECT_TRUE(song->valueForProperty(kKRXDataPropertyStationItemBanDate).isDate());
    std::optional<double> sinceBan = KRXRadioUtilites::secondsSinceBanOfTrack(*song);
    // The age of a ban is optional: a track without a ban date gives no value instead of zero.
    ASSERT_TRUE(sinceBan);
    EXPECT_GE(*sinceBan, 0);
    EXPECT_FALSE(KRXRadioUtilites::secondsSinceBanOfTrack(*track(1703))) << "never banned here";
    EXPECT_EQ(posted.count(kKRXDataItemUpdatedNotification), 0);
    EXPECT_EQ(song->valueForProperty(kKRXDataPropertyLiked), V(-1));
    ASSERT_TRUE(spinUntil([&] { return requests("RadioLikeRequest") == 1; }));
    auto like = radiotest::lastRequestOf("RadioLikeRequest");
    EXPECT_EQ(like["likeStatus"], V(-1));
    // The call names only the track; the request carries the playing station, 17, beside it.
    EXPECT_EQ(like["stationID"], V(17));
    EXPECT_EQ(like["itemID"], V(1702));

    // Asking for the state the song already has returns false and sends nothing, so the count
    // stays at 1 even after the loop has run dry.
    EXPECT_FALSE(KRXRadioUtilites::submitLikeQueryForTrackLikedState(song, -1)) << "the state it has";
    ui().runUntilIdle();
    EXPECT_EQ(requests("RadioLikeRequest"), 1u);
}

TEST_F(KRXRadioUtilitesPlayback, DeletingAsksWithTheListenersAndDeletesOnConfirmation) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    // A shared station with 1234 subscribers gets the title for several listeners.
    auto shared = station(18, V::dictionary({{"isShared", true}, {"subscriberCount", 1234}}));
    KRXRadioUtilites::deletePersonalStationRequiringConfirmation(shared, true);
    ui().settle();
    ASSERT_TRUE(dialogUp(KRXRadioUtilites::kDeletionConfirmationDialogIdentifier));
    auto* content = popupContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->title(), "RadioStationDeletionConfirmationDialogTitleMultipleListeners");
    // Down moves from the cancelling to the confirming button; the delete request goes out only
    // after that choice.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemotePlayPauseSelectButton);
    ASSERT_TRUE(spinUntil([&] { return requests("RadioDeleteStationRequest") == 1; }));

    ui().settle();
    // Without confirmation the request follows directly. The count of 2 includes the confirmed
    // deletion above.
    KRXRadioUtilites::deletePersonalStationRequiringConfirmation(station(19), false);
    ASSERT_TRUE(spinUntil([&] { return requests("RadioDeleteStationRequest") == 2; }));
    ui().settle();
    EXPECT_FALSE(anyRadioDialogUp()) << "no question without confirmation";
}

}  // namespace
