/*
 * Exercises the named performance tests that GXApplication can run, and its lookup of a control by
 * a spoken or typed phrase. The fixture gives the application a recording first responder and
 * turns its started, finished and failed reports into lines of text, so a test can compare the
 * whole sequence. A test calls runTest, then moves the harness's clock or runs the main loop until
 * the outcome arrives. Players, screen saver, merchant coordinator and typeahead phrase are shared
 * by the process, so what a test changes there has to be put back for the next one.
 */
#include "shell/app/GXApplication.h"

#include "channels/pages/KRXStoreOfferPlaybackInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/player/HNAVPlayerRegistration.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXSceneManager.h"
#include "platform/store/QVStoreConfiguration.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "store/catalog/KRXStoreOfferPlayback.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/controllers/browser/GXApplianceCategoryListProvider.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A first responder that notes "action/value" of every event it is given.
class EventRecorder final : public pf::Object, public GXResponder {
public:
    bool gxEventAction(GXEvent& event) override {
        handled.push_back(std::to_string(event.remoteAction()) + "/" + std::to_string(event.value()));
        return true;
    }
    // Key events are declined and leave no note, so handled holds just what came through
    // gxEventAction.
    bool gxKeyEvent(GXEvent&) override { return false; }
    std::vector<std::string> handled;
};

class GXApplicationPerformanceTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        KRXProcessManager::sharedInstance().resetForTesting();
        KRXSceneManager::sharedInstance().resetForTesting();
        ui();
        application = pf::make<GXApplication>();
        responder = pf::make<EventRecorder>();
        // The fixture's own reference keeps the responder alive for the whole test, whatever the
        // application does with the pointer.
        application->setFirstGXResponder(responder.get());
        application->setTestHarness([this](GXApplication::TestReport report, const std::string& name,
                                           const pf::Value& results) {
            const char* word = report == GXApplication::TestReport::Started    ? "started "
                               : report == GXApplication::TestReport::Finished ? "finished "
                                                                               : "failed ";
            // Results that are not null add a space and their error text: an error "no video"
            // gives "failed YouTubePlayTest no video". A bare "started LogTest" therefore also
            // shows that its results were null.
            reports.push_back(word + name + (results.isNull() ? "" : " " + results["error"].stringValue()));
        });
        ui().runUntilIdle();
    }
    void TearDown() override {
        // The maker is static and the YouTube test's lambda refers to that test's locals, so it
        // must not outlive the test.
        GXApplication::setYouTubePlayTestScreenMaker(nullptr);
        // A player the test presented goes, with the player classes and the store it put in place.
        QVStoreConfiguration::setBagURL(pf::URL());
        // The presentation ends while the controller factory and the player manager are still as
        // the test left them; those are cleared after it.
        GXMediaPlayerManager::sharedInstance()->endPresentation();
        GXMediaPlayerController::setFactory(nullptr);
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        // Work left over from the resets runs while the application still exists.
        ui().runUntilIdle();
        application = nullptr;
        // A coordinator left in the shared slot would follow the store's bags in every later test
        // of the process and clean up after their channels too.
        pf::Weak<KRXMerchantCoordinator> made(coordinator.get());
        coordinator = nullptr;
        // Both the fixture's reference and the shared slot must let go, and the loop must run once
        // more, before the weak reference can be expected to be empty. In a test that made no
        // coordinator it is empty from the start and the check passes.
        KRXMerchantCoordinator::setSingleton(nullptr);
        ui().runUntilIdle();
        EXPECT_FALSE(made.strongRef()) << "something still holds the test's coordinator";
        KRXProcessManager::sharedInstance().resetForTesting();
        KRXSceneManager::sharedInstance().resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    // Draining the loop here means that effects which observers put off are in place when the call
    // returns.
    void post(const char* name) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr);
        ui().runUntilIdle();
    }

    pf::Ref<GXApplication> application;
    pf::Ref<EventRecorder> responder;
    pf::Ref<KRXMerchantCoordinator> coordinator;
    std::vector<std::string> reports;
};

using GXApplicationControlLookupTest = GXApplicationPerformanceTest;

// The name doubles as the identifier, so rows of one list need different names.
pf::Ref<GXApplianceCategory> row(const std::string& name) {
    return GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(name, name, 0);
}

}  // namespace

