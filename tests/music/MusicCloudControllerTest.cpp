// The way into the cloud library over the process's cloud client stand-in, in the headless
// harness: what the screen turns into for each state of the client and the store account, its
// panels' geometry, and the album link of store pages.
#include "music/MusicCloudController.h"

#include "media/images/GXURLImageProxy.h"
#include "music/KRXMusicStoreVerdanzaProvider.h"
#include "music/MUSICNEWAppliance.h"
#include "music/MusicCloudAdController.h"
#include "music/MusicCloudAdView.h"
#include "music/MusicCloudProgressView.h"
#include "music/MusicCloudServicesInterface.h"
#include "music/MusicItemsController.h"
#include "music/MusicMainController.h"
#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A sign-in that shows a plain sign-in screen; the test says when it succeeded.
class StoreSignIn final : public pf::Object, public GXAuthenticatorInterface {
public:
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override {
        return pf::make<GXAuthenticationController>();
    }

private:
    // The destructor is private, so no outside code can delete a sign-in or put one on the stack.
    // It lives behind pf::Ref and goes with its last reference.
    ~StoreSignIn() override = default;
};

// The services that music code reaches through MusicCloudServicesInterface during these tests.
// Each request for an authenticator hands out the same signIn object, while that object makes a
// fresh controller for every sign-in.
class Services final : public MusicCloudServicesInterface {
public:
    pf::IRef<GXAuthenticatorInterface> storeAccountAuthenticator() override {
        return pf::IRef<GXAuthenticatorInterface>(signIn);
    }
    // The store's artwork of an item that names one, as a picture of the loopback.
    std::vector<pf::IRef<GXImageProxy>> coverArtForCatalogItem(const pf::Value& item) override {
        // An item whose artwork is absent or not a string gives an empty list, not a list with a
        // null proxy. The album link test relies on this when it expects no preview for a plain
        // album.
        if (!item["artwork"].isString()) return {};
        return {pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(item["artwork"].stringValue())))};
    }
    pf::Ref<StoreSignIn> signIn = pf::make<StoreSignIn>();
};

// Looks a key up in the music appliance's own strings. Keys such as LumoraMatchTitle are read with
// GXLocalizedString instead, so an expectation has to use the lookup that matches its key.
std::string musicString(const char* key) { return GXApplianceLocalizedString(key, kMusicApplianceIdentifier); }

