/*
 * Drives the screen that loads a store page through its life: request, wait, built control,
 * sign-in, failure and reload. The fixture installs a recording agent as the shared store agent;
 * it builds nothing, so a load stays open until the test posts the answer as a notification. That
 * notification carries the screen's own store object as sender, which ties the answer to one
 * screen. Changes to the controller stack are checked after the harness has run until idle, while
 * state changes on the screen itself are often visible as soon as the answer is posted.
 */
#include "channels/pages/KRXCatalogApplianceController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "channels/pages/KRXCatalogAgent.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/shell/CoordinatorScope.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include <gtest/gtest.h>

namespace {

// The store's agent as the screen sees it: it records each load, and the test answers for it.
class AgentDouble final : public KRXCatalogAgent {
public:
    // Returning null leaves the screen waiting for a notification. Both lists grow together, so
    // loads[i] and merchants[i] describe the same request.
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) override {
        loads.push_back(object);
        merchants.push_back(merchant);
        return nullptr;
    }
    void processResponseDocument(const pf::Ref<KRXURLDocument>&) override {}
    void playStoreItem(const pf::Value& item) override { played.push_back(item); }
    void playItem(const pf::Value&) override {}

    std::vector<pf::Value> loads;
    std::vector<pf::Ref<GXMerchant>> merchants;
    std::vector<pf::Value> played;
};

// A channel's sign-in screen and the authenticator that makes it; the test signs in by hand.
class SignInScreen final : public GXAuthenticationController {
private:
    // Being private, this rules out a local variable of the type; instances come from pf::make and
    // are destroyed through the virtual base destructor.
    ~SignInScreen() override = default;
};

class ScreenAuthenticator final : public GXAuthenticator {
public:
    using GXAuthenticator::GXAuthenticator;
    // Makes a new screen on each call; the protected hook below forwards here, so both ways in
    // give the same kind of screen.
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override { return pf::make<SignInScreen>(); }

protected:
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override { return makeAuthenticationController(); }
    // Sends nothing, so a sign-in stays pending until the test calls authenticationSucceeded on
    // the screen.
    void _sendAuthenticationRequest() override {}
};

class PhotoChannel final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    // Must match the type under which the sign-in test registers its manager, as that is what
    // links this channel to ScreenAuthenticator.
    GXAccountType* accountType() const override { return GXAccountType::flickr().get(); }
};

class KRXCatalogApplianceControllerTest : public vtest::UIHarnessTest {
protected:
    // The agent is registered by address while the fixture owns it, so the destructor has to clear
    // the registration before the member goes away.
    KRXCatalogApplianceControllerTest() { KRXCatalogAgent::setStoreAgent(&agent); }
    ~KRXCatalogApplianceControllerTest() override {
        KRXCatalogAgent::setStoreAgent(nullptr);
        // Drops the forced network state, which is global and would otherwise carry over into the
        // next test.
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    }

    // A screen for a page of the media store, pushed on the harness's stack.
    pf::Ref<KRXCatalogApplianceController> pushScreen(const std::string& url = "https://store.test/p/root.xml",
                                                      pf::Ref<GXMerchant> merchant = GXMerchant::lmrs()) {
        // Called for its effect alone: the harness exists before the first control is made.
        ui();
        auto screen = KRXCatalogApplianceController::control();
        // The store object and merchant are set before the push, so the screen knows its page by
        // the time it is shown.
        screen->setStoreObjectFromMerchant(pf::Value(url), merchant);
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
    // What the agent posts for the screen's last load.
    static void answer(const KRXCatalogApplianceController& screen, const char* name, pf::Value userInfo) {
        // The sender is the object inside the screen's store object, so a store object must be set
        // before an answer is posted. The value is read at the time of the call, which keeps it in
        // step with a screen that has reloaded.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            name, screen.storeObject().objectValue().get(), std::move(userInfo));
    }
    static void answerControl(const KRXCatalogApplianceController& screen, pf::Ref<GXControl> control) {
        pf::Value info = pf::Value::dictionary();
        // A null control leaves the result key out altogether. The screen takes such an answer as
        // a failed load and goes to the Error state.
        if (control) info.setObjectForKey(pf::Value(control), GXAsyncControlCreationResultKey);
        answer(screen, GXAsyncControlCreationNotification, std::move(info));
    }
    static GXControl* shownContent(const KRXCatalogApplianceController& screen) {
        const auto& shown = screen.contentContainer()->subviews();
        // An empty container gives null, which the dynamic_cast checks in the tests accept as "not
        // this kind of control".
        return shown.empty() ? nullptr : shown.front().get();
    }
    // The bag's "merchant" entry serves as the channel's identifier: a bag with "demo" is later
    // read back from a marked control as GXMerchantID "demo".
    static pf::Ref<GXMerchant> merchantWithBag(pf::Value bag) {
        return pf::make<GXMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
    }

    AgentDouble agent;
};

TEST_F(KRXCatalogApplianceControllerTest, LoadsTheTrimmedURLAsAStoreRequestAndReportsLoading) {
    // The leading space and the trailing newline are deliberate; the request checked below must
    // have lost both.
    auto screen = pushScreen(" https://store.test/p/root.xml\n");
    // Stops the test before loads[0] is read from an empty list.
    ASSERT_EQ(agent.loads.size(), 1u);
    auto request = agent.loads[0].objectValueAs<QVURLRequestProperties>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url().absoluteString(), "https://store.test/p/root.xml");
    EXPECT_TRUE(request->isLumoraStoreRequest());
    EXPECT_EQ(agent.merchants[0], GXMerchant::lmrs());
    EXPECT_EQ(screen->viewAvailability(), GXViewAvailabilityLoading) << "the first load reports loading too";
    EXPECT_TRUE(screen->isLabelled(kKRXCatalogApplianceControllerLabel));