TEST_F(GXApplicationPerformanceTest, TheLogTestStartsAndFinishesAtOnceAndUnknownNamesStartNothing) {
    LogCapture log({kKRXSystemLog});
    // Both reports are there as soon as runTest returns; the loop is not run in between.
    EXPECT_TRUE(application->runTest("LogTest", pf::Value::dictionary({{"k", "v"}})));
    EXPECT_EQ(reports, (std::vector<std::string>{"started LogTest", "finished LogTest"}));
    auto lines = log.linesOf(kKRXSystemLog);
    // rfind with position 0 is a test for a prefix, so the logged options after these words are
    // left unchecked.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("LogTest running with", 0) == 0; }));
    reports.clear();
    // Names match exactly, letter case included: "logtest" is not "LogTest". An unknown name gives
    // false and no report at all.
    for (const char* name : {"Nope", "", "logtest"}) EXPECT_FALSE(application->runTest(name, {})) << name;
    EXPECT_TRUE(reports.empty());
}

TEST_F(GXApplicationPerformanceTest, TheYouTubeTestFailsAtOnceWithoutTheChannelsScreenAndElseReportsThroughIt) {
    LogCapture log({kKRXSystemLog});
    // The result says that the name is known, not that the test went well: it is true here
    // although the test fails at once.
    EXPECT_TRUE(application->runTest("YouTubePlayTest", {}));
    // The failure is the sole report; no "started" comes before it when there is no screen to
    // start.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("failed YouTubePlayTest ", 0), 0u) << reports[0];
    EXPECT_EQ(reports[0], "failed YouTubePlayTest The YouTube channel offers no test screen");
    auto lines = log.linesOf(kKRXSystemLog);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("YouTubePlayTest failed with results", 0) == 0;
    }));

    reports.clear();
    GXApplicationTestingDelegate* delegate = nullptr;
    pf::Ref<GXViewController> screen = pf::make<GXViewController>();
    screen->setView(GXControl::control());
    // The maker gets the test's name, its options and the delegate to report to. Noting the
    // delegate's address is enough, as the application behind it belongs to the fixture and
    // outlives the screen's use of it.
    GXApplication::setYouTubePlayTestScreenMaker(
        [&](const std::string& name, const pf::Value& options, GXApplicationTestingDelegate& given) {
            EXPECT_EQ(name, "YouTubePlayTest");
            EXPECT_EQ(options["video"].stringValue(), "v1");
            delegate = &given;
            return pf::Ref<GXController>(screen);
        });
    EXPECT_TRUE(application->runTest("YouTubePlayTest", pf::Value::dictionary({{"video", "v1"}})));
    ui().runUntilIdle();
    EXPECT_EQ(GXApplicationStackManager::sharedInstance()->stack()->peekController(), screen.get());
    // The delegate handed to the screen is the application itself, so the calls below stand in for
    // a screen that plays a video.
    ASSERT_EQ(delegate, application.get());
    delegate->startedTest("YouTubePlayTest", {});
    pf::Ref<pf::Error> error = pf::Error::withDescription("Test", 3, "no video");
    delegate->failedTest("YouTubePlayTest", {}, error.get());
    // The two lines match the two delegate calls, so runTest reported nothing of its own once a
    // screen was offered. The error reaches the report as its description; its code 3 does not
    // show.
    EXPECT_EQ(reports, (std::vector<std::string>{"started YouTubePlayTest", "failed YouTubePlayTest no video"}));
}

