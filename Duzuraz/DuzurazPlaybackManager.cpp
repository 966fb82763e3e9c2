/*
 * Runs one title at a time, with mState as its spine: 0 idle, 1 opening, 2 open, 3 ended and
 * awaiting its close, 4 closing. An open works on its own thread, is admitted under
 * mPlaybackCommandLock and reaches the bridge through the core; the library answers through the
 * listener and the host. Outcomes leave as notifications, and mOpenNotificationSent keeps a later
 * library outcome of the same open quiet. While a title is open, updatePts turns byte counts into
 * bandwidth samples. mLock guards the plain fields; mOpenRequestLock orders an open's request
 * against a close.
 */
#include "Duzuraz/DuzurazPlaybackManager.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazMedia.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/HttpCookieManager.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "Duzuraz/ServiceRequest.h"
#include "Duzuraz/URLEncode.h"
#include "Duzuraz/VelornManifestUtilities.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/network/InterfaceCounters.h"
#include "platform/services/KRXLog.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IStreamingNotifiee.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <thread>

namespace {

// Error codes of the facade's own domain that the open and the close use.
constexpr int64_t kErrorOpenFailed = 139;
// Refuses an open without a registered library, and is also shown when a service report forces a
// sign-out.
constexpr int64_t kErrorNotSignedIn = 113;
constexpr int64_t kErrorNetworking = 108;
// Covers an open without a movie id as well as the bridge's own "bad parameter" answer.
constexpr int64_t kErrorBadTitle = 144;
constexpr int64_t kErrorAlreadyOpen = 145;
// Also the answer to a subtitle choice made while no title is open.
constexpr int64_t kErrorNothingToClose = 146;
// The one refusal that leaves the progress flag set, because the flag belongs to the open already
// running.
constexpr int64_t kErrorOpenRunning = 147;
// Carries the service's own message as its description.
constexpr int64_t kErrorServiceMessage = 2000;

// Reading a number that came as a number or as decimal text.
int64_t integerOf(const pf::Value& value) {
    // Both forms give the same number: the text "42" and the number 42 give 42.
    if (value.isString()) return pf::intValue(value.stringValue());
    return value.intValue();
}

// The wall date goes only into what the service is told as a date; durations count on the
// monotonic clock.
double wallNow() { return pf::Clock::currentDate().timeIntervalSince1970(); }

void post(const std::string& name, const pf::Value& userInfo = pf::Value()) {
    Duzuraz::sharedInstance()->postNotificationNameObjectUserInfo(name, nullptr, userInfo);
}

pf::Value errorInfo(const pf::Ref<pf::Error>& error) {
    return pf::Value::dictionary({{DuzurazNotificationUserInfoError, pf::Value(pf::Ref<pf::Object>(error))}});
}

// A bookmark lives on the service: anything else would let a feed make the box fetch an address
// of its choosing.
bool isServiceBookmarkURL(const std::string& text) {
    // Text that does not parse as an address, a scheme other than https and an empty host are
    // refused before the host is compared with anything.
    const pf::URL url = pf::URL::URLWithString(text);
    if (!url || pf::lowercase(url.scheme()) != "https") return false;
    const std::string host = pf::lowercase(url.host());
    if (host.empty()) return false;
    const std::optional<std::string> api = Duzuraz::sharedInstance()->apiServerHostname();
    // The API host may be named with its port.
    const std::string authority = url.port() >= 0 ? host + ":" + std::to_string(url.port()) : host;
    if (api && (pf::lowercase(*api) == host || pf::lowercase(*api) == authority)) return true;
    const std::string domain = kDuzurazServiceDomain;
    // The dot is part of the compared ending, so a host that merely ends in the same letters as
    // the domain does not match; the domain itself and its subdomains do.
    return host == domain || (host.size() > domain.size() && host.ends_with("." + domain));
}

}  // namespace

bool DuzurazPlaybackCore::isRegistered() {
    duzuraz::VazLib* lib = Duzuraz::sharedInstance()->vazLib();
    // Without a library object the answer is "not registered", which makes openAsync refuse the
    // open.
    return lib && lib->isRegistered();
}

void DuzurazPlaybackCore::open(uint32_t titleId, int32_t trackerId, const pf::Value& params) {
    DuzurazMedia::sharedInstance()->openTrackIdParamsPlaybackType(titleId, trackerId, params, pf::Value(int64_t(1)));
}

// A name outside these five sends nothing and reports nothing.
void DuzurazPlaybackCore::command(const std::string& name, int32_t ms) {
    pf::Ref<DuzurazMedia> media = DuzurazMedia::sharedInstance();
    if (name == "play") media->play(ms);
    else if (name == "pause") media->pause(ms);
    else if (name == "unpause") media->unpause(ms);
    else if (name == "reposition") media->reposition(ms);
    else if (name == "stop") media->stop(ms);
}

void DuzurazPlaybackCore::close() { DuzurazMedia::sharedInstance()->close(); }

void DuzurazPlaybackCore::prefetch(const pf::Value& args) { DuzurazMedia::sharedInstance()->prefetch(args); }

// --- Listener -------------------------------------------------------------------------------

namespace duzuraz::velorn {

// The pointer arrives untyped and is cast without a check, so the library has to pass a
// MovieDetails. The snapshot is taken here, during the call, so that the manager works on its own
// value afterwards.
void DuzurazMediaControlListener::openComplete(void* details) {
    if (!details) return;
    const auto* movie = static_cast<const mediacontrol::MovieDetails*>(details);
    DuzurazPlaybackManager::sharedInstance()->mediaOpenComplete(movie->snapshot(), movie->movieDownloader());
}

void DuzurazMediaControlListener::subtitlesDidStartLoad() {
    DuzurazPlaybackManager::sharedInstance()->mediaWillLoadSubtitles();
}

void DuzurazMediaControlListener::subtitlesDidFinishLoad(void* subtitles) {
    DuzurazPlaybackManager::sharedInstance()->mediaDidLoadSubtitles(subtitles);
}

// The library's code is wrapped as an error object here, since the manager stores errors and not
// codes.
void DuzurazMediaControlListener::subtitlesDidFailWithError(int32_t trackIndex, DZErrors error) {
    DuzurazPlaybackManager::sharedInstance()->mediaDidFailLoadSubtitles(
        trackIndex, DuzurazError::vizoErrorWithCodeUnderlyingError(error, nullptr));
}

}  // namespace duzuraz::velorn

// --- Manager --------------------------------------------------------------------------------

pf::Ref<DuzurazPlaybackManager> DuzurazPlaybackManager::sharedInstance() {
    // Never freed, as the facade: the library's threads may call in until the process's very end.
    static const pf::Ref<DuzurazPlaybackManager>* instance =
        new pf::Ref<DuzurazPlaybackManager>(pf::make<DuzurazPlaybackManager>());
    return *instance;
}

DuzurazPlaybackManager::DuzurazPlaybackManager() : mCore(std::make_shared<DuzurazPlaybackCore>()) {}

DuzurazPlaybackManager::~DuzurazPlaybackManager() {
    // The control was given a reference to the listener, so the listener has to be removed before
    // the member that owns it is destroyed.
    if (mMediaControl && mMediaControlListener) mMediaControl->removeListener(*mMediaControlListener);
}

// Puts the playback fields back to their starting values, including the clocks a test installed.
// The media control and its listener stay as they were set.
void DuzurazPlaybackManager::resetForTesting() {
    {
        std::lock_guard guard(mLock);
        mCore = std::make_shared<DuzurazPlaybackCore>();
        mOpenNotificationSent = false;
        mIsAc3Enabled = false;
        mMovieDetails = pf::Value();
        mMovieDownloader.reset();
        mErrorStack = pf::Value::array();
        mReportableActionId = pf::Value();
        mNetworkInterfaceType = 0;
        mSampleReportWindow = 10.0;
        mLastKnownMappedVideoBitrate = 0;
        mMonotonicClock = nullptr;
        mWallClock = nullptr;
        // Comes after the sample window is reset, because newBwEntry sizes the record from it.
        mBwEntry = newBwEntry();
        mStalled = false;
        mTotalNumberOfStalls = 0;
        mTotalBytesTransferred = 0;
        mObservedBitrate = 0;
        mPollNetworkInterface = true;
        mPlaylistDetails.reset();
        mAudioSelectLanguage.reset();
        mAudioSelectDescription.reset();
        mLastSubtitleFailureIndex = 0;
        mLastSubtitleFailure = nullptr;
    }
    // Called outside the block above: it takes mLock itself and invalidates the timer with that
    // lock released.
    cancelUpdateTimer();
    mTrickplayIsOn.store(false);
    mState.store(0);
    mPlaybackCommandInProgress.store(false);
}

// A null core brings the real one back, so mCore is never left empty.
void DuzurazPlaybackManager::setCoreForTesting(std::shared_ptr<DuzurazPlaybackCore> core) {
    std::lock_guard guard(mLock);
    mCore = core ? std::move(core) : std::make_shared<DuzurazPlaybackCore>();
}

// Hands out a shared pointer, so a call running on the old core stays valid when a test swaps the
// core meanwhile.
std::shared_ptr<DuzurazPlaybackCore> DuzurazPlaybackManager::core() const {
    std::lock_guard guard(mLock);
    return mCore;
}