    auto page = pf::make<GXControl>();
    // The state checks follow with no idle run between, so the screen has to handle the answer
    // during the post itself.
    answerControl(*screen, page);
    EXPECT_EQ(screen->state(), KRXCatalogApplianceController::Complete);
    EXPECT_EQ(screen->viewAvailability(), GXViewAvailabilityAvailable);
    EXPECT_EQ(shownContent(*screen), page.get());
    EXPECT_FALSE(screen->waitTimerRunning());

    // A late answer for the same object is ignored: the screen no longer listens.
    answerControl(*screen, pf::make<GXControl>());
    EXPECT_EQ(shownContent(*screen), page.get());
}

TEST_F(KRXCatalogApplianceControllerTest, TheWaitPromptShowsOnlyForAPageSlowerThanTheDelay) {
    struct Case {
        double answeredAfter;
        bool promptShown;
    };
    // The two times lie on either side of a delay of about two seconds: at 1.9 the prompt must
    // still be absent, at 2.1 it must be up.
    for (const Case& c : {Case{1.9, false}, Case{2.1, true}}) {
        SCOPED_TRACE(c.answeredAfter);
        auto screen = pushScreen();
        ui().advance(c.answeredAfter);
        auto* prompt = dynamic_cast<GXWaitPromptControl*>(shownContent(*screen));
        EXPECT_EQ(prompt != nullptr, c.promptShown);
        if (prompt) {
            EXPECT_NE(ui().dump().find("LumoraMusicStoreConnecting"), std::string::npos);
        }
        answerControl(*screen, pf::make<GXControl>());
        // Gives a leftover timer the chance to fire. In the first case 1.9 + 1 = 2.9 seconds pass
        // the delay, so a timer still running after the answer would put the prompt over the
        // finished page.
        ui().advance(1);
        EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(shownContent(*screen)));
        // Removes the screen so that the next case does not push on top of it.
        ui().stack().popController();
        ui().runUntilIdle();
    }
}

TEST_F(KRXCatalogApplianceControllerTest, LoadOnPushWaitsForThePush) {
    ui();
    auto screen = KRXCatalogApplianceController::control();
    // Has to precede setStoreObjectFromMerchant, since the point is that setting the page starts
    // no load.
    screen->setLoadOnPush(true);
    screen->setStoreObjectFromMerchant(pf::Value("https://store.test/p/root.xml"), GXMerchant::lmrs());
    EXPECT_TRUE(agent.loads.empty());
    EXPECT_EQ(screen->state(), KRXCatalogApplianceController::WaitingForPush);
    EXPECT_EQ(screen->viewAvailability(), GXViewAvailabilityNotLoading);
    ui().pushController(screen);
    ui().runUntilIdle();
    // The push alone moves the screen from WaitingForPush to WaitingForControl, with exactly one
    // load.
    EXPECT_EQ(agent.loads.size(), 1u);
    EXPECT_EQ(screen->state(), KRXCatalogApplianceController::WaitingForControl);
}