TEST_F(GXApplicationPerformanceTest, TheScreenSaverTestChecksTheSaverAMinuteLaterThenPressesMenu) {
    struct Case {
        bool dismissEarly;
        const char* outcome;
    };
    // The two cases differ in whether the saver is still up when the minute ends. Dismissing it
    // early turns the outcome into a failure, but the Menu press follows either way.
    for (const Case& c : {Case{false, "finished ScreenSaverTest"}, Case{true, "failed ScreenSaverTest"}}) {
        reports.clear();
        responder->handled.clear();
        EXPECT_TRUE(application->runTest("ScreenSaverTest", {}));
        EXPECT_EQ(reports, (std::vector<std::string>{"started ScreenSaverTest"}));
        // At 30 seconds the saver must be showing, or the early dismissal below would prove
        // nothing.
        ui().advance(30);
        ASSERT_TRUE(KRXScreenSaverManager::sharedInstance()->isScreenSaverShowing());
        if (c.dismissEarly) post(kGXScreenSaverDismiss);
        // 30 + 29.5 brings the clock to 59.5 seconds, just short of the check.
        ui().advance(29.5);
        EXPECT_EQ(reports.size(), 1u) << "nothing is reported before the minute is up";
        EXPECT_TRUE(responder->handled.empty());
        // Now 60.5 seconds have passed, and both the outcome and the press are due.
        ui().advance(1);
        EXPECT_EQ(reports, (std::vector<std::string>{"started ScreenSaverTest", c.outcome}));
        // One event, action 1 with value 1: the press without a release.
        EXPECT_EQ(responder->handled, (std::vector<std::string>{"1/1"}));
        ui().advance(120);
        EXPECT_EQ(reports.size(), 2u) << "the test ends once";
        // In the first case nothing dismissed the saver, so the shared manager is reset before the
        // next round counts its own minute.
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        ui().runUntilIdle();
    }
}

TEST_F(GXApplicationPerformanceTest, TheMoviePreviewTestPlaysTheStoresPreviewAndEndsOnTheFirstEndOrError) {
    // A generated clip on the loopback, played for real by the system player: it plays in real
    // time, so the harness's manual clock gives way to the system's.
    pf::Clock::setCurrent(nullptr);
    const std::string folder = root().path() + "/store";
    ASSERT_TRUE(pf::createDirectory(folder + "/movies", true));
    // An empty path means that no clip could be made, so the check below stops the test before it
    // waits for a player.
    const std::string clip = vtest::TestMedia::mp4(folder + "/movies", "preview.mp4", 1);
    ASSERT_NE(clip, "");
    // The clip takes the file name that the application asks for by itself; the request checked
    // further down is for this path.
    std::filesystem::rename(clip, folder + "/movies/preview_1280.m4v");
    // The store's own copy of the preview, at the fixed preview's path beside its bag.
    vtest::MediaFileServer server(folder);
    QVStoreConfiguration::setBagURL(pf::URL::URLWithString(server.url("/bag")));
    GXMediaPlayerManager& players = *GXMediaPlayerManager::sharedInstance();
    // The reset takes registered player classes away, so it has to come before the registration.
    players._resetForTesting();
    HNAVPlayerRegisterWithPlayerManager();
    GXMediaPlayerController::install();
    KRXStoreOfferPlayback::install();
    // The store's merchant comes with a coordinator of the test's own, which the fixture drops.
    coordinator = pf::make<KRXMerchantCoordinator>();
    KRXMerchantCoordinator::setSingleton(coordinator);
    // Asking for the merchant makes sure that the store is there before a preview is requested.
    ASSERT_TRUE(coordinator->merchantWithIdentifier("lmrs"));
    // Starts a run with a fresh list, checks that nothing but the start is reported at once, then
    // runs the main loop until a second report comes. It gives false if the limit of 60 passes
    // first, and the ASSERT around each call then ends the test.
    auto play = [&](const pf::Value& options) {
        reports.clear();
        EXPECT_TRUE(application->runTest("MoviePreviewPlayTest", options));
        EXPECT_EQ(reports, (std::vector<std::string>{"started MoviePreviewPlayTest"}));
        return vtest::runMainLoopUntil([&] { return reports.size() > 1; }, 60);
    };

    // The clip plays to its end; an error after it changes nothing.
    ASSERT_TRUE(play({}));
    EXPECT_EQ(reports, (std::vector<std::string>{"started MoviePreviewPlayTest", "finished MoviePreviewPlayTest"}));
    // The controller is still presented after the clip's end; it stays until endPresentation
    // below.
    GXMediaPlayerController* shown = players.presentedController();
    ASSERT_TRUE(shown) << "presented full screen";
    EXPECT_TRUE(shown->alwaysStopPlaybackWhenPopped());
    // front() on an empty list would be undefined, hence the fatal check first.
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().target, "/movies/preview_1280.m4v");
    // Both kinds of ending are posted after the run is over, and neither may add a third report.
    post(GXMediaPlayerPlaybackError);
    post(GXMPPlaybackEnded);
    EXPECT_EQ(reports.size(), 2u) << "the test ends once";
    // The finished player is taken down so that the next run presents one of its own.
    players.endPresentation();

    // A preview the store does not have fails the test, once.
    ASSERT_TRUE(play(pf::Value::dictionary({{"preview-url", server.url("/movies/missing.m4v")}})));
    // No reason follows the name, so a playback error is reported with null results, unlike the
    // failure at the end of this test.
    EXPECT_EQ(reports, (std::vector<std::string>{"started MoviePreviewPlayTest", "failed MoviePreviewPlayTest"}));
    post(GXMPPlaybackEnded);
    EXPECT_EQ(reports.size(), 2u);
    // The entries of the offer are counted, so adding or removing one means changing this number
    // too.
    EXPECT_EQ(GXApplication::moviePreviewTestOffer("u").count(), 7u);

    // With nothing to present the test cannot end by itself, so it fails at once.
    KRXStoreOfferPlaybackInterface::setShared(nullptr);
    // Both reports must arrive within runTest, as the loop is not run before they are read. The
    // start is still reported first, which puts the failure at index 1.
    reports.clear();
    EXPECT_TRUE(application->runTest("MoviePreviewPlayTest", {}));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "failed MoviePreviewPlayTest The store offers no preview to play");
    post(GXMPPlaybackEnded);
    EXPECT_EQ(reports.size(), 2u);
}