// The new listener is made before the lock is taken. A null control is allowed: it detaches the
// present one, and innerControl then answers null.
void DuzurazPlaybackManager::setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) {
    auto listener = std::make_unique<duzuraz::velorn::DuzurazMediaControlListener>();
    std::lock_guard guard(mLock);
    // The old listener leaves the control it was added to before it goes.
    if (mMediaControl && mMediaControlListener) mMediaControl->removeListener(*mMediaControlListener);
    mMediaControlListener = std::move(listener);
    mMediaControl = std::move(mediaControl);
    if (mMediaControl) mMediaControl->addListener(*mMediaControlListener);
}

std::shared_ptr<duzuraz::mediacontrol::IMediaControl> DuzurazPlaybackManager::mediaControl() const {
    std::lock_guard guard(mLock);
    return mMediaControl;
}

// These reads take mLock because the open's own thread and the library's callbacks write the same
// fields.
bool DuzurazPlaybackManager::openNotificationSent() const {
    std::lock_guard guard(mLock);
    return mOpenNotificationSent;
}
bool DuzurazPlaybackManager::isAc3Enabled() const {
    std::lock_guard guard(mLock);
    return mIsAc3Enabled;
}
pf::Value DuzurazPlaybackManager::movieDetails() const {
    std::lock_guard guard(mLock);
    return mMovieDetails;
}
pf::Value DuzurazPlaybackManager::reportableActionId() const {
    std::lock_guard guard(mLock);
    return mReportableActionId;
}
pf::Value DuzurazPlaybackManager::errorStack() const {
    std::lock_guard guard(mLock);
    return mErrorStack;
}
double DuzurazPlaybackManager::sampleReportWindow() const {
    std::lock_guard guard(mLock);
    return mSampleReportWindow;
}
int32_t DuzurazPlaybackManager::networkInterfaceType() const {
    std::lock_guard guard(mLock);
    return mNetworkInterfaceType;
}
void DuzurazPlaybackManager::setNetworkInterfaceType(int32_t type) {
    std::lock_guard guard(mLock);
    mNetworkInterfaceType = type;
}

// Bytes received on the current interface, or -1 when the type is unknown or its counter cannot be
// read. Type 2 looks up "wired"; type 0 gives -1. The positions in kTypes have to agree with
// networkTypeStringToType.
int64_t DuzurazPlaybackManager::bytesForInterface() const {
    static const char* const kTypes[] = {nullptr, "wifi", "wired", "mobile"};
    const int32_t type = networkInterfaceType();
    if (type < 1 || type > 3) return -1;
    const std::optional<uint64_t> bytes = pf::InterfaceCounters::shared().receivedBytesForType(kTypes[type]);
    return bytes ? static_cast<int64_t>(*bytes) : -1;
}

// --- Open -----------------------------------------------------------------------------------

void DuzurazPlaybackManager::open(const pf::Value& params) {
    // The thread's block holds its own reference, and the caller gets no result: success or
    // failure comes as a notification.
    pf::Ref<DuzurazPlaybackManager> self(this);
    pf::Thread::detachNewThreadWithNameBlock("DuzurazPlaybackOpen", [self, params] { self->openAsync(params); });
}

// Three ways to say no. KeepProgress only posts the failure, ClearProgressOnly also frees the
// progress flag but leaves the state, and the remaining case also returns the state to idle and
// drops the title. Callers release mPlaybackCommandLock before they come here, since the last two
// ways take it again.
void DuzurazPlaybackManager::refuseOpen(int64_t code, Refusal refusal) {
    const pf::Value info = errorInfo(DuzurazError::duzurazErrorWithCodeUnderlyingError(code, nullptr));
    if (refusal != Refusal::KeepProgress && refusal != Refusal::ClearProgressOnly) {
        postMediaOpenFailureClearProgress(info, true);
        return;
    }
    // Another open, or a title playing, stays as it was: only this open's own flag goes.
    if (refusal == Refusal::ClearProgressOnly) {
        postOpenOutcome(DuzurazDidFailMediaOpenNotification, info);
        return;
    }
    post(DuzurazDidFailMediaOpenNotification, info);
}

// An open ends on the main thread, in the turn that delivers its outcome: the observers hear it
// with the manager free for the next open, and whoever finds the manager free has heard it, so
// the outcome of an open never reaches them after an open let in after it (as an aborted open's
// failure once did, taken for the next open's).
void DuzurazPlaybackManager::postOpenOutcome(const std::string& name, const pf::Value& userInfo) {
    // The flag is cleared under the lock that openAsync holds while it admits an open, so the two
    // cannot overlap. For the same reason a caller must not hold that lock when the block runs.
    pf::Ref<DuzurazPlaybackManager> self(this);
    Duzuraz::sharedInstance()->postNotificationNameObjectUserInfoBeforeDelivery(name, nullptr, userInfo, [self] {
        std::lock_guard command(self->mPlaybackCommandLock);
        self->mPlaybackCommandInProgress.store(false);
    });
}

// Works in stages: admission under the command lock, a reset of the measurements, the parameters
// put in the bridge's form, and the request to the bridge. A failure before the request goes
// through refuseOpen; later ones arrive from the library.
void DuzurazPlaybackManager::openAsync(const pf::Value& params) {
    pf::Value coreParams = pf::Value::dictionary();
    // The last title's header downloads, let go of after the lock (their end waits for their threads).
    std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> previousDownloads;
    uint64_t serial = 0;
    {
        std::unique_lock command(mPlaybackCommandLock);
        // Tested and set under one lock, so of two opens arriving together one is admitted and the
        // other gets 147.
        if (mPlaybackCommandInProgress.load()) {
            command.unlock();
            refuseOpen(kErrorOpenRunning, Refusal::KeepProgress);
            return;
        }
        mPlaybackCommandInProgress.store(true);
        // From here on the flag is this open's own, so the refusals below have to clear it;
        // otherwise later opens would be turned away as if this one still ran.
        if (!core()->isRegistered()) {
            command.unlock();
            refuseOpen(kErrorNotSignedIn, Refusal::ClearProgressOnly);
            return;
        }
        // State 3 and state 4 refuse too: an ended title has to be closed, and that close
        // answered, before the next open.
        if (mState.load() != 0) {
            command.unlock();
            refuseOpen(kErrorAlreadyOpen, Refusal::ClearProgressOnly);
            return;
        }
        // Only an admitted open starts the playlist builder and the header downloads afresh: an
        // open refused above must leave those of the open under way alone (cleared under it, that
        // open found no header downloads for its master playlist and failed with no CDN). Done
        // before the state says "opening", so that a close's abort comes after the reset.
        duzuraz::PlaylistBuilder::sharedInstance().reset();
        if (auto downloads = duzuraz::mediacontrol::ContentHeaderDownloaderManager::sharedInstance()) {
            downloads->resetTimingValues();
            previousDownloads = downloads->movieHeaderDownloaderInPlayback();
            downloads->setMovieHeaderDownloaderInPlayback(nullptr);
        }
        mState.store(1);
        // Lets this thread recognise later that another open has been admitted since; see the
        // comparison just before the request.
        serial = ++mOpenSerial;
        // The title that plays keeps its audio choice through a refused open.
        const pf::Value& encoding = params[DuzurazMediaOpenParamAudioEncoding];
        const int64_t value = integerOf(encoding);
        std::lock_guard guard(mLock);
        // A missing encoding, 0 and 1 leave the switch off and other values turn it on. The value
        // may come as a number or as text. audioSelectAvailable uses the switch to choose between
        // six and two channels.
        mIsAc3Enabled = !encoding.isNull() && value != 0 && value != 1;
    }
    previousDownloads.reset();

    // The sample window is whole seconds of the service's milliseconds; a value that gives no
    // whole second, or no number at all, leaves the usual ten.
    double window = 10.0;
    // For example 2500 gives a window of 2 seconds, while 999 or text that is not a number leaves
    // 10.
    if (std::shared_ptr<duzuraz::config::SystemData> system = duzuraz::config::SystemDataRegistry::instance().get()) {
        const auto parameters = system->serviceParameters("streaming");
        if (auto found = parameters.find("bwSampleWindow"); found != parameters.end())
            if (std::optional<uint64_t> ms = pf::parseUnsigned(found->second); ms && *ms >= 1000)
                window = static_cast<double>(*ms / 1000);
    }
    // The interface counter runs on across titles, so its value now is the base that bytes()
    // subtracts later. It is -1 when the counter cannot be read yet, and bytes() then sets the
    // base at its first good reading.
    const int64_t pollBytes = bytesForInterface();
    {
        std::lock_guard guard(mLock);
        mLastKnownMappedVideoBitrate = 0;
        mObservedBitrate = 0;
        mLastNumAccessLogEvents = 0;
        mTotalBytesTransferred = 0;
        mLastBwEntryTime = monotonicNow();
        mPollBytesStart = pollBytes;
        mOpenNotificationSent = false;
        mStalled = false;
        mTotalNumberOfStalls = 0;
        mLastBwEntryBytes = mPollBytesStart;
        mSampleReportWindow = window;
        // Has to follow the assignment of mSampleReportWindow, which gives the new record its
        // interval and its reserved size.
        mBwEntry = newBwEntry();
        mPollNetworkInterface = true;
    }

    // The open was admitted by now, so this refusal has to put the state back from 1 to 0 as well.
    if (!params.containsKey(DuzurazMediaOpenMovieId)) {
        refuseOpen(kErrorBadTitle, Refusal::Reset);
        return;
    }
    const int64_t movieId = integerOf(params[DuzurazMediaOpenMovieId]);
    const int64_t episodeId =
        params.containsKey(DuzurazMediaOpenEpisodeId) ? integerOf(params[DuzurazMediaOpenEpisodeId]) : -1;
    const int64_t trackerId =
        params.containsKey(DuzurazMediaOpenTrackerId) ? integerOf(params[DuzurazMediaOpenTrackerId]) : -1;
    // An episode is opened by its own id: movie 50 with episode 70 opens 70. A missing, zero or
    // negative episode id opens 50.
    const int64_t titleId = episodeId > 0 ? episodeId : movieId;

    for (const auto& [key, value] : params.dictionaryValue()) {
        // The ids travel as separate arguments of the request, so they are left out of the
        // parameters.
        if (key == DuzurazMediaOpenMovieId || key == DuzurazMediaOpenEpisodeId || key == DuzurazMediaOpenTrackerId)
            continue;
        // These two go on only when they came as numbers, and go as text, because DuzurazMedia
        // sends text entries alone. A value in another form is dropped here.
        if (key == DuzurazMediaOpenParamAudioEncoding || key == DuzurazMediaOpenParam1080p) {
            if (value.isNumber()) coreParams.setObjectForKey(pf::toString(value.intValue()), key);
            continue;
        }
        if (key == DuzurazMediaOpenParamNetwork) {
            std::optional<std::string> json;
            // A dictionary or list is sent as its JSON. Other values are taken as the name of a
            // network type and wrapped in a one-entry dictionary first, so the receiver gets JSON
            // in both cases.
            if (value.isDictionary() || value.isArray()) json = pf::JSONStringWithObject(value);
            if (!json)
                json = pf::JSONStringWithObject(
                    pf::Value::dictionary({{DuzurazMediaOpenParamNetworkType, value.stringValue()}}));
            // Encoded here as text of its own, before DuzurazMedia encodes each key and value for
            // the joined parameter string.
            coreParams.setObjectForKey(urlEncodeByReplacingPercentEscapesUsingEncoding(json.value_or("")), key);
            continue;
        }
        coreParams.setObjectForKey(value, key);
    }

    {
        // The new title starts without the last one's track choices and error reports.
        // createErrorFromStack would otherwise blame this open for an earlier title's failure.
        std::lock_guard guard(mLock);
        mSubtitlesTrackIndex = -1;
        mAudioTrackIndex = -1;
        mErrorStack = pf::Value::array();
        mReportableActionId = pf::Value();
    }
    {
        std::lock_guard guard(mSubtitlesProcessingLock);
        mSubtitlesProcessing.store(false);
    }
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    // Changed cookies are turned into activation tokens before the bridge is asked to open, and
    // the mark is cleared after that, so the work is not repeated at the next open.
    if (facade->cookiesDirty()) {
        facade->setActivationTokensFromHttpCookies();
        facade->setCookiesDirty(false);
    }
    {
        // A close takes an admitted open under this lock, so the bridge hears either the open and
        // then the close's abort and close, or the close alone. An open sent after its close would
        // run on with the manager idle and leave the library's player open under the next open.
        // A later open admitted since (this thread slept through a whole close) is that open's.
        std::lock_guard request(mOpenRequestLock);
        if (mOpenSerial.load() != serial) return;
        if (mState.load() == 1) {
            core()->open(static_cast<uint32_t>(titleId), static_cast<int32_t>(trackerId), coreParams);
            return;
        }
    }
    // Reached when this open is still the latest but its state is no longer "opening". The bridge
    // was not asked to open, so no answer will come from there and the outcome has to be posted
    // here.
    postOpenTakenByClose();
}