// Shared ground for the tests here. The cloud client, the account store, the shared services and
// the network availability all outlive one test, so SetUp and TearDown both bring them to a known
// state. Tests then choose settings first, connect second and push the screen last.
class CloudScreensTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        UIHarnessTest::SetUp();
        // The test dictates the availability, so results do not depend on the network of the
        // machine that runs them.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        MusicCloudServicesInterface::setShared(&services);
        resetCloud();
    }
    void TearDown() override {
        // Controllers leave first, and the UI runs idle, while the services and the account they
        // may still use are in place. Resetting the cloud earlier could send news to screens of a
        // finished test.
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        resetCloud();
        QVAccountStore::defaultStore()->resetForTesting();
        // The shared pointer refers to a member of this fixture, so it has to be withdrawn before
        // the fixture is destroyed, or it would dangle into the next test.
        MusicCloudServicesInterface::setShared(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        UIHarnessTest::TearDown();
    }

    // Gives the client the starting point each test builds on: connections and loads succeed,
    // matching is neither bought nor on, and progress is 0. It leaves the active account alone, so
    // a test that loops over account states also resets QVAccountStore.
    void resetCloud() {
        // Disconnecting comes first, so that the settings below are made on a client that is no
        // longer connected.
        cloud->disconnect();
        cloud->setConnectionResult(kKRXDataClientStatusConnected);
        cloud->setSyncSucceeds(true);
        cloud->setStoreFrontOffers(true, true);
        cloud->setFennickPurchased(false);
        cloud->setFennickEnabled(false);
        cloud->setFennickMerrowEnabled(true);
        cloud->setMusicSyncProgress(0);
    }
    // The matched library bought and on.
    void matchedLibrary() {
        // Turns round three of the defaults of resetCloud but does not connect. Call it before
        // connectAndSettle, so that the load already runs with matching on.
        cloud->setFennickPurchased(true);
        cloud->setFennickEnabled(true);
        cloud->setFennickMerrowEnabled(false);
    }
    // Matching is the cloud client's switch, not the account's.
    pf::Ref<QVAccount> signedIn() {
        auto account = pf::make<QVAccount>("alice", 1);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        return account;
    }
    // Connects and then lets the UI work through what follows, so a test can check musicSyncStatus
    // on the next line.
    void connectAndSettle() {
        cloud->connect();
        ui().settle();
    }
    // Puts a plain controller underneath when the stack is empty. That is why tests read a count
    // of 2 as one screen over the base and 1 as the base alone. The returned reference keeps the
    // screen alive after it was replaced, so its view and stack can still be examined.
    pf::Ref<MusicCloudController> push() {
        if (ui().controllerStack().empty()) ui().pushController(pf::make<GXController>());
        auto screen = pf::make<MusicCloudController>();
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    GXController* top() { return ui().stack().peekController(); }
    // Gives null when the top controller is of another type, so a null check on the result also
    // tests which screen is showing.
    template <typename T> T* topAs() { return dynamic_cast<T*>(top()); }
    // Searches every sound recorded since the records were last cleared. Call ui().clearRecords()
    // before the action under test, or an earlier sound may satisfy the check.
    bool heard(int32_t sound) {
        std::vector<int32_t> sounds = ui().soundsPlayed();
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    Services services;
    // The client is obtained, not created, so changes made through this reference reach the same
    // client the screens use and would last beyond the test without resetCloud.
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
};

}  // namespace

TEST_F(CloudScreensTest, AReadyLibraryIsSwappedForTheMainMenuWithoutAPanel) {
    signedIn();
    matchedLibrary();
    connectAndSettle();
    // Guards the premise: were the library not ready yet, the screen would have reason to show a
    // panel and the checks below would test something else.
    ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
    auto screen = push();
    auto* menu = topAs<MusicMainController>();
    ASSERT_NE(menu, nullptr) << ui().dump();
    EXPECT_EQ(menu->controllerMenuItems(), (std::vector<uint32_t>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The base and the menu make 2. Had the menu been pushed on top of the cloud screen instead of
    // replacing it, the count would be 3.
    EXPECT_EQ(ui().stack().count(), 2u) << "the cloud screen stood in its own place";
    EXPECT_EQ(screen->view(), nullptr) << "nothing was shown on the way";
    EXPECT_EQ(screen->stack(), nullptr);
}

TEST_F(CloudScreensTest, FailuresShowTheAlertOfTheServiceInUse) {
    struct Case {
        const char* what;
        int32_t connectionResult;
        bool syncSucceeds, fennickOn;
        const char *title, *text;
    };
    // Title and text follow fennickOn, not the kind of failure: the first and third cases fail at
    // different stages yet expect the same two strings.
    const Case cases[] = {
        {"the connection fails", kKRXDataClientStatusFailed, true, false, "LumoraInTheCloudTitle",
         "LumoraInTheCloudConnectionFailure"},
        {"the connection fails, matching on", kKRXDataClientStatusFailed, true, true, "LumoraMatchTitle",
         "LumoraMatchConnectionFailure"},
        {"bought music fails to load", kKRXDataClientStatusConnected, false, false, "LumoraInTheCloudTitle",
         "LumoraInTheCloudConnectionFailure"},
    };
    signedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from the defaults, because the client still carries the connection and
        // failure settings of the round before.
        resetCloud();
        cloud->setStoreFrontOffers(true, c.fennickOn);
        cloud->setFennickPurchased(c.fennickOn);
        cloud->setFennickEnabled(c.fennickOn);
        cloud->setConnectionResult(c.connectionResult);
        cloud->setSyncSucceeds(c.syncSucceeds);
        // A library that failed to load is connected already; a failing connection is made by
        // the screen.
        if (c.connectionResult == kKRXDataClientStatusConnected) connectAndSettle();
        auto screen = push();
        // On failure the screen stays on the stack and shows the alert as its own view. No
        // separate alert controller is pushed.
        ASSERT_EQ(top(), screen.get());
        auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
        ASSERT_NE(alert, nullptr) << ui().dump();
        EXPECT_EQ(alert->type(), 2);
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->primaryText(), GXLocalizedString(c.title));
        EXPECT_EQ(alert->secondaryText(), GXLocalizedString(c.text));
        EXPECT_EQ(screen->accessibilityLabel(), alert->accessibilityLabel());
        // Takes the failed screen off again, so the next round's push finds just the base
        // controller from the first round.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(CloudScreensTest, AFailedMatchedLibraryLoadsAgainBehindTheProgressPanelThenOpens) {
    signedIn();
    matchedLibrary();
    // Makes the first load fail, so that the screen meets a connected client whose library is in
    // the failed state.
    cloud->setSyncSucceeds(false);
    connectAndSettle();
    ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncFailed);
    // The store answers the next load, which the screen asks for by switching matching on again;
    // the progress panel follows it, and the ready library brings the main menu.
    cloud->setSyncSucceeds(true);
    auto screen = push();
    auto* panel = dynamic_cast<MusicCloudProgressView*>(screen->view());
    ASSERT_NE(panel, nullptr) << ui().dump();
    EXPECT_TRUE(cloud->isFennickEnabled());
    EXPECT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
    // The bar already stands at 100 while the panel is still the screen's view, so loading has
    // finished before the swap to the menu.
    EXPECT_FLOAT_EQ(panel->progressBar()->percentage(), 100);
    // Once push has settled the panel is still showing. The menu is expected after the clock has
    // moved on by a tenth of a second and the UI has settled again.
    ui().advance(0.1);
    ui().settle();
    EXPECT_NE(topAs<MusicMainController>(), nullptr) << ui().dump();
    EXPECT_EQ(ui().stack().count(), 2u);
}

TEST_F(CloudScreensTest, TheProgressBarNeverGoesBackAndReadsInWholePercent) {
    // Set before the panel is made, because its texts depend on whether matching was bought. The
    // strings checked at the end are those of the matched library.
    cloud->setFennickPurchased(true);
    (void)ui();
    auto panel = pf::make<MusicCloudProgressView>();
    // Before any progress is reported the spinner turns and the bar is fully transparent. The
    // first report swaps the two.
    EXPECT_TRUE(panel->loadingSpinner()->spins());
    EXPECT_EQ(panel->progressBar()->alpha(), 0);
    EXPECT_EQ(panel->accessibilityLabel(), GXAXJoinLabels(panel->titleControl()->accessibilityLabel(),
                                                          panel->descriptionControl()->accessibilityLabel()));
    struct Step { double reported, shown; };
    // The second report is the point: 40 shows 40, then 30 is lower and leaves the bar at 40, then
    // 42.7 is higher and moves it on to 42.7.
    for (Step step : {Step{40, 40}, Step{30, 40}, Step{42.7, 42.7}}) {
        SCOPED_TRACE(step.reported);
        // Nothing is called on the panel itself. Setting the client's progress has to be enough to
        // move the bar.
        cloud->setMusicSyncProgress(step.reported);
        EXPECT_FLOAT_EQ(panel->progressBar()->percentage(), float(step.shown));
        EXPECT_FALSE(panel->loadingSpinner()->spins());
        EXPECT_EQ(panel->loadingSpinner()->alpha(), 0);
        EXPECT_EQ(panel->progressBar()->alpha(), 1);
    }
    // The spoken text cuts the fraction off, so 42.7 reads as 42 and not as 43, while the bar
    // keeps the exact value.
    EXPECT_EQ(panel->accessibilityLabel(), pf::format(musicString("MusicLumoraMatchProgressAX"), int64_t(42)));
    EXPECT_EQ(panel->descriptionControl()->text(), musicString("MusicLumoraMatchProgress"));
    EXPECT_EQ(panel->buttonImage(), nullptr);
}

// The panels laid out on the 1280 x 720 screen.
TEST_F(CloudScreensTest, PanelsStandWhereTheirDesignPutsThem) {
    (void)ui();
    auto ad = MusicCloudAdView::viewWithDescriptionPrompt("MusicTurnOnLumoraMatchDescription", "MusicLumoraMatchCategory");
    ad->setFrame({0, 0, 1280, 720});
    ad->layoutSubcontrols();
    ASSERT_NE(ad->buttonImage(), nullptr);
    // The button image is centred across the screen: 418 on the left, 444 wide, and 418 left over
    // on the right make 1280.
    EXPECT_EQ(ad->buttonImage()->frame(), (pf::Rect{418, 70, 444, 98}));
    EXPECT_EQ(ad->logo()->frame(), (pf::Rect{401, 166, 471, 350}));
    EXPECT_EQ(ad->titleControl()->frame().origin.y, 637);
    EXPECT_EQ(ad->descriptionControl()->frame().origin.y, 560);
    // The description may take at most 68 percent of the width: 1280 * 0.68 is 870.4, rounded up
    // to 871. Its real width depends on the text, so just the limit is checked.
    EXPECT_LE(ad->descriptionControl()->frame().size.width, std::ceil(1280 * 0.68));
    const pf::Rect text = ad->buttonText()->frame();
    // The button text is centred on the screen and within the button image, from its measured
    // size. A text 30 high would start at 70 + (98 - 30) / 2 = 104.
    EXPECT_EQ(text.origin.x, std::ceil((1280 - text.size.width) / 2));
    EXPECT_EQ(text.origin.y, std::ceil(70 + (98 - text.size.height) / 2));
    EXPECT_EQ(ad->buttonText()->text(), musicString("MusicLumoraMatchCategory"));
    EXPECT_EQ(ad->accessibilityLabel(),
              GXAXJoinLabels(ad->titleControl()->accessibilityLabel(), ad->descriptionControl()->accessibilityLabel(),
                             ad->buttonText()->accessibilityLabel()));
    // Without prompts the button falls back to its own OK text instead of staying empty.
    EXPECT_EQ(MusicCloudAdView::viewWithDescriptionPrompt(std::nullopt, std::nullopt)->buttonText()->text(),
              musicString("MusicLumoraMatchOK"));

    // A null title stands for LumoraMatchTitle from the general strings. Any other title is looked
    // up in the music strings.
    struct Case { bool purchased; pf::Rect logoFrame; const char* title; };
    // Buying decides logo and title together: a bought library has a logo frame and the general
    // title, an unbought one an empty logo frame and the syncing title. Bar and spinner stand in
    // the same place in both.
    for (const Case& c : {Case{true, {0, 154, 361, 268}, nullptr}, Case{false, {}, "MusicVerdanzaSyncingTitle"}}) {
        SCOPED_TRACE(c.purchased);
        cloud->setFennickPurchased(c.purchased);
        auto progress = pf::make<MusicCloudProgressView>();
        progress->setFrame({0, 0, 1280, 720});
        progress->layoutSubcontrols();
        // Bar and spinner share the centre line of the screen: 447 + 386 / 2 and 619 + 42 / 2 are
        // both 640.
        EXPECT_EQ(progress->progressBar()->frame(), (pf::Rect{447, 139, 386, 41}));
        EXPECT_EQ(progress->loadingSpinner()->frame(), (pf::Rect{619, 137, 42, 42}));
        EXPECT_EQ(progress->logoFrame(), c.logoFrame);
        EXPECT_EQ(progress->titleControl()->text(), c.title ? musicString(c.title) : GXLocalizedString("LumoraMatchTitle"));
    }
}

// The same design on 1080 lines, one and a half times as large, rounded up.
TEST_F(CloudScreensTest, PanelsScaleTo1080Lines) {
    // The size is chosen before this test asks for ui() and makes its panels, since they take
    // their scale from the screen.
    useSize(1920, 1080);
    (void)ui();
    auto ad = MusicCloudAdView::viewWithDescriptionPrompt("MusicTurnOnLumoraMatchDescription", std::nullopt);
    ad->setFrame({0, 0, 1920, 1080});
    ad->layoutSubcontrols();
    // These four values scale without a remainder: 418, 70, 444 and 98 times 1.5 give 627, 105,
    // 666 and 147.
    EXPECT_EQ(ad->buttonImage()->frame(), (pf::Rect{627, 105, 666, 147}));
    cloud->setFennickPurchased(true);
    auto progress = pf::make<MusicCloudProgressView>();
    progress->setFrame({0, 0, 1920, 1080});
    progress->layoutSubcontrols();
    // Here the rounding shows. 447 becomes 670.5 and then 671, 139 becomes 208.5 and then 209, 41
    // becomes 61.5 and then 62, while 386 gives exactly 579.
    EXPECT_EQ(progress->progressBar()->frame(), (pf::Rect{671, 209, 579, 62}));
    EXPECT_EQ(progress->logo()->frame().size, (pf::Size{542, 402}));
}

TEST_F(CloudScreensTest, UnboughtMatchingIsAdvertisedAndTheAdvertisementLeavesOnOK) {
    signedIn();
    // Matching stays unbought, as resetCloud left it, and the first of the two store offers is
    // withdrawn. This combination leads to the advertisement.
    cloud->setStoreFrontOffers(false, true);
    connectAndSettle();
    auto screen = push();
    auto* ad = topAs<MusicCloudAdController>();
    ASSERT_NE(ad, nullptr) << ui().dump();
    EXPECT_EQ(screen->stack(), nullptr);
    // With no selection handler set, OK has nothing to carry out but leaving. The turn-on panel in
    // the next test uses the same controller class, yet its OK switches matching on.
    EXPECT_FALSE(ad->selectionHandler());
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(ui().stack().count(), 1u) << "OK took the advertisement off";
}

// A paid service is switched on only by the user's OK on the turn-on panel, and that OK switches
// the cloud library on: it loads the matched library, opens it, and the choice is kept.
TEST_F(CloudScreensTest, MatchingIsTurnedOnOnlyFromTheTurnOnPanel) {
    struct Case {
        const char* what;
        // Tells whether the account is active before the screen is constructed or just between
        // construction and push. The first case fails if the screen settles the account question
        // in its constructor.
        bool accountAtCreation;
        bool fennickOn;
        bool panel;
    };
    const Case cases[] = {
        {"signed in after the screen was made, switched off: the panel", false, false, true},
        {"signed in, switched off: the panel", true, false, true},
        {"signed in, switched on: the library", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetCloud();
        // resetCloud does not touch accounts, so without this line the account of the previous
        // round would still be active when the screen is made.
        QVAccountStore::defaultStore()->resetForTesting();
        cloud->setFennickPurchased(true);
        cloud->setFennickEnabled(c.fennickOn);
        cloud->setFennickMerrowEnabled(false);
        connectAndSettle();
        if (c.accountAtCreation) signedIn();
        // Does by hand what push() does, because push() leaves no gap between making the screen
        // and pushing it in which to sign in.
        if (ui().controllerStack().empty()) ui().pushController(pf::make<GXController>());
        auto screen = pf::make<MusicCloudController>();
        if (!c.accountAtCreation) signedIn();
        ui().pushController(screen);
        ui().settle();
        // Checked before any key is pressed, so showing the screen, whatever it leads to, must
        // leave the switch as the user had it.
        EXPECT_EQ(cloud->isFennickEnabled(), c.fennickOn) << "never switched on behind the user";
        if (!c.panel) {
            EXPECT_NE(topAs<MusicMainController>(), nullptr) << ui().dump();
            ui().stack().popController();
            ui().settle();
            continue;
        }
        auto* panel = topAs<MusicCloudAdController>();
        ASSERT_NE(panel, nullptr) << ui().dump();
        EXPECT_EQ(panel->adView()->descriptionControl()->text(), musicString("MusicTurnOnLumoraMatchDescription"));
        EXPECT_EQ(panel->adView()->buttonText()->text(), musicString("MusicLumoraMatchCategory"));
        int loads = 0;
        // The observer is added after the connection has settled, so it counts just the updates
        // that follow the OK. Exactly one is expected; a second would mean the library was loaded
        // twice.
        auto loaded = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXCloudDBUpdateNotification, cloud.get(), nullptr, [&](pf::Notification*) { ++loads; });
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
        // The block holds loads by reference, and that variable ends with this round. The observer
        // must be gone before then, or a later update would write to a dead variable.
        pf::NotificationCenter::defaultCenter()->removeObserver(loaded.get());
        EXPECT_TRUE(cloud->isFennickEnabled());
        EXPECT_EQ(loads, 1) << "the OK loads the matched library";
        EXPECT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
        EXPECT_NE(topAs<MusicMainController>(), nullptr) << ui().dump();
        EXPECT_EQ(ui().stack().count(), 2u);
        // Reads the stored preference and not the client's state, because isFennickEnabled alone
        // would not show that the choice was written down.
        EXPECT_EQ(pf::PreferenceStore::sharedInstance()->copyAppValue(kKRXCloudFennickEnabledKey,
                                                                      kKRXCloudLibraryPreferencesDomain),
                  pf::Value(true))
            << "the choice is kept for the next start";
        // Leaves the base controller alone on the stack, as the counts of a further round need.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(CloudScreensTest, WithoutAStoreAccountTheSignInComesFirstAndTheWalkGoesOnAfterIt) {
    matchedLibrary();
    // The library is ready by now, so the missing account is the one thing that keeps the main
    // menu from opening.
    connectAndSettle();
    auto screen = push();
    auto* signIn = topAs<GXAuthenticationController>();
    ASSERT_NE(signIn, nullptr) << ui().dump();
    EXPECT_EQ(signIn->authenticatingController(), screen.get());
    // The account becomes active before success is reported, so the cloud screen finds it when it
    // goes on.
    signedIn();
    signIn->authenticationSucceeded(false);
    ui().settle();
    EXPECT_NE(topAs<MusicMainController>(), nullptr) << ui().dump();
    // Both the sign-in and the cloud screen are gone: just the base and the menu remain.
    EXPECT_EQ(ui().stack().count(), 2u);
}

// The screen replaces only itself: once it has left its stack, its late news changes nothing.
TEST_F(CloudScreensTest, AScreenThatLeftItsStackReplacesNothing) {
    signedIn();
    matchedLibrary();
    cloud->setSyncSucceeds(false);
    connectAndSettle();
    // The load fails again: the screen stays, with its alert.
    auto screen = push();
    ASSERT_NE(dynamic_cast<GXAlertControl*>(screen->view()), nullptr) << ui().dump();
    // A controller on top lets the cloud screen be taken out from underneath. The local reference
    // keeps the screen alive, so it can still hear from the client.
    auto above = pf::make<GXController>();
    ui().pushController(above);
    ui().settle();
    ui().stack().removeController(screen);
    ui().settle();
    // The load that follows would succeed and, for a screen still on its stack, bring the main
    // menu. Here the controller above must remain on top and the count must stay at 2.
    cloud->setSyncSucceeds(true);
    cloud->updateFennick();
    ui().settle();
    EXPECT_EQ(top(), above.get());
    EXPECT_EQ(ui().stack().count(), 2u);
}

// The album link of a store album page, over a cloud library that holds the album's song.
class AlbumLinkTest : public CloudScreensTest {
protected:
    void SetUp() override {
        CloudScreensTest::SetUp();
        pf::Ref<KRXDataLibrary> library = cloud->library();
        // The song ties the two identifiers together. Its store playlist 5001 equals the item-id
        // that album() gives, and its album 77 is what the provider should report as albumPID.
        library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Harbour"},
                                                {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                                {kKRXDataPropertyStorePlaylistID, int64_t(5001)},
                                                {kKRXDataPropertyAlbumIDForItem, int64_t(77)}}));
        signedIn();
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }
    // A null argument leaves the purchased key out altogether, which differs from storing false
    // under it. Without an argument the album counts as bought.
    static pf::Value album(pf::Value purchased = pf::Value(true)) {
        pf::Value item = pf::Value::dictionary({{"item-id", int64_t(5001)}, {"kind", "album"}});
        if (!purchased.isNull()) item.setObjectForKey(purchased, "purchased");
        return item;
    }
};

