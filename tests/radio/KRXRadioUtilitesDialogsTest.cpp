#include "radio/service/KRXRadioUtilites.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXServicesErrorDomain.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioUtilitesDialogs : public radiotest::RadioUtilitesTest {};

// The delay is pinned from both sides: nothing is up after 0.89 seconds, and the dialog is there
// after 0.91.
TEST_F(KRXRadioUtilitesDialogs, FailureDialogsGoUpAfterTheirDelayUnderTheirIdentifier) {
    // The unavailable error has an identifier of its own, while the add error and an error of a
    // foreign domain share the generic one. The identifier matters because teardown and the checks
    // find a dialog by it.
    struct {
        const char* name;
        pf::Ref<pf::Error> error;
        const char* identifier;
    } cases[] = {
        {"unavailable", KRXRadioUtilites::serviceUnavailableError(), KRXRadioUtilites::kServiceUnavailableDialogIdentifier},
        {"add", KRXRadioUtilites::addStationError(), KRXRadioUtilites::kGenericDialogIdentifier},
        {"other domain 600", pf::Error::errorWithDomainCodeUserInfo("Other", 600), KRXRadioUtilites::kGenericDialogIdentifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KRXRadioUtilites::displayFailureDialogForError(c.error);
        ui().advance(0.89);
        EXPECT_FALSE(dialogUp(c.identifier));
        ui().advance(0.02);
        ui().settle();
        ASSERT_TRUE(dialogUp(c.identifier));
        // The content is read while the dialog is up, before the press below takes it down.
        auto* content = popupContent();
        ASSERT_NE(content, nullptr) << ui().dump();
        EXPECT_EQ(content->title(), c.error->localizedDescription());
        EXPECT_EQ(content->buttonTitles(), std::vector<std::string>{"OK"});
        // The dialog has to go before the next case: two rows share the generic identifier, and a
        // leftover would break the check that nothing is up at 0.89 seconds.
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        EXPECT_FALSE(dialogUp(c.identifier));
    }
    // A null error is accepted and shows nothing. The full second outlasts the dialog delay, so a
    // late dialog would be caught too.
    KRXRadioUtilites::displayFailureDialogForError(nullptr);
    ui().advance(1);
    EXPECT_FALSE(anyRadioDialogUp());
}

// The generic dialog stays up through two teardowns, one with no service dialog present and one
// with both dialogs up.
TEST_F(KRXRadioUtilitesDialogs, TeardownTakesOnlyTheServiceUnavailableDialog) {
    KRXRadioUtilites::displayFailureDialogForError(KRXRadioUtilites::addStationError());
    ui().advance(1);
    // No unavailable dialog exists yet, so this call must find nothing to take and leave the
    // generic dialog alone.
    KRXRadioUtilites::teardownServiceUnavailableDialog();
    ui().settle();
    EXPECT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
    KRXRadioUtilites::displayFailureDialogForError(KRXRadioUtilites::serviceUnavailableError());
    ui().advance(1);
    ASSERT_TRUE(dialogUp(KRXRadioUtilites::kServiceUnavailableDialogIdentifier));
    KRXRadioUtilites::teardownServiceUnavailableDialog();
    ui().settle();
    EXPECT_FALSE(dialogUp(KRXRadioUtilites::kServiceUnavailableDialogIdentifier));
    EXPECT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
}

// Both ways of leaving the dialog, Menu and Select, must withdraw the opt-in. Each pass connects
// and plays afresh, because the pass before it ended opted out and disconnected.
TEST_F(KRXRadioUtilitesDialogs, TheFreeloaderDialogStopsThePlayingStationAndOptsOutOnce) {
    for (int32_t action : {kGXRemoteMenuButton, kGXRemotePlayPauseSelectButton}) {
        SCOPED_TRACE(action);
        ASSERT_NO_FATAL_FAILURE(rig->connect());
        ASSERT_NO_FATAL_FAILURE(playStation17());
        player->state = kGXMediaPlayerStatePlaying;  // the double plays whatever it is given
        // Starting the station may already have recorded states; clearing them leaves only what
        // the error causes.
        player->statesSet.clear();
        // The stop can only be judged if the double is the active player and the shared client is
        // the rig's, so both are settled before the error is shown.
        ASSERT_EQ(manager->activePlayer(), pf::Ref<GXMediaPlayer>(player));
        ASSERT_EQ(KRXRadioDataClient::radioDataClient(), rig->client);
        KRXRadioUtilites::displayFailureDialogForError(KRXRadioUtilites::freeloaderError());
        EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped}) << "at once, before the dialog";
        ui().advance(1);
        ASSERT_TRUE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
        // Showing the dialog does not touch the opt-in yet; only the answer below withdraws it and
        // ends the connection.
        EXPECT_TRUE(QVAccountStore::defaultStore()->activeAccount()->hasOptedInToLumoraRadio());
        ui().press(action);
        ui().settle();
        EXPECT_FALSE(dialogUp(KRXRadioUtilites::kGenericDialogIdentifier));
        EXPECT_FALSE(QVAccountStore::defaultStore()->activeAccount()->hasOptedInToLumoraRadio());
        EXPECT_NE(rig->client->status(), kKRXDataClientStatusConnected);
        rig->client->_shutDownPlayback();
    }
}