void DuzurazPlaybackManager::postOpenTakenByClose() {
    // It ends as the library ends an open its close aborted; the state is the close's to set.
    {
        std::lock_guard guard(mLock);
        // If an outcome was already announced, a second one would reach the observers as the
        // result of some other open.
        if (mOpenNotificationSent) return;
        mOpenNotificationSent = true;
    }
    const pf::Ref<pf::Error> underlying =
        DuzurazError::vizoErrorWithCodeUnderlyingError(static_cast<uint32_t>(duzuraz::DZErr_Aborted), nullptr);
    // Shown as a failed open, code 139, with the library's "aborted" error underneath.
    postOpenOutcome(DuzurazDidFailMediaOpenNotification,
                    errorInfo(DuzurazError::duzurazErrorWithCodeUnderlyingError(kErrorOpenFailed, underlying)));
}

void DuzurazPlaybackManager::mediaOpenComplete(const pf::Value& details,
                                               std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> downloader) {
    // The open was closed or failed while the library was still working. The late success is
    // logged and not announced; the progress flag is cleared so that the next open is admitted.
    if (mState.load() != 1) {
        {
            std::lock_guard command(mPlaybackCommandLock);
            mPlaybackCommandInProgress.store(false);
        }
        _KRXLog(3, kKRXSystemLog, "mediaOpenComplete, ignored");
        return;
    }
    pf::Value kept;
    {
        std::lock_guard guard(mLock);
        // The first outcome wins: a success that follows an announced failure changes neither the
        // state nor the details.
        if (mOpenNotificationSent) return;
        mOpenNotificationSent = true;
        mState.store(2);
        mMovieDetails = capitalizeSubtitlesForMovieDetails(details);
        mMovieDownloader = downloader;
        // The details are kept twice: as a plain value for the notification and lookups, and as a
        // MovieDetails object that the playlist builder takes. Both hold the capitalised
        // descriptions.
        mPlaylistDetails = std::make_shared<duzuraz::mediacontrol::MovieDetails>();
        for (const auto& [key, value] : mMovieDetails.dictionaryValue()) mPlaylistDetails->setObjectForKey(value, key);
        // The pointer is moved only now, because mMovieDownloader needed its own share first.
        mPlaylistDetails->setMovieDownloader(std::move(downloader));
        kept = mMovieDetails;
    }
    postMediaOpenSuccess(kept);
    // Tells the library that the first buffering begins and notes the time and byte count that
    // bufferingComplete measures from.
    buffering(0, false);
}

void DuzurazPlaybackManager::postMediaOpenSuccess(const pf::Value& details) {
    postOpenOutcome(DuzurazDidMediaOpenNotification, details);
}

void DuzurazPlaybackManager::postMediaOpenFailureClearProgress(const pf::Value& userInfo, bool clearProgress) {
    if (!clearProgress) {
        post(DuzurazDidFailMediaOpenNotification, userInfo);
        return;
    }
    {
        // The command lock is taken before mLock, here as in openAsync and the playlist methods.
        // Taking them in the opposite order somewhere else could deadlock.
        std::lock_guard command(mPlaybackCommandLock);
        mState.store(0);
        std::lock_guard guard(mLock);
        mMovieDetails = pf::Value();
        mMovieDownloader.reset();
        mPlaylistDetails.reset();
    }
    // Both locks are free again at this point, as the outcome's block needs the command lock.
    postOpenOutcome(DuzurazDidFailMediaOpenNotification, userInfo);
}

// Called through the host when the bridge reports that the open failed. A bad parameter becomes
// 144 and other codes become 139, with the library's code kept as the underlying error in both
// cases.
void DuzurazPlaybackManager::postMediaOpenFailure(int32_t code) {
    // The bridge's refusal is one more outcome of the open: it counts as the one announced.
    {
        std::lock_guard guard(mLock);
        if (mOpenNotificationSent) return;
        mOpenNotificationSent = true;
    }
    const pf::Ref<pf::Error> underlying = DuzurazError::vizoErrorWithCodeUnderlyingError(static_cast<uint32_t>(code), nullptr);
    const int64_t mapped = static_cast<uint32_t>(code) == static_cast<uint32_t>(duzuraz::DZErr_BadParameter) ? kErrorBadTitle
                                                                                                     : kErrorOpenFailed;
    postMediaOpenFailureClearProgress(errorInfo(DuzurazError::duzurazErrorWithCodeUnderlyingError(mapped, underlying)),
                                      true);
}

// Returns the manager to idle and drops the title, then posts error 146. Where an open may have
// been admitted in the meantime, postNothingToClose has to be used instead, since this one would
// wipe that open's state.
void DuzurazPlaybackManager::postMediaCloseFailure() {
    mState.store(0);
    {
        std::lock_guard guard(mLock);
        mMovieDetails = pf::Value();
        mMovieDownloader.reset();
        mPlaylistDetails.reset();
    }
    postNothingToClose();
}

void DuzurazPlaybackManager::postNothingToClose() {
    post(DuzurazDidFailMediaCloseNotification,
         errorInfo(DuzurazError::duzurazErrorWithCodeUnderlyingError(kErrorNothingToClose, nullptr)));
}