TEST_F(KRXCatalogApplianceControllerTest, ASecondAuthenticationDemandIsAnErrorNotAnotherSignIn) {
    auto screen = pushScreen();
    // The first demand is answered by replacing the screen with a copy that has
    // requiresAuthentication set; that flag is what lets the second demand be told from the first.
    answer(*screen, GXAsyncControlRequiresAuthentication, pf::Value::dictionary());
    ui().runUntilIdle();
    auto* copy = dynamic_cast<KRXCatalogApplianceController*>(ui().stack().peekController());
    ASSERT_TRUE(copy);
    // Without this check the original screen, still on top, would pass the cast above.
    ASSERT_NE(copy, screen.get());
    EXPECT_TRUE(copy->requiresAuthentication());
    EXPECT_EQ(ui().stack().controllers().size(), 1u) << "the copy took the screen's place";
    // The copy loads once it is shown (the store merchant needs no sign-in screen first).
    ASSERT_EQ(agent.loads.size(), 2u);
    auto again = agent.loads[1].objectValueAs<QVURLRequestProperties>();
    ASSERT_TRUE(again);
    // The copy must ask for the same page as the screen it replaced.
    EXPECT_EQ(again->url().absoluteString(), "https://store.test/p/root.xml");
    // The second demand goes to the copy, which has already been through authentication once. It
    // has to end in Error, with the same controller on top and the load count still 2, or a page
    // that keeps demanding would loop.
    answer(*copy, GXAsyncControlRequiresAuthentication, pf::Value::dictionary());
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), copy);
    EXPECT_EQ(copy->state(), KRXCatalogApplianceController::Error);
    EXPECT_EQ(copy->viewAvailability(), GXViewAvailabilityFailed);
    EXPECT_EQ(agent.loads.size(), 2u);
}

TEST_F(KRXCatalogApplianceControllerTest, AChannelsPageAskingTwiceShowsOneSignInScreenThenTheError) {
    // The factory passed here makes the authenticator for an account of this type, and through it
    // the SignInScreen that is expected on the stack.
    auto manager = pf::make<GXDefaultAuthenticationManager>(
        GXAccountType::flickr(), [](const pf::Ref<GXAccount>& account) -> pf::Ref<GXAuthenticator> {
            return pf::make<ScreenAuthenticator>(account);
        });
    GXAuthenticationManager::registerManager(manager);
    auto channel = pf::make<PhotoChannel>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "photo-channel"}}), false)));
    auto screen = pushScreen("https://photos.test/p/locked.xml", channel);
    answer(*screen, GXAsyncControlRequiresAuthentication, pf::Value::dictionary());
    ui().runUntilIdle();
    auto signIns = [&] {
        size_t count = 0;
        // Looks through the whole stack, so a sign-in screen buried under another controller is
        // counted too; each match adds 1.
        for (const auto& shown : ui().stack().controllers()) count += dynamic_cast<SignInScreen*>(shown.get()) != nullptr;
        return count;
    };
    auto* signIn = dynamic_cast<SignInScreen*>(ui().stack().peekController());
    ASSERT_TRUE(signIn) << "the copy that needs the account is signed in for first";
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
    // The copy is not on the stack yet. It is reachable only through the sign-in screen, which
    // keeps it to show after success.
    auto* copy = dynamic_cast<KRXCatalogApplianceController*>(signIn->authenticatingController());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->requiresAuthentication());
    EXPECT_EQ(agent.loads.size(), 1u) << "nothing loads before the sign-in";

    // Plays the part of the user signing in. The copy then takes the place of the sign-in screen
    // and starts the second load.
    signIn->authenticationSucceeded(false);
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), copy);
    EXPECT_EQ(signIns(), 0u) << "the copy shown after the sign-in asks for no second one";
    ASSERT_EQ(agent.loads.size(), 2u);
    // The load after the sign-in must still speak for the original channel.
    EXPECT_EQ(agent.merchants[1], pf::Ref<GXMerchant>(channel));
    answer(*copy, GXAsyncControlRequiresAuthentication, pf::Value::dictionary());
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), copy);
    EXPECT_EQ(copy->state(), KRXCatalogApplianceController::Error);
    EXPECT_EQ(signIns(), 0u);
    // The registration is global and keyed by account type, so it is taken back for the sake of
    // later tests.
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::flickr().get());
}

TEST_F(KRXCatalogApplianceControllerTest, ABuiltScreenArrivingWhileBuriedIsSwappedInWhenShownAgain) {
    auto screen = pushScreen();
    // Any controller on top will do; it only has to bury the screen while the answer arrives.
    auto cover = pf::make<GXContentController>();
    ui().pushController(cover);
    ui().runUntilIdle();
    // The answer is itself a controller, so it is meant to replace the screen on the stack and not
    // to be shown inside it.
    auto built = GXController::controllerWithContentControl(pf::make<GXControl>());
    answerControl(*screen, built);
    ui().runUntilIdle();
    // While covered, the stack must stay as it was: the cover on top and the waiting screen at
    // index 0.
    EXPECT_EQ(ui().stack().controllers().size(), 2u);
    EXPECT_EQ(ui().stack().controllers()[0], pf::Ref<GXController>(screen));

    ui().stack().popController();
    ui().runUntilIdle();
    // One controller remains, so the built one took the screen's place instead of being pushed
    // above it.
    ASSERT_EQ(ui().stack().controllers().size(), 1u);
    EXPECT_EQ(ui().stack().peekController(), built.get());
}