TEST_F(AlbumLinkTest, TheRowShowsOnlyForABoughtAlbumWithAnIdentifier) {
    // Without an item-id there is no provider at all. An album with an identifier that was not
    // bought does get a provider, but one with no rows.
    EXPECT_EQ(KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(pf::Value::dictionary({{"purchased", true}})), nullptr);
    struct Case { const char* what; pf::Value purchased; int32_t rows; };
    // A bought album is marked by true or by the number 1. A string does not count, even one that
    // reads as yes.
    const Case cases[] = {
        {"missing", pf::Value(), 0}, {"a string", pf::Value("yes"), 0}, {"false", pf::Value(false), 0},
        {"true", pf::Value(true), 1}, {"one", pf::Value(int64_t(1)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album(c.purchased));
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider->dataCount(), c.rows);
    }
    struct Text { bool fennick; const char* key; };
    auto list = pf::make<GXListControl>();
    for (Text t : {Text{true, "MusicStoreLibraryLinkFennick"}, Text{false, "MusicStoreLibraryLinkVerdanza"}}) {
        SCOPED_TRACE(t.key);
        // The row's wording depends on whether matching was bought, so this is set before the
        // provider makes its row.
        cloud->setFennickPurchased(t.fennick);
        auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
        pf::Ref<GXControl> row = provider->controlFactory()->controlForData(provider->dataAtIndex(0), nullptr, list.get());
        auto* item = dynamic_cast<GXMenuItem*>(row.get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), musicString(t.key));
        EXPECT_EQ(item->accessories(), std::set<int32_t>{kGXMenuItemAccessoryMenuArrow});
        // With no requesting list the provider makes no control, even for a valid row.
        EXPECT_EQ(provider->controlForData(provider->dataAtIndex(0), nullptr, nullptr), nullptr);
    }
    // A page asks for the album's preview: its store artwork, nothing without any.
    auto page = GXMediaListControl::mediaListControl();
    auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
    EXPECT_EQ(provider->controlForData(provider->dataAtIndex(0), nullptr, page.get()), nullptr);
    pf::Value illustrated = album();
    illustrated.setObjectForKey(pf::Value("https://127.0.0.1:1/cover.jpg"), "artwork");
    // The illustrated album is passed directly as the data, so the preview is made from the item
    // handed in and not from the one the provider was created with.
    EXPECT_NE(provider->controlForData(illustrated, nullptr, page.get()), nullptr);
    EXPECT_EQ(provider->controlForData(pf::Value("not an item"), nullptr, list.get()), nullptr);
}