// The end of a close as the library reports it: the state leaves 4 here, which lets the next open
// in. The title is dropped before the notification goes out, so observers do not see stale
// details.
void DuzurazPlaybackManager::mediaDidClose() {
    mState.store(0);
    {
        std::lock_guard guard(mLock);
        mMovieDetails = pf::Value();
        mMovieDownloader.reset();
        mPlaylistDetails.reset();
    }
    post(DuzurazDidMediaCloseNotification);
}

// Its own report is added to the stack before the error is made from it. When an outcome was
// already announced the report is dropped, and with a null report the earlier ones alone decide
// the error.
void DuzurazPlaybackManager::mediaDidFailOpen(const pf::Value& report) {
    {
        std::lock_guard guard(mLock);
        if (mOpenNotificationSent) return;
        mOpenNotificationSent = true;
        if (!report.isNull()) mErrorStack.append(report);
    }
    postMediaOpenFailureClearProgress(errorInfo(createErrorFromStack()), true);
}

// Reports are collected here and judged later by createErrorFromStack, if the open fails. A report
// without "actionId" is still kept on the stack, since a networking report is recognised by its
// origin.
void DuzurazPlaybackManager::mediaDidHandleZadoError(const pf::Value& report) {
    if (report.isNull()) return;
    bool abort = false;
    {
        std::lock_guard guard(mLock);
        mErrorStack.append(report);
        if (!report.containsKey("actionId")) return;
        const int64_t action = integerOf(report["actionId"]);
        switch (action) {
        case 4: case 5: case 6: case 8: case 9: case 10: case 12:
            // The latest report with one of these actions replaces the one remembered before.
            mReportableActionId = report;
            break;
        case 11:
            // With a title open, action 11 asks the observers to abort and keeps a report
            // remembered earlier. Otherwise it is remembered itself, in place of the earlier one.
            if (mState.load() == 2) {
                abort = true;
                if (mReportableActionId.isNull()) mReportableActionId = report;
            } else {
                mReportableActionId = report;
            }
            break;
        default:
            break;
        }
    }
    // Posted after mLock is released, so observers are not called with it held.
    if (abort) post(DuzurazAbortPlaybackNotification);
}

// Goes through the reports in the order they came. Each one that is to be shown wraps the one
// before, so the newest is outermost: a networking report followed by action 4 gives 113 with 108
// underneath. If none is to be shown, the result is 139 with the last library error underneath, or
// nothing underneath when there was none.
pf::Ref<pf::Error> DuzurazPlaybackManager::createErrorFromStack() {
    const pf::Value stack = errorStack();
    // The reports name titles and servers, never the identity; a query is never part of them.
    _KRXLog(3, kKRXSystemLog, "errorStack = %@", stack.description());
    pf::Ref<pf::Error> shown;
    pf::Ref<pf::Error> library;
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    for (const pf::Value& entry : stack.arrayValue()) {
        const std::string& type = entry["type"].stringValue();
        if (type == "zadoerror") {
            std::optional<std::string> message;
            if (!entry["message"].stringValue().empty()) message = entry["message"].stringValue();
            // Recognised by its origin alone, so it counts even without an action id.
            if (entry["origin"].stringValue() == "reportNetworkingError") {
                shown = DuzurazError::duzurazErrorWithCodeUnderlyingError(kErrorNetworking, shown);
                continue;
            }
            if (!entry.containsKey("actionId")) continue;
            const int64_t action = integerOf(entry["actionId"]);
            // Has an effect beyond the error: the user is signed out on the spot, so building the
            // error from the same stack twice would ask for the sign-out twice.
            auto signOut = [&] {
                facade->forceLogoutUser(true);
                shown = DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
                    kErrorNotSignedIn, entry, std::nullopt, shown);
            };
            switch (action) {
            case 0: case 1: case 2: case 11:
                _KRXLog(3, kKRXSystemLog, "Got unexpected actionId (%d) in mediaDidFailOpen.", static_cast<int>(action));
                break;
            case 3: case 9:
                // Without a message there is nothing to show, and the report leaves the error as
                // it was.
                if (message)
                    shown = DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
                        kErrorServiceMessage, entry, message, shown);
                break;
            case 4: case 8: case 12:
                signOut();
                break;
            case 5: case 6: case 10:
                // These actions sign out only when the library exists and says it is no longer
                // registered; otherwise they leave the error unchanged.
                if (facade->vazLib() && !facade->vazLib()->isRegistered()) signOut();
                break;
            default:
                break;
            }
        } else if (type == "error") {
            // Replaces an earlier library error, so the last one counts, and it is used only when
            // no service report gave an error to show.
            library = DuzurazError::vizoErrorWithCodeExtraUserInfoUnderlyingError(integerOf(entry["error"]), entry, nullptr);
        }
    }
    if (shown) return shown;
    return DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
        kErrorOpenFailed, pf::Value(), std::nullopt, library);
}

void DuzurazPlaybackManager::clearErrorStack() {
    std::lock_guard guard(mLock);
    mErrorStack = pf::Value::array();
}

void DuzurazPlaybackManager::mediaWillAuthorize() { post(DuzurazWillMediaAuthorizeNotification); }
void DuzurazPlaybackManager::mediaDidAuthorize() { post(DuzurazDidMediaAuthorizeNotification); }
void DuzurazPlaybackManager::mediaWillCdnSelect() { post(DuzurazWillMediaCdnSelectNotification); }
void DuzurazPlaybackManager::mediaDidCdnSelect() { post(DuzurazDidMediaCdnSelectNotification); }
void DuzurazPlaybackManager::mediaWillBuildPlaylists() { post(DuzurazWillMediaBuildPlaylistsNotification); }
void DuzurazPlaybackManager::mediaDidBuildPlaylists() { post(DuzurazDidMediaBuildPlaylistsNotification); }
void DuzurazPlaybackManager::mediaDidSetSpeed(float speed) {
    post(DuzurazDidMediaSetSpeedNotification,
         pf::Value::dictionary({{DuzurazNotificationUserInfoSpeed, static_cast<double>(speed)}}));
}

// Returns the bookmark in seconds, or -1 for every failure: a refused address, no request, a
// status other than 200, or an unreadable body. It waits for the service's reply on the calling
// thread.
int32_t DuzurazPlaybackManager::fetchBookmark(const std::optional<std::string>& url) {
    if (!url || !isServiceBookmarkURL(*url)) return -1;
    std::optional<pf::URLRequest> request =
        Duzuraz::sharedInstance()->urlRequestParamsWithHttpMethod(url, pf::Value(), std::string("GET"));
    if (!request) return -1;
    const ServiceReply reply = sendServiceRequest(*request);
    if (reply.status != 200 || !reply.body) return -1;
    const std::optional<std::string> text = serviceReplyText(reply.body);
    if (!text) return -1;
    const std::vector<std::string> opened = pf::split(*text, "<bookmarkTimeSec>");
    // The tag has to occur exactly once: no tag gives one piece and two tags give three. A body
    // holding "<bookmarkTimeSec>120</bookmarkTimeSec>" gives 120.
    if (opened.size() != 2) return -1;
    const std::vector<std::string> closed = pf::split(opened[1], "</bookmarkTimeSec>");
    if (closed.size() != 2) return -1;
    return static_cast<int32_t>(pf::intValue(closed[0]));
}

// --- Commands and playlists -----------------------------------------------------------------

namespace {

// Seconds to the library's milliseconds, the fraction dropped.
int32_t millisecondsOf(double seconds) { return static_cast<int32_t>(seconds * 1000); }

// The key of "/KEY.m3u8?query": the text before the first ".m3u8", its piece after the first "/".
std::optional<std::string> keyOfPath(const std::string& path) {
    // For "/video_1500000.m3u8?x=1" the head is "/video_1500000", its pieces are an empty text and
    // "video_1500000", and the key is the second. A path without a "/" before the extension has no
    // key.
    const std::string head = path.substr(0, path.find(".m3u8"));
    const std::vector<std::string> pieces = pf::split(head, "/");
    if (pieces.size() < 2) return std::nullopt;
    return pieces[1];
}

}  // namespace

// The lock covers the lookup alone. The raw pointer keeps nothing alive, so callers fetch it anew
// for each use and do not store it.
duzuraz::mediacontrol::IMediaControl* DuzurazPlaybackManager::innerControl() const {
    std::lock_guard guard(mLock);
    return mMediaControl ? mMediaControl->getInternalMediaControl() : nullptr;
}

// Null when there is no control or when the control does not take streaming reports; callers check
// for that and skip the report.
duzuraz::mediacontrol::IStreamingNotifiee* DuzurazPlaybackManager::streamingNotifiee() const {
    return dynamic_cast<duzuraz::mediacontrol::IStreamingNotifiee*>(innerControl());
}

// Null while no title's downloads are held. The shared pointer keeps the manifest usable for a
// caller even if the title is closed meanwhile.
std::shared_ptr<const duzuraz::ase::Manifest> DuzurazPlaybackManager::manifest() const {
    std::lock_guard guard(mLock);
    return mMovieDownloader ? mMovieDownloader->manifest : nullptr;
}

uint32_t DuzurazPlaybackManager::lastKnownMappedVideoBitrate() const {
    std::lock_guard guard(mLock);
    return mLastKnownMappedVideoBitrate;
}

