#include "radio/service/KRXRadioConnectionController.h"

#include "platform/graphics/Image.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "channels/script/KRXNativeMerchant.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStoreMetricsController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using V = pf::Value;

// Kept outside the metrics class because the maker builds a new object on each call.
int signIns = 0;
class CountingMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportSignedIn() override { ++signIns; }

private:
    ~CountingMetrics() override = default;
};

// The radio root as the screens would make it: a plain screen that says what it is.
class Screens final : public KRXRadioScreensInterface {
public:
    pf::Ref<GXController> makeNavigationRoot() override {
        auto root = pf::make<GXController>();
        // The identifier is the only mark of the root: isNavigationRoot() and rootShown() go by
        // it, not by the object, as each call makes a new root.
        root->setIdentifier("radio root");
        return root;
    }
    bool isNavigationRoot(const GXController& controller) override { return controller.identifier() == "radio root"; }
    void switchToShowNowPlaying(GXController&) override {}
};

class KRXRadioConnectionControllerTest : public radiotest::RadioUtilitesTest {
protected:
    // GoogleTest builds a new fixture for each test, so the count starts at zero and the maker is
    // in place before the base SetUp runs.
    KRXRadioConnectionControllerTest() {
        signIns = 0;
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<CountingMetrics>()); });
    }
    void SetUp() override {
        radiotest::RadioUtilitesTest::SetUp();
        // This hands over a plain pointer to a member of the fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        KRXRadioScreensInterface::setShared(&screens);
        ASSERT_NO_FATAL_FAILURE(rig->loadBag());
    }
    void TearDown() override {
        KRXRadioScreensInterface::setShared(nullptr);
        KRXRadioMetricsController::setMaker(nullptr);
        radiotest::RadioUtilitesTest::TearDown();
    }
    size_t requests(const char* requestClass) const { return radiotest::requestsOf(requestClass).size(); }
    bool rootShown() {
        GXController* top = ui().stack().peekController();
        return top && top->identifier() == "radio root";
    }
    // Goes by the type of the current view; a null view or any other control counts as no prompt.
    bool spinnerShown(KRXRadioConnectionController& screen) { return dynamic_cast<GXWaitPromptControl*>(screen.view()); }
    // With terms that are not accepted, the first check stops at showing them. Version 4 is the
    // number that the agreement must send back.
    void termsNotYetAccepted() {
        pf::RadioServiceStandIn::shared().editFixture([](V& fixture) {
            fixture.setObjectForKey(V::dictionary({{"version", 4}, {"accepted", false}, {"text", "The terms."}}), "terms");
        });
    }
    // The stand-in holds its answer this long on the test's clock.
    void slowTerms(double seconds) {
        // Scripts the terms check alone; the opt-in request is not delayed by it.
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioTermsCheckRequest", V::dictionary({{"delay", seconds}}));
    }

    Screens screens;
};

TEST_F(KRXRadioConnectionControllerTest, AConnectedOptedInEntryShowsTheRootAtOnce) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto entry = KRXRadioConnectionController::rootConnectionController();
    ui().stack().pushController(entry);
    // No answer has to be waited for here, since nothing is sent, so running the ready work is
    // enough to reach the root.
    ui().runUntilIdle();
    EXPECT_TRUE(rootShown());
    EXPECT_EQ(entry->state(), KRXRadioConnectionController::kStateDone);
    EXPECT_FALSE(spinnerShown(*entry));
    EXPECT_EQ(requests("RadioTermsCheckRequest"), 0u) << "nothing sent";
    EXPECT_EQ(requests("RadioOptInRequest"), 0u);
}

TEST_F(KRXRadioConnectionControllerTest, TermsShownAreAgreedThenTheAccountOptsInAndConnects) {
    useSize(1920, 1080);
    rig->signIn(false);
    termsNotYetAccepted();
    // Switched on beforehand so that the check after the connection can show it switched off.
    KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(true);
    auto entry = KRXRadioConnectionController::rootConnectionController();
    ui().stack().pushController(entry);
    ASSERT_TRUE(spinUntil([&] { return entry->state() == KRXRadioConnectionController::kStateShowingTerms; }));
    ui().settle();
    auto* terms = dynamic_cast<GXScrollingTextControl*>(entry->view());
    ASSERT_NE(terms, nullptr) << ui().dump();
    // Agree is button 0 and Disagree is button 1; the later checks rely on this order.
    ASSERT_EQ(terms->buttons().size(), 2u);
    EXPECT_TRUE(terms->buttons()[0]->isFocused()) << "Agree has the focus";
    // The path is relative to the working directory, and a directory that already exists is no
    // error.
    std::filesystem::create_directories("test-artifacts");
    EXPECT_TRUE(ui().screenshot()->writePNGToFile("test-artifacts/radio-terms-1080.png"));

    ui().press(kGXRemotePlayPauseSelectButton);
    ASSERT_TRUE(spinUntil([&] { return rootShown(); }));
    auto agreements = radiotest::requestsOf("RadioTermsCheckRequest");
    // The same request class serves twice: the first fetches the terms, and the second carries the
    // version that was agreed to, 4 from the fixture.
    ASSERT_EQ(agreements.size(), 2u);
    EXPECT_EQ(agreements[1]["acceptedTermsVersion"], V(4)) << agreements[1].description();
    EXPECT_EQ(requests("RadioOptInRequest"), 1u);
    EXPECT_TRUE(QVAccountStore::defaultStore()->activeAccount()->hasOptedInToLumoraRadio());
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->isExplicitRadioContentAllowed());
    EXPECT_EQ(rig->client->status(), kKRXDataClientStatusConnected);
    EXPECT_EQ(signIns, 1);
    // A finished connection must no longer be the running one, or later callers would join
    // something that has already ended.
    EXPECT_FALSE(KRXRadioConnectionController::runningInstance());
}