TEST_F(AlbumLinkTest, SelectingOpensTheAlbumOnceTheLibraryNamedIt) {
    connectAndSettle();
    ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncReady);
    auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
    auto row = GXControl::control();
    // The answer reaches the main thread on a later turn of its loop.
    ui().clearRecords();
    // Chosen at once, before the album is known, the link counts as handled but plays sound 9
    // instead of 1 and opens nothing. The same call on the same provider succeeds further down.
    EXPECT_TRUE(provider->handleSelectionForControl(*row));
    EXPECT_TRUE(heard(9));
    EXPECT_FALSE(heard(1));
    ui().settle();
    EXPECT_EQ(ui().stack().count(), 1u) << "nothing opened";

    // Turns the main loop until the lookup has answered. Settling the UI alone is not relied on
    // for that, as the answer arrives from outside it.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !provider->albumPID().isNull(); }));
    EXPECT_EQ(provider->albumPID(), pf::Value(int64_t(77)));
    ui().clearRecords();
    EXPECT_TRUE(provider->handleSelectionForControl(*row));
    EXPECT_TRUE(heard(1));
    ui().settle();
    EXPECT_NE(topAs<MusicItemsController>(), nullptr) << ui().dump();
}

TEST_F(AlbumLinkTest, BeforeTheLibraryIsReadyTheLinkLeadsIntoTheCloudLibraryAndFindsTheAlbumLater) {
    auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
    auto row = GXControl::control();
    ui().clearRecords();
    // A failing connection holds the cloud screen in place with its alert. With a working one it
    // would be swapped for the main menu before the type check below.
    cloud->setConnectionResult(kKRXDataClientStatusFailed);
    EXPECT_TRUE(provider->handleSelectionForControl(*row));
    EXPECT_TRUE(heard(1));
    ui().settle();
    EXPECT_NE(topAs<MusicCloudController>(), nullptr) << ui().dump();
    EXPECT_TRUE(provider->albumPID().isNull());
    // Once the library is ready the album is looked up.
    cloud->setConnectionResult(kKRXDataClientStatusConnected);
    // No call is made on the provider here. It was created before the library was ready and has to
    // notice the change by itself and then look the album up.
    connectAndSettle();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !provider->albumPID().isNull(); }));
    EXPECT_EQ(provider->albumPID(), pf::Value(int64_t(77)));
}