// Commands go out only while a title is open; in other states they are dropped without a
// notification.
void DuzurazPlaybackManager::command(const char* name, int32_t ms) {
    if (mState.load() == 2) core()->command(name, ms);
}

// A negative start means the beginning here, while the other commands pass a negative time on.
// 1.2345 seconds becomes 1234.
void DuzurazPlaybackManager::play(double seconds) { command("play", seconds < 0 ? 0 : millisecondsOf(seconds)); }
void DuzurazPlaybackManager::pause(double seconds) { command("pause", millisecondsOf(seconds)); }
void DuzurazPlaybackManager::unpause(double seconds) { command("unpause", millisecondsOf(seconds)); }
void DuzurazPlaybackManager::reposition(double seconds) { command("reposition", millisecondsOf(seconds)); }
void DuzurazPlaybackManager::stop(double seconds) { command("stop", millisecondsOf(seconds)); }

// Ends the title but does not close it: the state stays at 3 until a close. With a reason the
// library hears of a device playback failure; without one it gets a normal stop.
void DuzurazPlaybackManager::end(double seconds, const std::optional<std::string>& reason) {
    int32_t playing = 2;
    // The exchange lets one caller through, so a second end, or one that comes after a close, does
    // nothing.
    if (!mState.compare_exchange_strong(playing, 3)) return;
    if (reason) {
        if (duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee())
            notifiee->startplayFailure(duzuraz::DZErr_MC_DevicePlaybackError, *reason);
        return;
    }
    // Goes to the core directly, because command() would drop it now that the state is 3.
    core()->command("stop", millisecondsOf(seconds));
}

// Loops until it has moved the state to 4 or has found nothing to close. When an exchange fails it
// has put the real state into the local variable, so the tests further down already work with the
// new value.
void DuzurazPlaybackManager::close() {
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        int32_t state = mState.load();
        bool tookOpen = false;
        if (state == 1) {
            // Held across the exchange so that openAsync cannot send its request in between; it
            // tests the state under the same lock.
            std::lock_guard request(mOpenRequestLock);
            tookOpen = mState.compare_exchange_strong(state, 4);
        }
        if (tookOpen) {
            // Done with the request lock released. Without an inner control there is nothing to
            // abort, and the bridge is still told to close.
            if (duzuraz::mediacontrol::IMediaControl* inner = innerControl()) inner->abortOpen();
            // The title's header downloads get what is left of the close's time; the close goes on
            // whether they finished or not.
            if (auto downloads = duzuraz::mediacontrol::ContentHeaderDownloaderManager::sharedInstance())
                (void)downloads->waitForPlaybackMovieToFinishDownload(
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
            core()->close();
            return;
        }
        // An open title and an ended one close the same way, with no open to abort.
        if ((state == 2 || state == 3) && mState.compare_exchange_strong(state, 4)) {
            core()->close();
            return;
        }
        if (state == 0) {
            // An open that is just being admitted is caught within this short look.
            if (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(200)) {
                std::this_thread::yield();
                continue;
            }
            // Only the notification: an open admitted since the look keeps its state.
            postNothingToClose();
            return;
        }
        // State 4 ends here: a close is asked for while an earlier one has not been answered.
        if (state != 1 && state != 2 && state != 3) {
            postMediaCloseFailure();
            return;
        }
    }
}

void DuzurazPlaybackManager::prefetch(const pf::Value& args) { core()->prefetch(args); }

// Serves the local player's playlist requests; no text is returned unless a title is open. The
// command lock keeps an open's admission or a failure's clean-up from running while a playlist is
// being built.
std::optional<std::string> DuzurazPlaybackManager::playlistForRequestedM3u8(const std::string& path) {
    std::lock_guard command(mPlaybackCommandLock);
    if (mState.load() != 2) return std::nullopt;
    const std::optional<std::string> key = keyOfPath(path);
    if (!key) return std::nullopt;
    const std::optional<std::string> master = Duzuraz::sharedInstance()->masterM3u8Prefix();
    std::shared_ptr<duzuraz::mediacontrol::MovieDetails> details;
    {
        std::lock_guard guard(mLock);
        // The master playlist's text is stored in the title's details under the very prefix that
        // names it in the request. The time of handing it out is noted for the downloads' timing.
        if (master && *key == *master) {
            const pf::Value& text = mMovieDetails[*master];
            if (!text.isString()) return std::nullopt;
            if (auto downloads = duzuraz::mediacontrol::ContentHeaderDownloaderManager::sharedInstance())
                downloads->setTimingReturnMasterPlaylist(duzuraz::DURAdiroz::Clock::monoMs());
            return text.stringValue();
        }
        // The shared pointer is taken under mLock and used after it is released, so the details
        // stay alive even if a close drops them while the playlist is built.
        details = mPlaylistDetails;
    }
    if (!details) return std::nullopt;
    return duzuraz::PlaylistBuilder::sharedInstance().buildVariantPlaylist(*details, *key);
}

// Reads from the key which stream the player picked and tells the library by index. Keys of other
// kinds are ignored.
void DuzurazPlaybackManager::selectedPlaylist(const std::string& path) {
    std::lock_guard command(mPlaybackCommandLock);
    if (mState.load() != 2) return;
    const std::optional<std::string> key = keyOfPath(path);
    if (!key) return;
    const std::vector<std::string> parts = pf::split(*key, "_");
    const std::shared_ptr<const duzuraz::ase::Manifest> titleManifest = manifest();
    if (parts[0] == "video" && parts.size() >= 2) {
        // The key names bits a second; the field and the manifest's streams are in kbps.
        const int64_t bps = pf::intValue(parts[1]);
        // "video_1500000" gives 1500 kbps; a negative number counts as 0. The bitrate is
        // remembered even without a manifest, and the library is then not told.
        const uint32_t kbps = static_cast<uint32_t>(std::max<int64_t>(bps, 0) / 1000);
        {
            std::lock_guard guard(mLock);
            mLastKnownMappedVideoBitrate = kbps;
        }
        _KRXLog(5, kKRXSystemLog, "chgstrm initial bitrate %i", static_cast<int>(bps));
        if (!titleManifest) return;
        const uint32_t track = duzuraz::VelornManifestUtilities::findVideoTrackIndex(titleManifest);
        const uint32_t stream = duzuraz::VelornManifestUtilities::findStreamIndex(titleManifest, track, kbps);
        streamSelected(static_cast<int32_t>(track), static_cast<int32_t>(stream));
    } else if (parts[0] == "audio" && parts.size() >= 4) {
        if (!titleManifest) return;
        // The fourth part of an audio key is the downloadable's id, which is why fewer than four
        // parts are ignored. Audio is reported with stream 0.
        const uint32_t track = duzuraz::VelornManifestUtilities::findTrackIndexFromDownloadableId(titleManifest, parts[3]);
        streamSelected(static_cast<int32_t>(track), 0);
    }
}

void DuzurazPlaybackManager::streamSelected(int32_t trackIndex, int32_t streamIndex) {
    if (mState.load() < 1) return;
    if (duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee())
        notifiee->streamSelected(trackIndex, streamIndex);
}

// --- Progress -------------------------------------------------------------------------------

namespace {

// The trace's records are reported once they span this long.
constexpr double kTraceSpanSeconds = 30.0;

}  // namespace

// Empty functions bring the real clocks back.
void DuzurazPlaybackManager::setClocksForTesting(std::function<double()> monotonic, std::function<double()> wall) {
    std::lock_guard guard(mLock);
    mMonotonicClock = std::move(monotonic);
    mWallClock = std::move(wall);
}

// The function is taken out of the field first and called after this lock is released.
double DuzurazPlaybackManager::monotonicNow() const {
    std::function<double()> clock;
    {
        std::lock_guard guard(mLock);
        clock = mMonotonicClock;
    }
    if (clock) return clock();
    return pf::Clock::currentUptime();
}

double DuzurazPlaybackManager::wallClockNow() const {
    std::function<double()> clock;
    {
        std::lock_guard guard(mLock);
        clock = mWallClock;
    }
    return clock ? clock() : wallNow();
}

// Under mLock.
std::unique_ptr<duzuraz::ase::BwEntry> DuzurazPlaybackManager::newBwEntry() const {
    // With a window of 10 seconds the interval is 10000 ms and room is reserved for 30 / 10 + 1 =
    // 4 samples. The extra one is there because the span is counted from the first sample, not
    // from the window before it.
    auto entry = std::make_unique<duzuraz::ase::BwEntry>();
    entry->intervalMs = static_cast<uint32_t>(mSampleReportWindow * 1000);
    // Appending never reallocates within one span.
    entry->samples.reserve(static_cast<size_t>(kTraceSpanSeconds / mSampleReportWindow) + 1);
    return entry;
}

// Bytes received for this title, from one of two sources: the access log's total once the player
// supplies a log, otherwise the interface counter less its base. -1 means that no figure is
// available.
int64_t DuzurazPlaybackManager::bytes() {
    std::lock_guard guard(mLock);
    if (!mPollNetworkInterface) return mTotalBytesTransferred;
    // bytesForInterface reads the interface type under mLock, which is already held here, so mLock
    // has to allow the same thread to take it again.
    const int64_t counter = bytesForInterface();
    if (counter < 0) return -1;
    // A counter that could not be read at the open counts from when it first could.
    if (mPollBytesStart < 0) {
        mPollBytesStart = counter;
        if (mLastBwEntryBytes < 0) mLastBwEntryBytes = 0;
    }
    return counter - mPollBytesStart;
}

