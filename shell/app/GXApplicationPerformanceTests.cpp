// The named performance tests a test harness starts on the application, and what they report.
#include "shell/app/GXApplication.h"

#include "channels/pages/KRXStoreOfferPlaybackInterface.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <mutex>

namespace {

// The names are both what runTest() compares against and what the harness gets back in each
// report, so changing one changes what a harness must ask for.
constexpr const char* kLogTest = "LogTest";
constexpr const char* kYouTubePlayTest = "YouTubePlayTest";
constexpr const char* kScreenSaverTest = "ScreenSaverTest";
constexpr const char* kMoviePreviewPlayTest = "MoviePreviewPlayTest";
constexpr double kScreenSaverTestSeconds = 60;
constexpr const char* kTestErrorDomain = "GXApplicationTestErrorDomain";
// A fixed 1280-pixel-wide preview on the store's content servers. A box whose store is set up
// (a root against local services) plays that store's copy of it at the same path; a harness may
// name another clip under "preview-url" in the test's options.
constexpr const char* kMoviePreviewURL = "http://a1.lumora-previews.zelto.com/movies/preview_1280.m4v";
constexpr const char* kMoviePreviewPath = "/movies/preview_1280.m4v";

// Function-local statics are built on first use, so a channel may install its maker from another
// file's static initialiser, whatever order the files initialise in.
std::mutex& makerLock() {
    static std::mutex lock;
    return lock;
}

// Read or written only with makerLock() held; the reference itself protects nothing.
GXApplication::TestScreenMaker& youTubeTestScreenMaker() {
    static GXApplication::TestScreenMaker maker;
    return maker;
}

// A string under "preview-url" wins and is used as it stands, even when empty. Otherwise the
// store's bag URL decides: with none the fixed clip is used. With one, the leading slash of
// kMoviePreviewPath replaces the bag's whole path and keeps its scheme, host and port, so a bag at
// /init/bag.xml gives /movies/preview_1280.m4v on the same host.
std::string moviePreviewURL(const pf::Value& options) {
    const pf::Value& url = options["preview-url"];
    if (url.isString()) return url.stringValue();
    pf::URL bag = QVStoreConfiguration::bagURL();
    return bag.isNull() ? kMoviePreviewURL : pf::URL::URLWithStringRelativeToURL(kMoviePreviewPath, bag).absoluteString();
}

pf::Ref<pf::Error> testError(const std::string& description) {
    return pf::Error::withDescription(kTestErrorDomain, 1, description);
}

}  // namespace

void GXApplication::setYouTubePlayTestScreenMaker(TestScreenMaker maker) {
    // Installing an empty maker takes the test screen away again, and the YouTube test then fails
    // at once.
    std::lock_guard guard(makerLock());
    youTubeTestScreenMaker() = std::move(maker);
}

pf::Value GXApplication::moviePreviewTestOffer(const std::string& previewURL) {
    // The same dictionary serves twice in the movie-preview test: to find the merchant and to make
    // the asset. Only "preview-url" varies.
    return pf::Value::dictionary({{"KRXMusicStoreItemActionStoreOffer", "HDBUY"},
                                  {"KRXMusicStoreItemActionType", int64_t(1)},
                                  {"GXMerchantID", "lmrs"},
                                  {"mediaType", "movie"},
                                  {"preview-duration", int64_t(146355)},
                                  {"preview-url", previewURL},
                                  {"type", "dorvane-item-store-offer"}});
}

bool GXApplication::runTest(const std::string& name, const pf::Value& options) {
    // True means that the name was known, not that the test went well: a test that fails during
    // its start still answers true.
    if (name == kLogTest) startLogTest(options);
    else if (name == kYouTubePlayTest) startYouTubePlayTest(options);
    else if (name == kScreenSaverTest) startScreenSaverTest(options);
    else if (name == kMoviePreviewPlayTest) startMoviePreviewPlayTest(options);
    else return false;
    return true;
}

void GXApplication::startedTest(const std::string& name, const pf::Value&) { startedTest(name); }

void GXApplication::finishedTest(const std::string& name, const pf::Value&) { finishedTest(name); }

void GXApplication::failedTest(const std::string& name, const pf::Value&, const pf::Error* error) {
    // Without an error the results stay a null value, and that is what is logged and reported.
    pf::Value results;
    if (error) results = pf::Value::dictionary({{"error", error->localizedDescription()}});
    _KRXLog(5, kKRXSystemLog, "%@ failed with results %@", name, results);
    failedTestWithResults(name, results);
}

void GXApplication::startedTest(const std::string& name) {
    // Without a harness the report is dropped, but the test itself still runs.
    if (_testHarness) _testHarness(TestReport::Started, name, {});
}

void GXApplication::finishedTest(const std::string& name) {
    if (_testHarness) _testHarness(TestReport::Finished, name, {});
}

void GXApplication::failedTestWithResults(const std::string& name, const pf::Value& results) {
    if (_testHarness) _testHarness(TestReport::Failed, name, results);
}

void GXApplication::startLogTest(const pf::Value& options) {
    // Starts and finishes within the call, so both reports have reached the harness before
    // runTest() returns.
    startedTest(kLogTest);
    _KRXLog(3, kKRXSystemLog, "LogTest running with %@", options);
    finishedTest(kLogTest);
}