// The state is read right after the call, without running the loop, so the stop has to happen
// inside the call itself. The delete request is only waited for afterwards.
TEST_F(KRXRadioUtilitesDialogs, DeletingThePlayingStationStopsItBeforeTheDeleteGoes) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_NO_FATAL_FAILURE(playStation17());
    player->state = kGXMediaPlayerStatePlaying;
    player->statesSet.clear();
    size_t deletes = radiotest::requestsOf("RadioDeleteStationRequest").size();
    KRXRadioUtilites::deletePersonalStationRequiringConfirmation(rig->client->currentPlayingStation(), false);
    EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
    ASSERT_TRUE(spinUntil([&] { return radiotest::requestsOf("RadioDeleteStationRequest").size() == deletes + 1; }));
}

// The first button holds the focus, so Select alone means Cancel and Down then Select means
// Confirm. Leaving with Menu also counts as a no.
TEST_F(KRXRadioUtilitesDialogs, ConfirmationsAnswerYesOnlyForTheSecondButton) {
    struct {
        const char* name;
        std::vector<int32_t> presses;
        bool expected;
    } cases[] = {
        {"confirm", {kGXRemoteDownButton, kGXRemotePlayPauseSelectButton}, true},
        {"cancel", {kGXRemotePlayPauseSelectButton}, false},
        {"menu", {kGXRemoteMenuButton}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are collected in a list so that a handler called twice, or not at all, fails the
        // comparison as surely as a wrong answer.
        std::vector<bool> answers;
        KRXRadioUtilites::presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
            "confirm", "Title", std::string("Message"), "Cancel", "Confirm", [&](bool confirmed) { answers.push_back(confirmed); });
        ui().settle();
        ASSERT_TRUE(dialogUp("confirm"));
        auto* content = popupContent();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->title(), "Title");
        EXPECT_EQ(content->buttonTitles(), (std::vector<std::string>{"Cancel", "Confirm"}));
        for (int32_t press : c.presses) ui().press(press);
        ui().settle();
        EXPECT_FALSE(dialogUp("confirm"));
        EXPECT_EQ(answers, std::vector<bool>{c.expected});
    }
}