// Called with the playing position. It cuts the time since the last sample into whole windows,
// adds one sample for each, and then tells the library the position. A negative position, or no
// open title, does nothing.
void DuzurazPlaybackManager::updatePts(double seconds) {
    if (seconds < 0 || mState.load() != 2) return;
    const double now = monotonicNow();
    const int64_t total = bytes();
    std::unique_ptr<duzuraz::ase::BwEntry> finished;
    bool stalledNow = false;
    {
        std::lock_guard guard(mLock);
        const double window = mSampleReportWindow;
        const double elapsed = now - mLastBwEntryTime;
        // With a window of 10 s, 25 s elapsed and 2,500,000 bytes received there are 2 windows of
        // 2,500,000 × 10 / 25 = 1,000,000 bytes each. Time then moves on by 20 s and bytes by
        // 2,000,000, so 5 s and 500,000 bytes are left for the next call.
        int64_t windows = elapsed > 0 ? static_cast<int64_t>(elapsed / window) : 0;
        if (windows > 0) {
            const int64_t delta = total - mLastBwEntryBytes;
            // A total of -1 means no reading, and a negative difference means the source changed
            // or started again.
            if (total < 0 || delta < 0) {
                // Nothing to measure over this stretch: the next window starts here.
                mLastBwEntryTime = now;
                mLastBwEntryBytes = total < 0 ? mLastBwEntryBytes : total;
            } else {
                // A long gap is worth at most one span of samples.
                windows = std::min<int64_t>(windows, static_cast<int64_t>(kTraceSpanSeconds / window) + 1);
                const auto sample = static_cast<uint32_t>(static_cast<double>(delta) * (window / elapsed));
                // The record's start and end are dates for the service; its span is measured on
                // the monotonic clock, so that a step of the date neither ends it early nor holds it.
                const auto nowUs = static_cast<int64_t>(wallClockNow() * 1000000);
                // The first sample gives the record both of its starts: the date for the service
                // and the monotonic time that measures the span.
                if (mBwEntry->samples.empty()) {
                    mBwEntry->startUs = static_cast<uint64_t>(std::max<int64_t>(nowUs, 0));
                    mBwEntryStartTime = now;
                }
                mBwEntry->samples.insert(mBwEntry->samples.end(), static_cast<size_t>(windows), sample);
                mLastBwEntryTime += static_cast<double>(windows) * window;
                mLastBwEntryBytes += windows * static_cast<int64_t>(sample);
                // With one sample every 10 seconds, taken at 10, 20, 30 and 40, the record starts
                // at 10 and is finished at 40 with four samples.
                if (now - mBwEntryStartTime >= kTraceSpanSeconds) {
                    mBwEntry->endUs = static_cast<uint64_t>(std::max<int64_t>(nowUs, 0));
                    // The full record leaves the field and an empty one takes its place under the
                    // same lock, so no sample can fall between them. It is sent further down,
                    // after the lock is released.
                    finished = std::exchange(mBwEntry, newBwEntry());
                }
            }
        }
        stalledNow = mStalled;
    }
    duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee();
    if (finished && notifiee) notifiee->aggregateTrace(*finished);
    // The stall mark is cleared only after the library was told, so without a notifiee it waits
    // for a later call.
    if (notifiee) {
        notifiee->updatePts(static_cast<uint32_t>(millisecondsOf(seconds)), stalledNow);
        std::lock_guard guard(mLock);
        mStalled = false;
    }
}

// The variant for players that keep an access log: it takes the bitrate, byte total and stalls
// from the log and then reports the position through updatePts.
void DuzurazPlaybackManager::updatePtsAccessLogEvents(double seconds,
                                                      const std::vector<DuzurazMovieAccessLogEvent>& events) {
    {
        std::lock_guard guard(mLock);
        // From now on bytes() answers with the log's total, until a buffering that is not a stall
        // turns the interface counter on again. This happens even when the call returns early
        // below.
        mPollNetworkInterface = false;
    }
    if (mState.load() != 2 || events.empty()) return;
    const DuzurazMovieAccessLogEvent& last = events.back();
    if (const std::shared_ptr<const duzuraz::ase::Manifest> titleManifest = manifest()) {
        const uint32_t kbps = duzuraz::VelornManifestUtilities::findNorminalKbpsFromPeakBps(
            titleManifest, static_cast<uint32_t>(std::max(last.indicatedBitrate, 0.0)));
        // A bitrate that is unknown to the manifest or the same as last time is not a stream
        // change, so the library hears of a switch once.
        if (kbps != 0 && kbps != duzuraz::VelornManifestUtilities::kNotFound && kbps != lastKnownMappedVideoBitrate()) {
            const uint32_t track = duzuraz::VelornManifestUtilities::findVideoTrackIndex(titleManifest);
            const uint32_t stream = duzuraz::VelornManifestUtilities::findStreamIndex(titleManifest, track, kbps);
            streamSelected(static_cast<int32_t>(track), static_cast<int32_t>(stream));
            std::lock_guard guard(mLock);
            mLastKnownMappedVideoBitrate = kbps;
        }
    }
    {
        std::lock_guard guard(mLock);
        mLastNumAccessLogEvents = static_cast<uint32_t>(events.size());
        // The sums start from zero because the list is added up whole on every call; it therefore
        // has to hold the title's log from its beginning and not just the new events.
        mTotalBytesTransferred = 0;
        int64_t segments = 0, stalls = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            mTotalBytesTransferred += events[i].numberOfBytesTransferred;
            // The last event counts one segment more than it reports. This also keeps the divisor
            // above zero when a single event has no finished segment yet.
            segments += events[i].numberOfSegmentsDownloaded + (i + 1 == events.size() ? 1 : 0);
            stalls += events[i].numberOfStalls;
        }
        // Compared with the highest total so far, so a stall is marked once and not on each later
        // call that still lists it.
        if (stalls > mTotalNumberOfStalls) {
            mStalled = true;
            mTotalNumberOfStalls = static_cast<int32_t>(stalls);
        }
        // An average weighted by segments. Events with 4 and 5 segments count as 4 and 6 of 10, so
        // observed bitrates of 1000 and 2000 give 400 + 1200 = 1600.
        mObservedBitrate = 0;
        if (segments != 0)
            for (size_t i = 0; i < events.size(); ++i) {
                const float weight =
                    static_cast<float>(events[i].numberOfSegmentsDownloaded + (i + 1 == events.size() ? 1 : 0)) /
                    static_cast<float>(segments);
                mObservedBitrate += events[i].observedBitrate * weight;
            }
    }
    // Comes last, because it reads the byte total and the stall mark set above.
    updatePts(seconds);
}

// A stall is only passed on to the library. Other buffering also starts a new measurement, which
// bufferingComplete ends.
void DuzurazPlaybackManager::buffering(double seconds, bool stall) {
    if (mState.load() > 0)
        if (duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee())
            notifiee->buffering(static_cast<uint32_t>(millisecondsOf(seconds)), stall);
    if (stall) return;
    {
        std::lock_guard guard(mLock);
        // Switched before bytes() is read below, so the start count comes from the interface
        // counter.
        mPollNetworkInterface = true;
    }
    const double now = monotonicNow();
    const int64_t total = bytes();
    std::lock_guard guard(mLock);
    mBufferingStartTime = now;
    mBufferingStartBytes = total;
}

// Reports the throughput since buffering() and starts the next bandwidth window here, so the burst
// of bytes that filled the buffer does not count as playback traffic.
void DuzurazPlaybackManager::bufferingComplete(double seconds) {
    if (mState.load() < 1) return;
    const int64_t total = bytes();
    const double now = monotonicNow();
    double start = 0;
    int64_t startBytes = 0;
    {
        std::lock_guard guard(mLock);
        start = mBufferingStartTime;
        startBytes = mBufferingStartBytes;
    }
    if (duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee()) {
        const double elapsed = now - start;
        // 1,048,576 bytes in 4 seconds are 262,144 a second; times 8 and divided by 1024 that
        // gives 2048. If no time has passed, 0 is reported instead of dividing by zero.
        const double kbps =
            elapsed > 0 ? static_cast<double>(total - startBytes) / elapsed * 8 * 0.0009765625 : 0.0;
        notifiee->bufferingComplete(static_cast<uint32_t>(millisecondsOf(seconds)), kbps);
    }
    std::lock_guard guard(mLock);
    mLastBwEntryBytes = total;
    mLastBwEntryTime = now;
}

// Keeps the interface type, so later byte counts come from the new interface's counter, and passes
// the whole description on as JSON. It is ignored while no title is opening or open.
void DuzurazPlaybackManager::networkSelection(const pf::Value& network) {
    if (mState.load() <= 0 || !network.isDictionary()) return;
    setNetworkInterfaceType(networkTypeStringToType(network[DuzurazNetworkType].stringValue()));
    if (duzuraz::mediacontrol::IStreamingNotifiee* notifiee = streamingNotifiee())
        notifiee->networkSelection(pf::JSONStringWithObject(network).value_or("{}"));
}