TEST_F(KRXRadioConnectionControllerTest, DisagreeingLeavesAndAnswersNo) {
    rig->signIn(false);
    termsNotYetAccepted();
    // The handler shares ownership of the list, so the list lives as long as the controller keeps
    // the handler. A list also shows a second answer, which a single flag would hide.
    auto answers = std::make_shared<std::vector<bool>>();
    auto gate = KRXRadioConnectionController::connectionControllerWithCompletionHandler([answers](bool ok) { answers->push_back(ok); });
    ui().stack().pushController(gate);
    ASSERT_TRUE(spinUntil([&] { return gate->state() == KRXRadioConnectionController::kStateShowingTerms; }));
    // The terms arrive before they are laid out: Right moves the focus only once the buttons stand
    // in place and Agree has it.
    GXScrollingTextControl* terms = nullptr;
    // The view is fetched again on each pass, since the terms control may not be there yet on the
    // first one. If the wait fails, the message dumps the screen.
    ASSERT_TRUE(spinUntil([&] {
        ui().settle();
        terms = dynamic_cast<GXScrollingTextControl*>(gate->view());
        return terms && terms->frame().size.width > 0 && terms->buttons().size() == 2 &&
               terms->buttons()[1]->frame().size.width > 0 && terms->buttons()[0]->isFocused();
    })) << ui().dump();
    ui().press(kGXRemoteRightButton);
    ASSERT_TRUE(spinUntil([&] { return terms->buttons()[1]->isFocused(); })) << "Disagree has the focus";
    ui().press(kGXRemotePlayPauseSelectButton);
    // Leaving the stack is the sign that the gate is done; by then it must have answered exactly
    // once, with no, and sent no opt-in.
    ASSERT_TRUE(spinUntil([&] { return !gate->stack(); }));
    EXPECT_FALSE(gate->stack());
    EXPECT_EQ(*answers, std::vector<bool>{false});
    EXPECT_EQ(requests("RadioOptInRequest"), 0u);
}

TEST_F(KRXRadioConnectionControllerTest, TheWaitPromptComesAfterOneAndAHalfSeconds) {
    rig->signIn(false);
    // An answer before 1.5 s: never a prompt.
    auto quick = KRXRadioConnectionController::termsCheckConnectionControllerWithCompletionHandler([](bool) {});
    ui().stack().pushController(quick);
    ASSERT_TRUE(spinUntil([&] { return !quick->stack(); }));
    // Two seconds is past the 1.5 s limit, so a timer left over from the quick gate would have
    // fired by now.
    ui().advance(2);
    EXPECT_FALSE(spinnerShown(*quick));

    // Thirty seconds keeps the request open through both checks, at 1.4 s and at 1.51 s.
    slowTerms(30);
    auto slow = KRXRadioConnectionController::termsCheckConnectionControllerWithCompletionHandler([](bool) {});
    ui().stack().pushController(slow);
    ui().runUntilIdle();
    ASSERT_EQ(slow->state(), KRXRadioConnectionController::kStateCheckingTerms);
    ui().advance(1.4);
    EXPECT_FALSE(spinnerShown(*slow));
    ui().advance(0.11);
    ASSERT_TRUE(spinnerShown(*slow));
    EXPECT_EQ(dynamic_cast<GXWaitPromptControl*>(slow->view())->promptText(), "LoadingDataFromZelto");
    // The answer is still more than 28 s away, so the controller is taken off by hand.
    ui().stack().removeController(slow);
    ui().settle();
}

TEST_F(KRXRadioConnectionControllerTest, FailuresShowTheirAlertOnTheEntryAndAnswerNoToGates) {
    rig->signIn(false);
    // Both cases fail with the same status, 3, and the error code picks the alert: 123 gives the
    // freeloader texts, and 7 gives the radio title with the unavailable description.
    struct {
        const char* name;
        int64_t code;
        const char* primary;
        const char* secondary;
    } cases[] = {
        {"unavailable", 7, "RadioLumoraRadioTitle", "RadioUnavailableDescription"},
        {"freeloader", 123, "RadioFreeloaderAlertTitle", "RadioFreeloaderAlertBody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted again for each case and before the push, so that the new entry's check meets
        // this case's code.
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioTermsCheckRequest", V::dictionary({{"status", 3}, {"errorCode", c.code}}));
        auto entry = KRXRadioConnectionController::rootConnectionController();
        ui().stack().pushController(entry);
        ASSERT_TRUE(spinUntil([&] { return entry->state() == KRXRadioConnectionController::kStateFailed; }));
        auto* alert = dynamic_cast<GXAlertControl*>(entry->view());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->primaryText(), c.primary);
        EXPECT_EQ(alert->secondaryText(), c.secondary);
        EXPECT_TRUE(entry->stack()) << "the entry stays with its alert";
        // Takes the failed entry off, so the next case's entry does not lie on top of it.
        ui().stack().removeController(entry);
        ui().settle();
    }
}

