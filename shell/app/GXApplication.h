#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/RecursiveMutex.h"
#include "platform/base/Value.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXApplicationTestingDelegate.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

class GXApplicationDelegate;
class GXControl;
class GXController;
class GXEvent;
class GXHIDEvent;
class GXResponder;
namespace pf {
class Notification;
class RunLoop;
class RunLoopSource;
class Timer;
}  // namespace pf

// The process's application object. It owns the shell's event queue: every event, whichever
// thread made it, is appended here and handled later on the main thread, one at a time, in the
// order of arrival. Draining is where remote input is routed: to another application in front,
// back to the shell's main menu, or to the first responder.
//
// The queue is open (events accepted), blocked (every posted event dropped, no drain) or
// flushing (after emptyQueue(), until the first accepted event: events stamped before the flush
// are dropped).
//
// Made once by the program entry, after the UI framework is up; it installs itself as the
// framework's application (GXApplicationInterface::setShared) and uninstalls itself when it goes.
class GXApplication final : public pf::Object, public GXApplicationInterface, public GXApplicationTestingDelegate {
public:
    GXApplication();

    // The live application object, or null.
    static GXApplication* sharedApplication();
    // The logger with the shell's domain and persistent components, then the components the
    // preference "LogAppenderClasses" names.
    static void _setupLogging();

    // Any thread.
    void postEvent(pf::Ref<GXEvent> event) override;
    void discardPendingEvents() override { emptyQueue(); }
    // postEvent() on the main thread, without waiting.
    void dispatchEventOnEventThread(pf::Ref<GXEvent> event);
    void emptyQueue();
    void blockEvents() override;
    void unblockEvents() override;

    GXEvent* currentEvent() const override { return _currentEvent.get(); }
    // Handed to the delegate.
    void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) override;
    void unregisterIgnorePlayPauseForClient(const std::string& client) override;
    GXResponder* firstGXResponder() const { return _firstGXResponder; }
    // Kept by the caller: the first responder lives as long as the application delegate.
    void setFirstGXResponder(GXResponder* responder) { _firstGXResponder = responder; }
    bool wantsSpaceCharacters() const override { return _wantsSpaceCharacters; }
    void setWantsSpaceCharacters(bool wants) override { _wantsSpaceCharacters = wants; }
    bool mainMenuIsOnTop() const override;
    void completeNormalApplicationDidFinishLaunching() override;
    // Not owned: the delegate lives as long as the program.
    GXApplicationDelegate* delegate() const { return _delegate; }
    void setDelegate(GXApplicationDelegate* delegate) { _delegate = delegate; }

    // Brings the main menu back (Top Menu while another application is in front) through the
    // appliance manager, which returns the main stack to its root; a handler set here replaces it.
    void showMainMenu();
    void setShowMainMenuHandler(std::function<void()> handler) { _showMainMenu = std::move(handler); }

    void setupDisplayManagement();
    void adjustToDisplayChange() override;
    void performDebugAction(const std::string& action) override;
    void applicationWillTerminate();
    void submitAggregateReportingNow() override;

    // Raw input of the remote before the framework's own handling: with another application in
    // front, the Menu button goes to it as well. Never consumes the event.
    bool _interceptHIDEvent(const GXHIDEvent& event);
    // The hook the first responder calls after every event; the answer is whether it counts as
    // handled.
    bool _processForTypeaheadWasHandledAlready(GXEvent& event, bool handled);

    // The drain, the hold filter and the forwarding, as the run-loop source runs them.
    void _handler();
    pf::Ref<GXEvent> _willSendEventForHandling(pf::Ref<GXEvent> event);
    void sendGXEventToTopApplication(const GXEvent& event);

    // Developer dumps: their lines go to the log at level 4.
    void _dumpControlGeometry();
    void _dumpBindingInfo();
    void _dumpAccessibilityTags();
    void _dumpStackGeometry();

    size_t queuedEventCountForTesting() const;

    // Control lookup by spoken name (the typeahead's phrases). The terms are matched against
    // the labels of the controls around the focused one (with focus proximity), else of the top
    // screen of the controller stack.
    bool findAndSelectControlWithAccessibilityTag(const std::string& phrase) override;
    GXControl* controlWithName(const std::vector<std::string>& terms, bool prefixMatch, bool useFocusProximity) const;

    // Named performance tests ("LogTest", "YouTubePlayTest", "ScreenSaverTest",
    // "MoviePreviewPlayTest"), started by a test harness. Each reports its start and then exactly
    // one finish or failure to the harness.
    enum class TestReport { Started, Finished, Failed };
    using TestHarness = std::function<void(TestReport report, const std::string& name, const pf::Value& results)>;
    // The platform's test reporting; none set: reports go nowhere.
    void setTestHarness(TestHarness harness) { _testHarness = std::move(harness); }
    // The YouTube channel's test screen for a test, reporting to the delegate it is given. The
    // channel installs it; while none is, "YouTubePlayTest" fails at once.
    using TestScreenMaker = std::function<pf::Ref<GXController>(const std::string& name, const pf::Value& options,
                                                                GXApplicationTestingDelegate& delegate)>;
    static void setYouTubePlayTestScreenMaker(TestScreenMaker maker);

    // Starts the named test and answers true; any other name starts nothing and answers false
    // (the platform runs no tests of its own).
    bool runTest(const std::string& name, const pf::Value& options);
    // What the tests and their screens report.
    void startedTest(const std::string& name, const pf::Value& options) override;
    void finishedTest(const std::string& name, const pf::Value& options) override;
    // Logs "NAME failed with results …" and reports the failure with {"error": description}.
    void failedTest(const std::string& name, const pf::Value& options, const pf::Error* error) override;
    // The harness's operations.
    void startedTest(const std::string& name);
    void finishedTest(const std::string& name);
    void failedTestWithResults(const std::string& name, const pf::Value& results);

    void startLogTest(const pf::Value& options);
    void startYouTubePlayTest(const pf::Value& options);
    void startScreenSaverTest(const pf::Value& options);
    void startMoviePreviewPlayTest(const pf::Value& options);
    // 60 s after the screen-saver test starts: finished when the saver still shows, else failed;
    // then a Menu press dismisses it.
    void endScreenSaverTest();
    // The offer of the movie-preview test; its "preview-url" is the clip the test plays.
    static pf::Value moviePreviewTestOffer(const std::string& previewURL);

private:
    ~GXApplication() override;

    void _stopObservingMoviePreviewTest();

    pf::Ref<GXEvent> _currentEvent;
    std::deque<pf::Ref<GXEvent>> _eventQueue;
    mutable pf::RecursiveMutex _queueLock;
    pf::Ref<pf::RunLoopSource> _source;
    pf::Ref<pf::RunLoop> _mainRunLoop;
    double _flushBeforeTimeStamp = 0;
    bool _handlingEvent = false;
    bool _eventsBlocked = false;
    bool _wantsSpaceCharacters = false;
    GXResponder* _firstGXResponder = nullptr;
    GXApplicationDelegate* _delegate = nullptr;
    std::function<void()> _showMainMenu;
    TestHarness _testHarness;
    pf::Ref<pf::Timer> _screenSaverTestTimer;
    // The two notices the movie-preview test waits for; empty while it waits for none.
    std::vector<pf::Ref<pf::Object>> _moviePreviewTestTokens;
};