// These numbers index the names in bytesForInterface, so the two have to change together. An
// unknown name gives 0, for which no bytes are counted.
int32_t DuzurazPlaybackManager::networkTypeStringToType(const std::string& type) {
    if (type == DuzurazNetworkTypeWifi) return 1;
    if (type == DuzurazNetworkTypeEthernet) return 2;
    if (type == DuzurazNetworkTypeMobile) return 3;
    return 0;
}

// The average observed by the player's log, with the fraction dropped. It stays 0 for a title
// whose player supplies no log.
uint32_t DuzurazPlaybackManager::bitrate() const {
    std::lock_guard guard(mLock);
    return mState.load() == 2 ? static_cast<uint32_t>(mObservedBitrate) : 0;
}

// The nominal kbps of the video stream last picked, which differs from the throughput that
// bitrate() gives.
uint32_t DuzurazPlaybackManager::currentStreamBitrate() const {
    std::lock_guard guard(mLock);
    return mState.load() == 2 ? mLastKnownMappedVideoBitrate : 0;
}

int64_t DuzurazPlaybackManager::totalBytesTransferred() const {
    std::lock_guard guard(mLock);
    return mTotalBytesTransferred;
}
double DuzurazPlaybackManager::observedBitrate() const {
    std::lock_guard guard(mLock);
    return mObservedBitrate;
}
bool DuzurazPlaybackManager::stalled() const {
    std::lock_guard guard(mLock);
    return mStalled;
}
bool DuzurazPlaybackManager::pollNetworkInterface() const {
    std::lock_guard guard(mLock);
    return mPollNetworkInterface;
}
double DuzurazPlaybackManager::lastBwEntryTime() const {
    std::lock_guard guard(mLock);
    return mLastBwEntryTime;
}
int64_t DuzurazPlaybackManager::lastBwEntryBytes() const {
    std::lock_guard guard(mLock);
    return mLastBwEntryBytes;
}
std::vector<uint32_t> DuzurazPlaybackManager::bwSamples() const {
    std::lock_guard guard(mLock);
    return mBwEntry ? mBwEntry->samples : std::vector<uint32_t>();
}

// --- Subtitle loads and capitalisation --------------------------------------------------------

void DuzurazPlaybackManager::mediaDidLoadSubtitles(void*) {
    std::lock_guard guard(mSubtitlesProcessingLock);
    mSubtitlesProcessing.store(false);
}

// Stores the failure for later questions and ends the load. No notification is posted, so a caller
// has to ask for the last failure.
void DuzurazPlaybackManager::mediaDidFailLoadSubtitles(int32_t trackIndex, const pf::Ref<pf::Error>& error) {
    {
        std::lock_guard guard(mLock);
        mLastSubtitleFailureIndex = trackIndex;
        mLastSubtitleFailure = error;
    }
    std::lock_guard guard(mSubtitlesProcessingLock);
    mSubtitlesProcessing.store(false);
}

int32_t DuzurazPlaybackManager::lastSubtitleFailureIndex() const {
    std::lock_guard guard(mLock);
    return mLastSubtitleFailureIndex;
}

pf::Ref<pf::Error> DuzurazPlaybackManager::lastSubtitleFailure() const {
    std::lock_guard guard(mLock);
    return mLastSubtitleFailure;
}

// --- Audio and subtitle selection -------------------------------------------------------------

namespace {

// Ticks of the audio wait, and how long it lasts.
constexpr double kAudioSelectTick = 0.5;
// At half a second a tick the wait ends on the 20th unsuccessful tick.
constexpr double kAudioSelectTimeout = 10.0;
// The library refused the subtitle track; 143 below means there was no control to ask.
constexpr int64_t kErrorSubtitleRefused = 137;
constexpr int64_t kErrorNoMediaControl = 143;

}  // namespace

std::string DuzurazSubtitle::description() const {
    char times[96];
    // Only the two times go through the fixed buffer; the text is appended afterwards, so its
    // length is not limited by it.
    std::snprintf(times, sizeof times, ": startTime = %f, endTime = %f, text = ", mStartTime, mEndTime);
    return "DuzurazSubtitle" + std::string(times) + mText;
}

// The work runs on its own thread. The answer comes as a notification, at once or after the
// timer's tries.
void DuzurazPlaybackManager::audioSelect(const pf::Value& request) {
    pf::Ref<DuzurazPlaybackManager> self(this);
    pf::Thread::detachNewThreadWithNameBlock("DuzurazAudioSelect", [self, request] { self->audioSelectAsync(request); });
}

void DuzurazPlaybackManager::audioSelectAsync(const pf::Value& request) {
    {
        std::lock_guard guard(mLock);
        const pf::Value& language = request[DuzurazAudioEntryAudioBcp47];
        // A language that is not text clears the wish. audioSelectAvailable then fails on each
        // try, and the request ends with the failure notification after the timeout.
        mAudioSelectLanguage = language.isString() ? std::optional<std::string>(language.stringValue()) : std::nullopt;
        const pf::Value& description = request[DuzurazAudioEntryAudioDescription];
        mAudioSelectDescription =
            description.isString() ? std::optional<std::string>(description.stringValue()) : std::nullopt;
    }
    // The tracks may not be known yet while the title is opening, so a first failure starts the
    // timer instead of being reported.
    if (!audioSelectAvailable()) resetUpdateTimer();
}

// Tries once to select the wanted audio and answers whether that worked; on success it also posts
// the subtitle languages. It changes no wish and no timer, so it can be called again on each tick.
bool DuzurazPlaybackManager::audioSelectAvailable() {
    std::optional<std::string> language, description;
    bool ac3 = false;
    {
        std::lock_guard guard(mLock);
        language = mAudioSelectLanguage;
        description = mAudioSelectDescription;
        ac3 = mIsAc3Enabled;
    }
    if (!language || mState.load() < 1) return false;
    duzuraz::mediacontrol::IMediaControl* inner = innerControl();
    if (!inner) return false;
    const std::vector<duzuraz::mediacontrol::IMediaControl::AudioTrackInfo> tracks = inner->getAudioTrackList(false);
    if (tracks.empty()) return false;
    // The description narrows the search only when one was given and the facade supports choosing
    // by it; otherwise the language alone decides.
    const bool byDescription = description && Duzuraz::sharedInstance()->supportTitleAudioSelection();
    int64_t firstMatch = -1, chosen = -1;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        if (track.language != *language) continue;
        if (byDescription && track.languageDescription != *description) continue;
        if (firstMatch < 0) firstMatch = static_cast<int64_t>(i);
        // The first track with the wanted channel count ends the search. With English tracks of 2
        // and 6 channels, indexes 0 and 1, the AC3 switch picks 1. If only the 2-channel track
        // exists, the first match, 0, is taken instead.
        if ((ac3 && track.channels == 6) || (!ac3 && track.channels == 2)) {
            chosen = static_cast<int64_t>(i);
            break;
        }
    }
    const int64_t index = chosen >= 0 ? chosen : firstMatch;
    // An index of -1 goes as the inner control's refusal would.
    if (index < 0 || inner->selectAudioTrack(static_cast<uint32_t>(index)) != duzuraz::DZErr_OK) return false;
    bool allowsOff = false;
    // A track without subtitles is selected all the same: its empty list is the answer.
    const std::vector<std::string> languages = inner->getSubtitlesForLanguage(*language, allowsOff);
    mediaDidSelectAudioAllowsOff(languages, allowsOff);
    return true;
}

// Also used for an empty list, so observers always get both entries.
void DuzurazPlaybackManager::mediaDidSelectAudioAllowsOff(const std::vector<std::string>& languages, bool allowsOff) {
    pf::Value list = pf::Value::array();
    for (const std::string& language : languages) list.append(language);
    post(DuzurazDidMediaSelectAudioNotification,
         pf::Value::dictionary(
             {{DuzurazSubtitleEntryResponseLanguages, list}, {DuzurazSubtitleEntryResponseAllowsOffOption, allowsOff}}));
}

void DuzurazPlaybackManager::resetUpdateTimer() {
    // The timer has to be scheduled on the main thread's run loop, since the detached thread that
    // asks for it ends soon. The call repeats itself there.
    if (!pf::Thread::isMainThread()) {
        pf::Ref<DuzurazPlaybackManager> self(this);
        pf::RunLoop::performOnMainThread([self] { self->resetUpdateTimer(); });
        return;
    }
    // A new request replaces the old wait, so there is one timer and its full ten seconds start
    // again.
    cancelUpdateTimer();
    pf::Ref<DuzurazPlaybackManager> self(this);
    pf::Ref<pf::Timer> timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kAudioSelectTick, true, [self](pf::Timer*) { self->updateSubtitleCheck(); });
    std::lock_guard guard(mLock);
    mAudioSelectTimeCount = 0;
    mAudioSelectTimer = timer;
}

// The timer is taken out of the field under the lock and invalidated outside it. Calling this
// without a running timer does nothing.
void DuzurazPlaybackManager::cancelUpdateTimer() {
    pf::Ref<pf::Timer> timer;
    {
        std::lock_guard guard(mLock);
        timer = std::exchange(mAudioSelectTimer, nullptr);
    }
    if (timer) timer->invalidate();
}

