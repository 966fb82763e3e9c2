/*
 * Checks how the delegate reacts to single events: launch URLs, a changed version, the exit of
 * another application, cookies left over, a supervised set-up request and an outdated screen saver
 * choice. Each test calls the handler directly instead of launching, on a box marked as set up.
 * Delayed work is driven by the harness, so it shows after `advance` or `settle`. The recording
 * services both log calls and give prepared answers through `yes`, `strings` and `controllers`,
 * which a test must fill before it calls the delegate.
 */
#include "shell/app/HNAppDelegate.h"

#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXProcessManager.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/app/RecordingStartupServices.h"
#include "tests/support/TestRoot.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Empty on purpose: the stack reports class names, so two distinct types are enough to tell which
// factory's screen is up.
class NoticeScreen final : public GXController {};
class NewFeaturesScreen final : public GXController {};

class HNAppDelegateSystemEventsTest : public vtest::UIHarnessTest {
protected:
    // The process manager is shared by the whole process, so it is reset here and again in
    // TearDown; otherwise a front application set by one test would reach the next. The delegate
    // is made after the recording services are in place.
    void SetUp() override {
        KRXProcessManager::sharedInstance().resetForTesting();
        ui();
        services = std::make_unique<RecordingStartupServices>();
        delegate = pf::make<HNAppDelegate>(nullptr);
        preferences()->setBoolForKey(true, "KRXSetupDone");
    }
    // Runs against the order of SetUp: the delegate goes before the services it calls, and the
    // harness is taken down last.
    void TearDown() override {
        delegate = nullptr;
        services.reset();
        KRXProcessManager::sharedInstance().resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<KRXPreferences> preferences() { return KRXPreferences::preferencesForDomain("com.zelto.dorvane"); }
    // Names come topmost first: a screen pushed over a `GXContentController` is listed ahead of
    // it.
    std::vector<std::string> stackClasses() {
        std::vector<std::string> names;
        for (const auto& info : ui().controllerStack()) names.push_back(info.className);
        return names;
    }

    std::unique_ptr<RecordingStartupServices> services;
    pf::Ref<HNAppDelegate> delegate;
};

TEST_F(HNAppDelegateSystemEventsTest, LaunchURLActionsRunForTheirSendersWithTypedParameters) {
    std::vector<pf::Value> runs;
    // An action gives its class and method names, the senders allowed to use it, its parameters
    // with their types, and the block to run.
    delegate->addLaunchURLAction({"C", "M", {"com.zelto.test"}, {{"n", "integer"}},
                                  [&runs](const pf::Value& parameters) { runs.push_back(parameters); }});
    delegate->addLaunchURLAction({"C", "Words", {"com.zelto.test"}, {{"a", "string"}, {"b", "string"}, {"c", "string"}},
                                  [&runs](const pf::Value& parameters) { runs.push_back(parameters); }});
    struct Case {
        const char* url;
        const char* sender;
        bool runs;
    };
    // Pairs in the query are parted by `+`, and the values are percent-decoded: `%34%32` becomes
    // the text 42, which passes as an integer. A case fails on a sender not listed, a value that
    // is no integer, an unknown method, a missing class, or a second `=` inside one pair.
    const Case cases[] = {
        {"vimmera://open/x?Class=C+Method=M+n=%34%32", "com.zelto.test", true},
        {"vimmera://open/x?Class=C+Method=M+n=%34%32", "x.y", false},
        {"vimmera://open/x?Class=C+Method=M+n=abc", "com.zelto.test", false},
        {"vimmera://open/x?Class=C+Method=Other+n=1", "com.zelto.test", false},
        {"vimmera://open/x?Method=M+n=1", "com.zelto.test", false},
        {"vimmera://open/x?Class=C+Method=Words+a=1+b=2+c=3", "com.zelto.test", true},
        {"vimmera://open/x?Class=C+Method=Words+a=1=2+b=2+c=3", "com.zelto.test", false},
        {"vimmera://open/x?Class=C+Method=M+n=%FF", "com.zelto.test", false},
    };
    for (const auto& c : cases) {
        runs.clear();
        // The answer is true for refused URLs as well, so it says nothing about whether an action
        // ran; `runs` has to be looked at.
        EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(c.url, c.sender, pf::Value()));
        // The action is delayed by 0.1 s. The two steps bracket that moment: nothing has run at
        // 0.09 s, and at 0.11 s an accepted URL has run once.
        ui().advance(0.09);
        EXPECT_TRUE(runs.empty()) << "not before 0.1 s: " << c.url;
        ui().advance(0.02);
        EXPECT_EQ(runs.size(), c.runs ? 1u : 0u) << c.url << " from " << c.sender;
    }
    // The loop ends on a refused URL and leaves `runs` empty, so an accepted one is sent again to
    // look at what the block receives.
    runs.clear();
    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation(
        "vimmera://open/x?Class=C+Method=M+n=%34%32", "com.zelto.test", pf::Value()));
    ui().advance(0.2);
    ASSERT_EQ(runs.size(), 1u);
    // The declared type is applied, giving the number 42 and not a text. The `Class` pair is
    // handed over along with the declared parameters.
    EXPECT_EQ(runs[0]["n"], pf::Value(42));
    EXPECT_EQ(runs[0]["Class"], pf::Value("C"));
}