// A provider that goes before its query answered takes the answer with it.
TEST_F(AlbumLinkTest, AnAnswerForAProviderThatWentDoesNothing) {
    connectAndSettle();
    // Watches the provider without keeping it alive. The braces below end its one strong reference
    // in the test while its query may still be under way.
    pf::Weak<KRXMusicStoreVerdanzaProvider> gone;
    {
        auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
        gone = pf::Weak<KRXMusicStoreVerdanzaProvider>(provider);
    }
    // Null here proves that neither the running query nor an observer keeps the provider alive.
    // The settling afterwards gives late work the chance to misbehave.
    EXPECT_EQ(gone.strongRef(), nullptr);
    ui().settle();
    EXPECT_EQ(ui().stack().count(), 1u);
}

// On a page's list the row reads as the library it leads to, and choosing it opens that library.
TEST_F(AlbumLinkTest, InAListTheRowIsChosenLikeAnyOther) {
    cloud->setFennickPurchased(true);
    // As in the test above, the failing connection keeps the cloud screen on top long enough to be
    // recognised.
    cloud->setConnectionResult(kKRXDataClientStatusFailed);
    auto provider = KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(album());
    auto list = pf::make<GXListControl>();
    list->setProvider(pf::IRef<GXProvider>(provider));
    ui().pushController(GXController::controllerWithContentControl(list));
    ui().settle();
    // The album gives the list a single row, so the focus should land on it without any key being
    // pressed.
    auto* row = dynamic_cast<GXMenuItem*>(ui().focusedControl());
    ASSERT_NE(row, nullptr) << ui().dump();
    EXPECT_EQ(row->text(), musicString("MusicStoreLibraryLinkFennick"));
    ui().clearRecords();
    // Goes through the remote's key and the list, where the earlier tests call
    // handleSelectionForControl directly. This covers the wiring between list and provider.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_TRUE(heard(1));
    EXPECT_NE(topAs<MusicCloudController>(), nullptr) << ui().dump();
}