void GXApplication::startYouTubePlayTest(const pf::Value& options) {
    _KRXLog(5, kKRXSystemLog, "YouTubePlayTest running with %@", options);
    TestScreenMaker maker;
    {
        // The maker is copied under the lock and called after it is released. Calling it with the
        // lock held would deadlock if the maker installed another one, since std::mutex is not
        // recursive.
        std::lock_guard guard(makerLock());
        maker = youTubeTestScreenMaker();
    }
    // The application is passed as the delegate, and the screen reports the start and the end of
    // the test through it; this method reports only the failure to get a screen.
    pf::Ref<GXController> screen = maker ? maker(kYouTubePlayTest, options, *this) : nullptr;
    if (!screen) {
        pf::Ref<pf::Error> error = testError("The YouTube channel offers no test screen");
        failedTest(kYouTubePlayTest, options, error.get());
        return;
    }
    GXApplicationStackManager::sharedInstance()->stack()->pushController(screen);
}

void GXApplication::startScreenSaverTest(const pf::Value& options) {
    _KRXLog(3, kKRXSystemLog, "ScreenSaverTest running with %@", options);
    startedTest(kScreenSaverTest);
    KRXScreenSaverManager::sharedInstance()->showScreenSaver();
    // One check per run: a second start replaces the first one's.
    if (_screenSaverTestTimer) _screenSaverTestTimer->invalidate();
    // Held weakly, so a pending check does not keep the application alive for the rest of the
    // minute.
    pf::Weak<GXApplication> weakSelf(this);
    _screenSaverTestTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kScreenSaverTestSeconds, false, [weakSelf](pf::Timer*) {
            if (auto self = weakSelf.strongRef()) self->endScreenSaverTest();
        });
}

void GXApplication::endScreenSaverTest() {
    // The timer has fired; dropping it leaves a later start nothing old to invalidate.
    _screenSaverTestTimer = nullptr;
    if (KRXScreenSaverManager::sharedInstance()->isScreenSaverShowing()) {
        finishedTest(kScreenSaverTest);
    } else {
        _KRXLog(5, kKRXSystemLog, "ScreenSaverTest failed");
        failedTestWithResults(kScreenSaverTest, {});
    }
    // Posted whatever the verdict, and only after the saver's state was read, so the press cannot
    // influence the result. It goes through the event queue like any other press.
    postEvent(GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown));
}

void GXApplication::startMoviePreviewPlayTest(const pf::Value& options) {
    _KRXLog(3, kKRXSystemLog, "MoviePreviewPlayTest running with %@", options);
    startedTest(kMoviePreviewPlayTest);
    // A second start while the first is still playing drops the first run's observers; otherwise
    // one ending would be reported twice.
    _stopObservingMoviePreviewTest();

    // The first end or error ends the test; both observations go with it.
    pf::Weak<GXApplication> weakSelf(this);
    // Builds the block for one kind of ending: ending(true) reports a finish, ending(false) a
    // failure.
    auto ending = [weakSelf](bool finished) {
        return [weakSelf, finished](pf::Notification*) {
            auto self = weakSelf.strongRef();
            // An empty token list means that the test has already ended, so a late second notice
            // is ignored. The list is emptied before the report goes out, so a harness that starts
            // the test again from inside its report keeps its new observers.
            if (!self || self->_moviePreviewTestTokens.empty()) return;
            self->_stopObservingMoviePreviewTest();
            if (finished) self->finishedTest(kMoviePreviewPlayTest);
            else self->failedTestWithResults(kMoviePreviewPlayTest, {});
        };
    };
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are in place before anything plays, so a playback that fails at once still
    // ends the test.
    _moviePreviewTestTokens.push_back(
        center->addObserverForNameObjectQueueUsingBlock(GXMPPlaybackEnded, nullptr, nullptr, ending(true)));
    _moviePreviewTestTokens.push_back(
        center->addObserverForNameObjectQueueUsingBlock(GXMediaPlayerPlaybackError, nullptr, nullptr, ending(false)));

    pf::Value offer = moviePreviewTestOffer(moviePreviewURL(options));
    pf::Ref<GXMerchant> merchant = GXMerchant::merchantForObject(offer);
    KRXStoreOfferPlaybackInterface* catalog = KRXStoreOfferPlaybackInterface::shared();
    // A missing merchant or catalog leaves the asset null, which leads to the same failure path as
    // an offer without a preview.
    pf::IRef<GXMediaAsset> asset = merchant && catalog ? catalog->mediaAssetForStoreOffer(offer) : nullptr;
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (!asset || !players) {
        // Nothing will play, so nothing would ever end the test.
        _stopObservingMoviePreviewTest();
        // The second text also covers a missing catalog or player manager.
        pf::Ref<pf::Error> error = testError(!merchant ? "The store's merchant is not known"
                                                       : "The store offers no preview to play");
        failedTest(kMoviePreviewPlayTest, options, error.get());
        return;
    }
    // Returns without waiting for the clip; one of the two notices reports the result later.
    players->presentMediaAsset(asset, pf::Value::dictionary({{"alwaysStopPlaybackWhenPopped", true}}));
}

void GXApplication::_stopObservingMoviePreviewTest() {
    // Does nothing when no test is waiting, so callers need not check first.
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& token : _moviePreviewTestTokens) center->removeObserver(token.get());
    _moviePreviewTestTokens.clear();
}