TEST_F(HNAppDelegateSystemEventsTest, LaunchURLsAreIgnoredBeforeSetUpIsDone) {
    int runs = 0;
    // The sender is allowed and no parameters are declared, so the set-up flag is the one thing
    // that can hold this action back.
    delegate->addLaunchURLAction({"C", "M", {"com.zelto.test"}, {}, [&runs](const pf::Value&) { ++runs; }});
    preferences()->setBoolForKey(false, "KRXSetupDone");
    EXPECT_TRUE(delegate->applicationOpenURLSourceApplicationAnnotation("vimmera://x/y?Class=C+Method=M",
                                                                        "com.zelto.test", pf::Value()));
    ui().advance(1);
    EXPECT_EQ(runs, 0);
}

TEST_F(HNAppDelegateSystemEventsTest, WhatsNewFollowsTheVersionUpdatedFrom) {
    struct Case {
        const char* stored;
        const char* running;
        bool shows;
    };
    // The screen is due when the stored version is older than the running one. Equal versions do
    // not show it, nor does a step down from 8.0 to 7.2.
    const Case cases[] = {{"7.1", "7.2", true}, {"7.2", "7.2", false}, {"6.9", "7.0", true}, {"8.0", "7.2", false}};
    for (const auto& c : cases) {
        // Lives for one pass, so each case has its own running version.
        vtest::VersionedMainBundle bundle(root(), c.running);
        // Must be put back each time: the 7.2 to 7.2 case leaves it true, and the 6.9 case after
        // it expects the screen.
        preferences()->setBoolForKey(false, "SkipWhatsNew");
        preferences()->setObjectForKey(c.stored, "LastUpdatedFromKRX");
        delegate->_determineIfWhatsNewShouldBeShown();
        EXPECT_EQ(delegate->shouldShowWhatsNew(), c.shows) << c.stored << " -> " << c.running;
        EXPECT_EQ(preferences()->boolForKeyDefaultValue("SkipWhatsNew", false), !c.shows);
    }
}

TEST_F(HNAppDelegateSystemEventsTest, PrivacyNoticeComesFirstAndWhatsNewFollowsWhenItGoes) {
    // 7.1 to 7.2 makes the new-features screen due, so its absence at first can be put down to the
    // notice.
    vtest::VersionedMainBundle bundle(root(), "7.2");
    preferences()->setObjectForKey("7.1", "LastUpdatedFromKRX");
    delegate->_determineIfWhatsNewShouldBeShown();
    // Gives the stack a screen that stays beneath both post-boot screens and is still there at the
    // end.
    ui().pushController(GXController::controllerWithContentControl(pf::make<GXControl>()));
    services->yes.insert("HNPostBootScreens privacyNoticeNeedsToBeShown");
    services->controllers["HNPostBootScreens makePrivacyNoticeController"] = [] { return pf::make<NoticeScreen>(); };
    services->controllers["HNPostBootScreens makeNewFeaturesController"] = [] { return pf::make<NewFeaturesScreen>(); };
    delegate->_startAnyPostBootActions();
    ui().settle();
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"NoticeScreen", "GXContentController"}));
    // Taking the notice off is what brings the next screen; `_startAnyPostBootActions` is not
    // called a second time.
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(stackClasses(), (std::vector<std::string>{"NewFeaturesScreen", "GXContentController"}));
}

TEST_F(HNAppDelegateSystemEventsTest, EndOfTheApplicationInFrontBringsTheShellBack) {
    auto& processes = KRXProcessManager::sharedInstance();
    // The second call replaces the first, so `com.zelto.first` is no longer in front when its exit
    // is reported. That exit and the empty name must both activate nothing.
    processes.setFrontApplicationForTesting("com.zelto.first");
    processes.setFrontApplicationForTesting("com.zelto.second");
    delegate->_handleProcessDidExit("com.zelto.first");
    delegate->_handleProcessDidExit("");
    EXPECT_TRUE(processes.activationsForTesting().empty()) << "the shell stays where it is";
    delegate->_handleProcessDidExit("com.zelto.second");
    EXPECT_EQ(processes.activationsForTesting(), (std::vector<std::string>{"shell -"}));
}