// Runs on the same fixture under a second suite name.
TEST_F(GXApplicationControlLookupTest, APhraseFocusesTheRowItNamesNearestTheFocus) {
    auto rows = pf::make<GXApplianceCategoryListProvider>();
    // Two rows share the words "Top" and "Movies", so "rated" is what tells them apart.
    rows->setCategories({row("Top Movies"), row("Top Rated Movies"), row("The News")});
    auto list = pf::make<GXListView>();
    list->setDataSource(rows);
    list->setFrame({100, 100, 600, 300});
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(list);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // If the focus is on something other than a menu row, the cast gives null and the text "(no
    // row)" makes the failure readable.
    auto focusedText = [&] {
        auto* item = dynamic_cast<GXMenuItem*>(ui().focusedControl());
        return item ? item->text() : std::string("(no row)");
    };
    ASSERT_EQ(focusedText(), "Top Movies");
    // A word inside the row's text is enough and letter case does not count: "rated" finds "Top
    // Rated Movies". The focus is read after the harness has settled.
    EXPECT_TRUE(application->findAndSelectControlWithAccessibilityTag("rated"));
    ui().settle();
    EXPECT_EQ(focusedText(), "Top Rated Movies");
    EXPECT_TRUE(application->findAndSelectControlWithAccessibilityTag("news"));
    ui().settle();
    EXPECT_EQ(focusedText(), "The News");
    // A phrase that names no row gives false and leaves the focus where it was.
    EXPECT_FALSE(application->findAndSelectControlWithAccessibilityTag("weather"));
    EXPECT_EQ(focusedText(), "The News");
    // Typed on a hardware keyboard, the phrase travels the typeahead to the same lookup.
    pf::Ref<GXTypeaheadPhraseAccumulator> accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    // The accumulator is shared, so letters left by earlier typing would otherwise join this
    // phrase.
    accumulator->resetAndOptionallyNotifyHandler(false);
    // The keys arrive one event at a time and build up "rat", which is just the start of the word
    // "Rated", yet the focus moves from "The News" to that row.
    for (const char* key : {"R", "a", "t"}) {
        pf::Value characters = pf::Value::dictionary({{kGXKeyEventCharactersKey, key}});
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
            kGXKeyEvent, kGXEventValueButtonDown, GXCurrentTimeInSeconds(), kGXEventOriginatorKeyboard, characters);
        // The false says that nobody has handled the key yet, the condition for it to join the
        // phrase.
        application->_processForTypeaheadWasHandledAlready(*event, false);
    }
    ui().settle();
    EXPECT_EQ(focusedText(), "Top Rated Movies");
    accumulator->resetAndOptionallyNotifyHandler(false);

    // Without focus proximity the top screen is searched.
    GXControl* found = application->controlWithName({"top", "rated"}, true, false);
    auto* item = dynamic_cast<GXMenuItem*>(found);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "Top Rated Movies");
}