TEST_F(KRXCatalogApplianceControllerTest, AVolatilePageIsRebuiltAtEachActivationWhileTheInternetIsReachable) {
    auto screen = pushScreen();
    auto page = pf::make<GXControl>();
    // The flag is set on the page, and the screen reports itself volatile because of the content
    // it received.
    page->setValueForKey(pf::Value(true), "isVolatile");
    answerControl(*screen, page);
    ASSERT_TRUE(screen->isVolatile());
    // Covers the screen and reveals it again, which counts as one activation. The idle run after
    // each step lets the cover really take effect before it is removed.
    auto uncover = [&] {
        ui().pushController(pf::make<GXContentController>());
        ui().runUntilIdle();
        ui().stack().popController();
        ui().runUntilIdle();
    };
    // The second argument is the reachability of the internet. It is the only one that changes
    // between the two rounds, so it alone decides whether the page is rebuilt.
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    uncover();
    EXPECT_EQ(ui().stack().peekController(), screen.get()) << "no internet: the page stays";
    EXPECT_EQ(agent.loads.size(), 1u);

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    uncover();
    auto* fresh = dynamic_cast<KRXCatalogApplianceController*>(ui().stack().peekController());
    ASSERT_TRUE(fresh);
    // The page is reloaded by a new screen put in the old one's place, not by the old one loading
    // again.
    EXPECT_NE(fresh, screen.get());
    EXPECT_EQ(agent.loads.size(), 2u) << "a fresh screen loads the same page";
}

TEST_F(KRXCatalogApplianceControllerTest, TheErrorAlertIsScaledAndNamesTheSupportURLOnlyWhenThereIsOne) {
    struct Case {
        int width, height;
        pf::Rect frame;
        std::optional<std::string> supportURL;
    };
    // The frame is a fixed share of the window: 0.2 and 0.4 for the origin, 0.6 and 0.2 for the
    // size. At 1280 by 720 that gives 256, 288, 768 and 144; the larger window is 1.5 times as
    // big, so 256 becomes 384 and 144 becomes 216.
    const Case cases[] = {
        {1280, 720, pf::Rect(256, 288, 768, 144), std::nullopt},
        {1920, 1080, pf::Rect(384, 432, 1152, 216), "https://help.test/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The size has to be set before pushScreen builds the interface.
        useSize(c.width, c.height);
        pf::Value bag = pf::Value::dictionary({{"merchant", "help-" + std::to_string(c.width)}, {"pin-merchant", true}});
        // The key is left out when there is no address, as the case is about a missing entry and
        // not an empty one.
        if (c.supportURL) bag.setObjectForKey(pf::Value(*c.supportURL), "support-url");
        {
        // The inner block releases the screen and the alert before the harness is taken down
        // below.
        auto screen = pushScreen("https://store.test/p/root.xml", merchantWithBag(bag));
        answerControl(*screen, nullptr);
        EXPECT_EQ(screen->state(), KRXCatalogApplianceController::Error);
        EXPECT_TRUE(screen->recreateOnReselect());
        auto alert = pf::dynamicCast<GXAlertControl>(screen->errorContent());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), 3);
        EXPECT_EQ(alert->frame(), c.frame);
        EXPECT_EQ(alert->primaryText(), "LumoraMusicStoreCannotProcessRequest");
        // With no support address the secondary text is empty, so the alert shows its primary
        // message alone.
        EXPECT_EQ(alert->secondaryText(), c.supportURL ? "FeedSupportMessage" : "");
        EXPECT_TRUE(dynamic_cast<GXAlertControl*>(shownContent(*screen)));
        }
        // Called by hand to dismantle the harness, so that the next row starts with its own window
        // size. googletest calls it once more after the test body, so it has to bear being run
        // twice.
        TearDown();
    }
}