TEST_F(KRXRadioConnectionControllerTest, ARequestLeftUnansweredFailsAfterItsTimeOut) {
    rig->signIn(false);
    slowTerms(120);
    auto answers = std::make_shared<std::vector<bool>>();
    auto gate = KRXRadioConnectionController::connectionControllerWithCompletionHandler([answers](bool ok) { answers->push_back(ok); });
    ui().stack().pushController(gate);
    ui().runUntilIdle();
    // Stops one second short of the limit, where no answer may have come yet; the next two seconds
    // end one second past it.
    ui().advance(KRXRadioConnectionController::kRequestTimeout - 1);
    EXPECT_TRUE(answers->empty());
    ui().advance(2);
    ui().settle();
    EXPECT_EQ(*answers, std::vector<bool>{false});
    EXPECT_FALSE(gate->stack());
    EXPECT_FALSE(KRXRadioConnectionController::runningInstance());
}

TEST_F(KRXRadioConnectionControllerTest, CallersJoinARunningConnectionAndEachHearsOnce) {
    rig->signIn(false);
    // The short delay keeps the entry's check open while the second caller joins.
    slowTerms(0.3);
    auto entry = KRXRadioConnectionController::rootConnectionController();
    ui().stack().pushController(entry);
    ui().runUntilIdle();
    ASSERT_EQ(KRXRadioConnectionController::runningInstance(), entry);
    auto heard = std::make_shared<std::vector<std::string>>();
    // Asking for a gate during a running connection returns that same controller and adds the
    // handler to it, so nothing new is pushed here.
    auto joined = KRXRadioConnectionController::termsCheckConnectionControllerWithCompletionHandler(
        [heard](bool ok) { heard->push_back(ok ? "terms yes" : "terms no"); });
    EXPECT_EQ(joined, entry) << "one connection at a time";
    // Just past the 0.3 s delay, so the terms answer is due.
    ui().advance(0.35);
    ASSERT_TRUE(spinUntil([&] { return !heard->empty(); }));
    // A caller that asked only for the terms check hears at the accepted terms and does not wait
    // for the opt-in or the connection.
    EXPECT_EQ(*heard, std::vector<std::string>{"terms yes"}) << "answered at the accepted terms";
    ASSERT_TRUE(spinUntil([&] { return rootShown(); })) << "the root still follows";
    // Reaching the root must not call the handler a second time.
    EXPECT_EQ(heard->size(), 1u);

    // A gate popped before its answer hears NO, once.
    auto answers = std::make_shared<std::vector<bool>>();
    slowTerms(30);
    // The first half has taken the account all the way to the root; signing in again without the
    // opt-in makes the new gate ask the service.
    rig->signIn(false);
    auto gate = KRXRadioConnectionController::connectionControllerWithCompletionHandler([answers](bool ok) { answers->push_back(ok); });
    ui().stack().pushController(gate);
    ui().runUntilIdle();
    // The answer is 30 s away, so removal alone must bring the no.
    ui().stack().removeController(gate);
    ui().settle();
    EXPECT_EQ(*answers, std::vector<bool>{false});
}

TEST_F(KRXRadioConnectionControllerTest, WithoutTheScreensAnEntryLeavesAndSaysSo) {
    // Takes back what SetUp installed. With the account connected, the absent screens are the one
    // thing that keeps the root from showing.
    KRXRadioScreensInterface::setShared(nullptr);
    // Capturing starts before the push, as the line may be logged while the entry is being pushed.
    ui().captureLog({kKRXRadioLogComponent});
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto entry = KRXRadioConnectionController::rootConnectionController();
    ui().stack().pushController(entry);
    ui().settle();
    EXPECT_FALSE(entry->stack());
    bool said = false;
    // The whole message is compared, so a change to its wording must be made here too.
    for (const auto& line : ui().logLines()) said = said || line.message == "radio root: no service";
    EXPECT_TRUE(said);
}

}  // namespace

namespace {

// Start-up installs the real metrics in place of the silent ones.
TEST_F(KRXRadioConnectionControllerTest, InstallingMakesTheRealMetrics) {
    // Replaces the maker that the fixture's constructor set, so make() must now give the store
    // metrics; TearDown clears the maker again.
    KRXRadioUtilites::install();
    auto metrics = KRXRadioMetricsController::make();
    EXPECT_TRUE(dynamic_cast<KRXRadioStoreMetricsController*>(metrics.get()));
    // Takes out the registered screens so that they do not stay behind for later tests in the same
    // process.
    KRXNativeMerchant::unregisterAllScreensForTesting();
}

}  // namespace