bool DuzurazPlaybackManager::audioSelectTimerRunning() const {
    std::lock_guard guard(mLock);
    return mAudioSelectTimer && mAudioSelectTimer->isValid();
}

// The timer's tick: it tries the audio choice again and stops the timer on success or after the
// timeout.
void DuzurazPlaybackManager::updateSubtitleCheck() {
    if (audioSelectAvailable()) {
        cancelUpdateTimer();
        return;
    }
    bool expired = false;
    {
        std::lock_guard guard(mLock);
        mAudioSelectTimeCount += kAudioSelectTick;
        expired = mAudioSelectTimeCount >= kAudioSelectTimeout;
    }
    if (!expired) return;
    // Stopped before the failure is posted, so an observer that asks for audio again in its
    // handler does not have its new timer cancelled here.
    cancelUpdateTimer();
    post(DuzurazDidMediaFailSelectAudioNotification);
}

void DuzurazPlaybackManager::subtitlesSelect(const pf::Value& request) {
    pf::Ref<DuzurazPlaybackManager> self(this);
    pf::Thread::detachNewThreadWithNameBlock("DuzurazSubtitlesSelect",
                                             [self, request] { self->subtitlesSelectAsync(request); });
}

// Looks up the wanted subtitle for the audio language and selects it. Success is not announced
// here; a failure is recorded through mediaDidFailLoadSubtitles with the index in question, or
// with a negative one.
void DuzurazPlaybackManager::subtitlesSelectAsync(const pf::Value& request) {
    int64_t code = 0;
    int32_t reported = -1;
    if (mState.load() < 1) {
        code = kErrorNothingToClose;
    } else if (duzuraz::mediacontrol::IMediaControl* inner = innerControl(); !inner) {
        code = kErrorNoMediaControl;
    } else {
        pf::Value used;
        std::optional<std::string> audioLanguage;
        {
            std::lock_guard guard(mLock);
            used = mMovieDetails[DuzurazNotificationUserInfoUsedSubtitleTracks];
            // The language comes from the last audio request, so before such a request no index is
            // looked up and -1 stays.
            audioLanguage = mAudioSelectLanguage;
        }
        int32_t index = -1;
        const pf::Value& name = request[DuzurazSubtitleEntryResponseName];
        const pf::Value& tag = request[DuzurazSubtitleEntryResponseBcp47];
        if (name.isString() && tag.isString() && audioLanguage)
            index = inner->getSubtitleIndex(*audioLanguage, name.stringValue(), tag.stringValue(),
                                            request[DuzurazSubtitleEntryResponseForced].boolValue(),
                                            request[DuzurazSubtitleEntryResponseSdh].boolValue());
        duzuraz::DZErrors result;
        // The index has to exist in the title's own list as well, because the entry found there
        // goes along with the selection. With three entries, 2 is accepted and 3 is not.
        if (index >= 0 && used.count() > static_cast<size_t>(index)) {
            const pf::Value& entry = used[static_cast<size_t>(index)];
            result = inner->selectSubtitleTrack(index, true,
                                                entry.isString() ? entry.stringValue() : pf::toString(entry.intValue()));
            reported = index;
        } else {
            // No usable track was found, so -1 is sent in place of an index.
            result = inner->selectSubtitleTrack(-1, true, std::string());
            reported = index < 0 ? index : -1;
        }
        if (result != duzuraz::DZErr_OK) code = kErrorSubtitleRefused;
    }
    if (code) mediaDidFailLoadSubtitles(reported, DuzurazError::duzurazErrorWithCodeUnderlyingError(code, nullptr));
}

// Returns the track with the first letter of its description in upper case, and returns it
// unchanged when the description is empty, is not valid UTF-8 at its start, or cannot be
// converted.
pf::Value DuzurazPlaybackManager::trackWithCapitalizedDescriptionFromTrack(const pf::Value& track) {
    pf::Value copy = track;
    const std::string& description = track["description"].stringValue();
    if (description.empty()) return copy;
    // The first code point alone changes; its upper case may take more than one.
    int32_t offset = 0;
    UChar32 first = 0;
    // Moves offset past the first code point, however many bytes it takes: 2 for the "é" of
    // "élan", so the rest starts at "lan". Malformed bytes give a negative value.
    U8_NEXT(description.data(), offset, static_cast<int32_t>(description.size()), first);
    if (first < 0) return copy;
    UChar source[2];
    int32_t sourceLength = 0;
    // The buffer has two units because a code point above U+FFFF is stored as a pair.
    U16_APPEND_UNSAFE(source, sourceLength, first);
    UChar upper[8];
    UErrorCode status = U_ZERO_ERROR;
    // The result can be longer than the source, as "ß" becomes "SS", hence the larger buffers here
    // and below.
    const int32_t upperLength = u_strToUpper(upper, 8, source, sourceLength, "", &status);
    if (U_FAILURE(status)) return copy;
    char utf8[32];
    int32_t utf8Length = 0;
    u_strToUTF8(utf8, sizeof utf8, &utf8Length, upper, upperLength, &status);
    if (U_FAILURE(status)) return copy;
    copy.setObjectForKey(std::string(utf8, static_cast<size_t>(utf8Length)) + description.substr(offset), "description");
    return copy;
}

// Keeps the order and the number of tracks, since they are also addressed by position.
pf::Value DuzurazPlaybackManager::capitalizeTracks(const pf::Value& tracks) {
    pf::Value out = pf::Value::array();
    for (const pf::Value& track : tracks.arrayValue()) out.append(trackWithCapitalizedDescriptionFromTrack(track));
    return out;
}

pf::Value DuzurazPlaybackManager::capitalizeAudioTracksArray(const pf::Value& tracks) { return capitalizeTracks(tracks); }

// An entry that the combination lacks is not added. "audio" is a single track here, while
// "subtitles" is a list.
pf::Value DuzurazPlaybackManager::capitalizeTrackCombination(const pf::Value& combination) {
    pf::Value copy = combination;
    if (combination.containsKey("audio"))
        copy.setObjectForKey(trackWithCapitalizedDescriptionFromTrack(combination["audio"]), "audio");
    if (combination.containsKey("subtitles"))
        copy.setObjectForKey(capitalizeTracks(combination["subtitles"]), "subtitles");
    return copy;
}

pf::Value DuzurazPlaybackManager::capitalizeSubtitlesForTrackCombinationArray(const pf::Value& combinations) {
    pf::Value out = pf::Value::array();
    for (const pf::Value& combination : combinations.arrayValue()) out.append(capitalizeTrackCombination(combination));
    return out;
}

// The details hold subtitles as a list of combinations and audio as a plain list of tracks, which
// is why the two take different paths. Other entries are passed through unchanged.
pf::Value DuzurazPlaybackManager::capitalizeSubtitlesForMovieDetails(const pf::Value& details) {
    pf::Value copy = details;
    copy.setObjectForKey(capitalizeSubtitlesForTrackCombinationArray(details["subtitles"]), "subtitles");
    copy.setObjectForKey(capitalizeAudioTracksArray(details["audio"]), "audio");
    return copy;
}

// --- Host -----------------------------------------------------------------------------------

void DuzurazPlaybackManagerHost::mediaDidSetSpeed(float speed) { manager()->mediaDidSetSpeed(speed); }
// The host adds nothing of its own: each call from the library's side goes to the manager, where
// the locking and the state checks are.
void DuzurazPlaybackManagerHost::mediaDidAuthorize() { manager()->mediaDidAuthorize(); }
void DuzurazPlaybackManagerHost::mediaWillCdnSelect() { manager()->mediaWillCdnSelect(); }
void DuzurazPlaybackManagerHost::mediaWillAuthorize() { manager()->mediaWillAuthorize(); }
void DuzurazPlaybackManagerHost::mediaWillBuildPlaylists() { manager()->mediaWillBuildPlaylists(); }
void DuzurazPlaybackManagerHost::mediaDidBuildPlaylists() { manager()->mediaDidBuildPlaylists(); }
// The manager's 32-bit seconds are widened here, so a failure still arrives as -1.
int64_t DuzurazPlaybackManagerHost::fetchBookmark(const std::string& url) { return manager()->fetchBookmark(url); }
std::shared_ptr<duzuraz::mediacontrol::IMediaControl> DuzurazPlaybackManagerHost::mediaControl() {
    return manager()->mediaControl();
}
void DuzurazPlaybackManagerHost::postMediaOpenFailure(int32_t code) { manager()->postMediaOpenFailure(code); }
void DuzurazPlaybackManagerHost::postMediaCloseFailure() { manager()->postMediaCloseFailure(); }
void DuzurazPlaybackManagerHost::mediaDidClose() { manager()->mediaDidClose(); }
std::optional<std::string> DuzurazPlaybackManagerHost::playlistForRequestedM3u8(const std::string& path) {
    return manager()->playlistForRequestedM3u8(path);
}
void DuzurazPlaybackManagerHost::selectedPlaylist(const std::string& path) { manager()->selectedPlaylist(path); }
void DuzurazPlaybackManagerHost::networkSelection(const pf::Value& network) { manager()->networkSelection(network); }
double DuzurazPlaybackManagerHost::observedBitrate() { return manager()->observedBitrate(); }