TEST_F(KRXCatalogApplianceControllerTest, ANetworkFailureShowsTheNetworkAlertAndReloadsWhenTheNetworkReturns) {
    auto screen = pushScreen();
    // Must come before the failed answer: the same empty answer shows a plain alert control when
    // the network is not forced down, and the network alert when it is.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    answerControl(*screen, nullptr);
    EXPECT_EQ(screen->state(), KRXCatalogApplianceController::Error);
    EXPECT_TRUE(dynamic_cast<GXNetworkAlertController*>(shownContent(*screen)));
    // The token shows that the screen is now listening for network changes, on which the reload
    // below depends.
    EXPECT_TRUE(screen->networkConfigurationObservingToken());

    // Still down: nothing happens.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    EXPECT_EQ(agent.loads.size(), 1u);

    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    // The state is changed first and announced second, because the screen looks at it when the
    // notification arrives. The reload is checked right after the post, so it must start within
    // it.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    EXPECT_EQ(agent.loads.size(), 2u);
    EXPECT_EQ(screen->state(), KRXCatalogApplianceController::WaitingForControl);
    EXPECT_EQ(screen->viewAvailability(), GXViewAvailabilityLoading);
    // Once the reload has begun the screen has stopped listening, so a further network change does
    // not start another load on top of it.
    EXPECT_FALSE(screen->networkConfigurationObservingToken());
}

// The agent marks the control it built with the channel the page came from; the screen then
// speaks for that channel, and a screen made like that control does too.
TEST_F(KRXCatalogApplianceControllerTest, TheScreenAdoptsTheChannelItsBuiltControlCarries) {
    // Provides the coordinator that looks up merchants by identifier.
    vtest::CoordinatorScope scope;
    pf::Ref<GXMerchant> storeMerchant = scope.coordinator()->merchantWithIdentifier("lmrs");
    ASSERT_TRUE(storeMerchant);
    pf::Ref<GXMerchant> channel = merchantWithBag(pf::Value::dictionary({{"merchant", "demo"}}));

    auto screen = pushScreen("https://demo.test/p/root.xml", channel);
    // Establishes the starting channel, so that the later change to the store merchant can only
    // come from the answer.
    ASSERT_EQ(screen->merchant(), channel);
    auto built = GXController::controllerWithContentControl(pf::make<GXControl>());
    // The mark must be on the control before it is delivered, since the screen reads it from the
    // answer.
    storeMerchant->assignToControl(*built);
    answerControl(*screen, built);
    ui().runUntilIdle();
    ASSERT_EQ(screen->catalogControl(), pf::Ref<GXControl>(built));
    EXPECT_EQ(screen->merchant(), storeMerchant);
    // The next check reads the first subview, so an empty control has to stop the test here.
    ASSERT_FALSE(built->subviews().empty());
    EXPECT_EQ(KRXCatalogApplianceController::controlWithMerchantLikeControl(built->subviews().front().get())->merchant(),
              storeMerchant)
        << "a control inside the marked one finds the channel too";

    // A control that names no channel is marked with the screen's.
    auto plain = pushScreen("https://demo.test/p/other.xml", channel);
    auto unmarked = GXController::controllerWithContentControl(pf::make<GXControl>());
    answerControl(*plain, unmarked);
    ui().runUntilIdle();
    EXPECT_EQ(plain->merchant(), channel);
    // The mark goes the other way here: the screen keeps its own channel and the control it
    // received now reports that channel's identifier.
    EXPECT_EQ(unmarked->inheritedValueForKey("GXMerchantID"), pf::Value("demo"));
}

TEST_F(KRXCatalogApplianceControllerTest, ShowsHeaderByStoreObjectAndMerchant) {
    struct Case {
        pf::Value object;
        std::string merchant;
        bool showsHeader;
    };
    // Neither value decides alone. The third and fourth rows share a merchant but differ in object
    // and result, and two canonical names hide the header while a third shows it.
    const Case cases[] = {
        {pf::Value::dictionary({{"canonical-name", "top-movies"}}), "store-like", false},
        {pf::Value::dictionary({{"canonical-name", "music-videos"}}), "store-like", false},
        {pf::Value::dictionary({{"canonical-name", "new-movies"}}), "movie-trailers", true},
        {pf::Value("https://trailers.test/"), "movie-trailers", false},
        {pf::Value("https://other.test/"), "other", true},
    };
    ui();
    for (const Case& c : cases) {
        auto screen = KRXCatalogApplianceController::control();
        auto merchant = merchantWithBag(pf::Value::dictionary({{"merchant", c.merchant}, {"pin-merchant", true}}));
        screen->setStoreObjectFromMerchant(c.object, merchant);
        // The screen is not pushed here, so the answer must be ready as soon as the store object
        // and merchant are set.
        EXPECT_EQ(screen->showsHeader(), c.showsHeader) << c.object.description() << " " << c.merchant;
    }
}

}  // namespace