// The default button is placed first, and each button answers with its own action wherever it
// stands.
TEST_F(KRXRadioUtilitesDialogs, DictionaryDialogsMapTheirButtonsToTheirActions) {
    V ok = V::dictionary({{"kind", "ok"}});
    V other = V::dictionary({{"kind", "other"}});
    // A null argument leaves the defaultButton key out altogether, which is a case of its own in
    // the table.
    auto dictionary = [&](V defaultButton) {
        V d = V::dictionary({{"message", "Title"}, {"explanation", "Why"}, {"okButtonString", "OK"}, {"otherButtonString", "Later"},
                             {"okButtonAction", ok}, {"otherButtonAction", other}});
        if (!defaultButton.isNull()) d.setObjectForKey(defaultButton, "defaultButton");
        return d;
    };
    // Take "other, second": the default "other" gives the order Later, OK, so Down then Select
    // lands on OK and answers with the ok action. Without a default the order stays OK, Later, but
    // Select answers null, just as Menu does.
    struct {
        const char* name;
        V defaultButton;
        std::vector<int32_t> presses;
        std::vector<std::string> titles;
        V expected;
    } cases[] = {
        {"ok, first", V("ok"), {kGXRemotePlayPauseSelectButton}, {"OK", "Later"}, ok},
        {"ok, second", V("ok"), {kGXRemoteDownButton, kGXRemotePlayPauseSelectButton}, {"OK", "Later"}, other},
        {"other, first", V("other"), {kGXRemotePlayPauseSelectButton}, {"Later", "OK"}, other},
        {"other, second", V("other"), {kGXRemoteDownButton, kGXRemotePlayPauseSelectButton}, {"Later", "OK"}, ok},
        {"no default", V(), {kGXRemotePlayPauseSelectButton}, {"OK", "Later"}, V()},
        {"menu", V("ok"), {kGXRemoteMenuButton}, {"OK", "Later"}, V()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V> answers;
        KRXRadioUtilites::displayDialogWithDictionaryCompletionHandler(dictionary(c.defaultButton),
                                                                       [&](const V& action) { answers.push_back(action); });
        ui().settle();
        ASSERT_TRUE(dialogUp(KRXRadioUtilites::kDictionaryDialogIdentifier));
        auto* content = popupContent();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->buttonTitles(), c.titles);
        EXPECT_EQ(content->title(), "Title");
        for (int32_t press : c.presses) ui().press(press);
        ui().settle();
        EXPECT_FALSE(dialogUp(KRXRadioUtilites::kDictionaryDialogIdentifier));
        EXPECT_EQ(answers, std::vector<V>{c.expected});
    }

    // Not two buttons with dictionary actions: answered at once, nothing shown.
    V oneButton = dictionary(V("ok"));
    // Only the label is removed; the action stays, so it is the missing title that makes this
    // dictionary unfit.
    oneButton.removeObjectForKey("otherButtonString");
    V notAnAction = dictionary(V("ok"));
    notAnAction.setObjectForKey("go", "otherButtonAction");
    for (const V& d : {oneButton, notAnAction}) {
        int answered = 0;
        // Starting from a value that is not null shows that the handler really was handed null.
        V action = V("unset");
        KRXRadioUtilites::displayDialogWithDictionaryCompletionHandler(d, [&](const V& a) {
            ++answered;
            action = a;
        });
        EXPECT_EQ(answered, 1);
        EXPECT_TRUE(action.isNull());
        EXPECT_FALSE(dialogUp(KRXRadioUtilites::kDictionaryDialogIdentifier));
    }
}

// The service's dialog during a tracks request: its action can ask for the tracks again.
TEST_F(KRXRadioUtilitesDialogs, AServiceDialogCanAskForTheTracksAgain) {
    // The additionalData of the action must come back as additionalRequestParameters of the
    // repeated request.
    V again = V::dictionary({{"kind", "getTracks"}, {"additionalData", V::dictionary({{"a", "1"}})}});
    // With "ok" as default, "Again" comes first: Select alone repeats the request, and Down then
    // Select refuses.
    V dialog = V::dictionary({{"message", "m"}, {"okButtonString", "Again"}, {"otherButtonString", "No"}, {"defaultButton", "ok"},
                              {"okButtonAction", again}, {"otherButtonAction", V::dictionary({{"kind", "cancel"}})}});
    for (bool askAgain : {true, false}) {
        SCOPED_TRACE(askAgain ? "again" : "refused");
        size_t before = radiotest::requestsOf("RadioGetTracksRequest").size();
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", V::dictionary({{"dialog", dialog}}));
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStation, 0, V(station(17))));
        query->setObjectForKey(true, "RadioNextItem");
        bool done = false;
        rig->client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(), [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return dialogUp(KRXRadioUtilites::kDictionaryDialogIdentifier); }));
        if (!askAgain) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
        ASSERT_TRUE(spinUntil([&] { return done; }));
        auto requests = radiotest::requestsOf("RadioGetTracksRequest");
        if (askAgain) {
            // Two more than before: the request answered by the dialog and its repeat. A refusal
            // leaves just the first and fails the query.
            ASSERT_EQ(requests.size(), before + 2);
            EXPECT_EQ(requests.back()["additionalRequestParameters"], V::dictionary({{"a", "1"}}));
            EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
        } else {
            EXPECT_EQ(requests.size(), before + 1);
            EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
        }
    }
}

}  // namespace