TEST_F(HNAppDelegateSystemEventsTest, SessionCookiesLeftFromTheLastRunAreEaten) {
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    // No maximum age makes this a session cookie; the other one has 3600 seconds and must stay.
    auto session = pf::HTTPCookie::cookieWithProperties(pf::Value::dictionary(
        {{pf::PFHTTPCookieName, "s"}, {pf::PFHTTPCookieValue, "1"}, {pf::PFHTTPCookieDomain, "127.0.0.1"},
         {pf::PFHTTPCookiePath, "/"}}));
    auto lasting = pf::HTTPCookie::cookieWithProperties(pf::Value::dictionary(
        {{pf::PFHTTPCookieName, "l"}, {pf::PFHTTPCookieValue, "1"}, {pf::PFHTTPCookieDomain, "127.0.0.1"},
         {pf::PFHTTPCookiePath, "/"}, {pf::PFHTTPCookieMaximumAge, "3600"}}));
    ASSERT_TRUE(session && lasting);
    storage->setCookie(session);
    storage->setCookie(lasting);
    delegate->_eatLeftoverCookies();
    std::vector<std::string> names;
    for (const auto& cookie : storage->cookies()) names.push_back(cookie->name());
    EXPECT_EQ(names, (std::vector<std::string>{"l"}));
    // The storage is shared by the process, so the cookie that stayed is taken out before another
    // test can find it.
    storage->deleteCookie(*lasting);
}

// The box starts again over what its last run kept: the signed-in cookie is there after the
// start-up's clean-up; the last run's session cookie never came back.
TEST_F(HNAppDelegateSystemEventsTest, CookiesKeptByTheLastRunOutliveTheStartUpCleanUp) {
    vtest::TestRoot box;
    {
        // Stands for the last run: a second storage over a second keychain object, opened on the
        // same path and key path as the shared one. `synchronize` writes the cookies out, and the
        // block lets go of these objects before the shared storage is read.
        auto shared = pf::Keychain::sharedInstance();
        auto lastRun = pf::make<pf::HTTPCookieStorage>(pf::make<pf::Keychain>(shared->path(), shared->keyPath()));
        pf::URL site = pf::URL::URLWithString("http://127.0.0.1/");
        lastRun->setCookie(pf::HTTPCookie::cookieWithSetCookieString("s=1", site, pf::Date::now()));
        lastRun->setCookie(pf::HTTPCookie::cookieWithSetCookieString("l=1; Max-Age=3600", site, pf::Date::now()));
        lastRun->synchronize();
    }
    delegate->_eatLeftoverCookies();
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    std::vector<std::string> names;
    for (const auto& cookie : storage->cookies()) names.push_back(cookie->name());
    EXPECT_EQ(names, (std::vector<std::string>{"l"}));
    // Empties the shared storage and then writes that state out, so neither memory nor the kept
    // copy holds the cookie.
    storage->removeAllCookies();
    storage->synchronize();
}

TEST_F(HNAppDelegateSystemEventsTest, SupervisedSetUpRequestOfASetUpBoxIsAnsweredAsFailed) {
    // The answer is a system notification, so the test listens through an observer of its own,
    // registered before the request is made.
    auto observer = pf::SystemNotifications::create();
    ASSERT_TRUE(observer);
    std::vector<std::string> heard;
    observer->addObserverForName("com.zelto.vimmera.configurator.setup-failed.completed",
                                 [&heard](const std::string& name) { heard.push_back(name); });
    delegate->_startSupervisedSetup(nullptr);
    // Delivery is not immediate: the loop moves on in steps of 0.01 s, up to 0.5 s, and stops once
    // something is heard.
    for (int pass = 0; pass < 50 && heard.empty(); ++pass) ui().advance(0.01);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(HNAppDelegateSystemEventsTest, DefaultAnimalPhotosBecomeNatureOncePerBox) {
    // The test leaves this answer at animals for both calls, so the single change below must come
    // from the mark kept in the preferences, not from a changed collection.
    services->strings["KRXScreenSaverPhotos screenSaverTypeOfStoredCollection"] =
        "KRXScreenSaverArchiverTypeDefaultAnimalPhotos";
    delegate->_adjustScreenSaverPreferences();
    delegate->_adjustScreenSaverPreferences();
    EXPECT_EQ(services->callsStartingWith("KRXScreenSaverPhotos useDefaultPhotosCollection").size(), 1u);
    EXPECT_TRUE(preferences()->boolForKeyDefaultValue("KRXNatureUpgrade", false));
}

}  // namespace
