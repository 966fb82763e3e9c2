/*
 * Takes one title at a time through CLOSED, OPENING, STOPPED, PLAYING and PAUSED and tells the
 * listeners, mostly through a bounded queue drained by one event thread. An open only changes the
 * state and queues a task; the event thread then authorizes the title, keeps its manifest and
 * reports either completion or an error followed by a close. StateLock guards the state and holds
 * back events posted under it until it is released. A close during OPENING raises abort_, aborts
 * the running transaction and waits for the preparation. The streaming callbacks feed the
 * reporter, the positions and the events.
 */
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/McThread.h"
#include "vaz/vurozu-core/src/MediaControl/McZadoHandler.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/Streaming/StreamingConfigParameter.h"
#include "vaz/vurozu-core/src/Streaming/StreamingPersistentStore.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"
#include "vaz/vurozu-core/src/ZADO/IAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoHeartbeatManager.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-device/velorn/DeviceLib.h"
#include "vaz/vurozu-device/velorn/IPlaybackDevice.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace duzuraz::mediacontrol {

using device::ISystem;
using util::ManifestUtilities;
using DURAdiroz::Log::error;
using DURAdiroz::TRACE_MEDIACONTROL;

namespace {

constexpr unsigned char kEventThreadPriority = 80;
constexpr unsigned long kEventThreadStackSize = 32768;
// How long postListenerEvent sleeps between two tries while the queue is full.
constexpr uint64_t kQueueFullRetryMs = 30;
// Used when the parameter is empty. Counting from 0, 99 opens have the reporter's request logging
// disabled and the hundredth keeps it.
constexpr uint32_t kDefaultVerboseDivisor = 100;

// Forgets the measured stream download speed once the device stops being registered: the next
// account starts from no record.
class DeactivateListener : public util::EventDispatcher::Listener {
public:
    // Registers for just as long as the object lives, so the dispatcher is not left with a pointer
    // to a destroyed listener.
    DeactivateListener() { util::EventDispatcher::listen(this, util::EventDispatcher::Deregistered); }
    ~DeactivateListener() override { util::EventDispatcher::ignore(this, util::EventDispatcher::Deregistered); }

    void receive(util::EventDispatcher::Event event) override {
        if (event != util::EventDispatcher::Deregistered) return;
        StreamingPersistentStore().saveValue(ase::IPersistentStore::STREAM_DOWNLOAD_SPEED_RECORD, std::string());
    }
};

// The one listener of the process, held from the latest engine's construction to its end.
std::mutex& deactivateMutex() {
    static std::mutex mutex;
    return mutex;
}
// The caller must hold deactivateMutex(), since this is a reference to the slot.
std::unique_ptr<DeactivateListener>& deactivateListener() {
    static std::unique_ptr<DeactivateListener> held;
    return held;
}
// The new listener is already registered when this assignment destroys the old one, so changing
// engines leaves no moment without a listener. Null only ends the old one.
void holdDeactivateListener(std::unique_ptr<DeactivateListener> listener) {
    std::lock_guard guard(deactivateMutex());
    deactivateListener() = std::move(listener);
}

// Work for the event thread, queued among the listener events so that it runs after the events
// posted before it.
class EngineTask : public ListenerEvent {
public:
    explicit EngineTask(std::function<void()> work) : work_(std::move(work)) {}
    // Does nothing, so a task handed to callListener would be lost. Whoever takes an event off the
    // queue must look for an EngineTask first and call run(), as eventThreadLoop and
    // postListenerEvent do.
    void deliver(IMediaControl::Listener&) const override {}
    void run() const { work_(); }

private:
    std::function<void()> work_;
};

// The posts of the state lock the calling thread holds; none when it holds none.
thread_local std::vector<std::shared_ptr<ListenerEvent>>* heldPosts = nullptr;
// True while this thread brings the player's own position report in.
thread_local bool reportingPlayerPosition = false;

// Codec and container types of the content profiles; -1 is unknown.
int videoCodecType(int32_t profile) {
    if (profile == 1) return 0;
    if (profile == 2 || profile == 3) return 1;
    if (profile == 4 || profile == 5) return 2;
    if ((profile >= 6 && profile <= 14) || (profile >= 16 && profile <= 22)) return 3;
    if (profile == 15) return 4;
    return -1;
}
// Profiles 14 to 19 have a video codec type too, so a device can name them in both its lists.
bool isAudioProfile(int32_t profile) { return (profile >= 14 && profile <= 19) || (profile >= 24577 && profile <= 24591); }
int videoContainer(int32_t profile) {
    if (profile >= 1 && profile <= 4) return 0;
    if (profile >= 5 && profile <= 9) return 1;
    if (profile >= 10 && profile <= 13) return 2;
    if (profile >= 14 && profile <= 19) return 3;
    if (profile >= 20 && profile <= 22) return 4;
    return -1;
}
// Uses the same numbers as videoContainer, so the two results can be compared directly: video
// profile 5 and audio profile 24581 both give 1.
int audioContainer(int32_t profile) {
    if (profile >= 24577 && profile <= 24580) return 0;
    if (profile >= 24581 && profile <= 24583) return 1;
    if ((profile >= 24584 && profile <= 24586) || profile == 24591) return 2;
    if (profile >= 14 && profile <= 19) return 3;
    if ((profile >= 20 && profile <= 22) || (profile >= 24587 && profile <= 24590)) return 4;
    return -1;
}

// The set drops duplicates, so the sizes differ just when a value repeats: {1, 2, 2} has three
// entries and a set of two.
bool hasRepeat(const std::vector<int32_t>& profiles) {
    return std::set<int32_t>(profiles.begin(), profiles.end()).size() != profiles.size();
}

std::vector<ContentProfile> toProfiles(const std::vector<int32_t>& codes) {
    std::vector<ContentProfile> profiles;
    for (int32_t code : codes) profiles.push_back(static_cast<ContentProfile>(code));
    return profiles;
}

// A value counted at 1000 to the second, so 1500 stands for one and a half seconds.
ase::AseTimeStamp msStamp(uint64_t ms) { return ase::AseTimeStamp(ms, 1000); }

// Audio channels of a muxed track's content profile.
int32_t muxedChannels(int32_t profile) {
    if (profile >= 14 && profile <= 17) return 2;
    if (profile == 18 || profile == 19) return 6;
    switch (profile) {
    case 24577: case 24578: case 24579: case 24582: case 24583: case 24585: case 24586: case 24587: case 24589:
        return 2;
    case 24580: case 24581: case 24584: case 24588: case 24590: case 24591: return 6;
    default: return 0;
    }
}
int32_t audioCodec(int32_t profile) {
    switch (profile) {
    case 24577: case 24578: return 0;
    case 24579: case 24583: return 1;
    case 24582: case 24585: case 24586: case 24587: case 24589: return 2;
    default: break;
    }
    // Reached only by the codes the switch did not name, such as 24580, which gives 3. Moving this
    // test above the switch would give 3 for the named ones as well.
    if (profile >= 24577 && profile <= 24591) return 3;
    if (profile >= 14 && profile <= 19) return 2;
    return -1;
}

}  // namespace

// Locks the state and sends this thread's posts into pending_. It remembers the former target in
// outer_, so holds can be nested on one thread, which needs stateMutex_ to be recursive. heldPosts
// is thread-local, so reading it before the lock is taken races with nobody.
MediaControlInternal::StateLock::StateLock(MediaControlInternal& engine) : engine_(engine), outer_(heldPosts) {
    (void)engine_.stateMutex_.lock();
    heldPosts = &pending_;
}

MediaControlInternal::StateLock::~StateLock() { unlock(); }

// Can be called early and again by the destructor: held_ makes the second call do nothing.
void MediaControlInternal::StateLock::unlock() {
    if (!held_) return;
    held_ = false;
    // Must come before the posting below. While heldPosts still pointed to pending_,
    // postListenerEvent would append to the very vector this method is walking through.
    heldPosts = outer_;
    (void)engine_.stateMutex_.unlock();
    if (outer_) {
        // Still inside an outer hold of the lock: its posts go out with the outer ones, in order.
        outer_->insert(outer_->end(), pending_.begin(), pending_.end());
        return;
    }
    // The state is unlocked by now, so these posts may wait for room in the queue or call
    // listeners directly on the event thread.
    for (auto& event : pending_) (void)engine_.postListenerEvent(std::move(event));
    pending_.clear();
}

// Builds the queues and the helpers, checks once what the device can play, and starts the event
// thread near the end. A refused capability does not stop construction; it is kept as text and
// makes open fail.
MediaControlInternal::MediaControlInternal()
    : persistentStore_(std::make_shared<StreamingPersistentStore>()),
      listenerEventQueue_(std::make_shared<ListenerEventQueue>(kListenerEventQueueCapacity)),
      subtitleQueue_(std::make_shared<SubtitleQueue>(kSubtitleQueueCapacity)) {
    holdDeactivateListener(std::make_unique<DeactivateListener>());
    playbackDevice_ = device::DeviceLib::getPlaybackDevice();
    configurationError_ = checkCapability(capability());
    // A device that claims profiles it cannot play together would fail every playback half-way;
    // the engine plays nothing on it and says why.
    if (!configurationError_.empty())
        error(TRACE_MEDIACONTROL, "Device capability refused: %s", configurationError_.c_str());
    // The manager gets a plain pointer back to this engine for its calls.
    subtitleManager_ = std::make_shared<SubtitleManager>(this);
    playdataPersistor_ = zado::ZadoRegistry::getPlaydataPersistor();
    // Made after the queue, because the loop reads the queue as soon as it runs.
    eventThread_ = std::make_shared<McThread>(*this, &MediaControlInternal::eventThreadLoop, kEventThreadPriority,
                                              kEventThreadStackSize, "MediaControl Event Thread");
    // Without its event thread the engine could tell its listeners nothing.
    PF_CHECK(eventThread_->start() == DZErr_OK);
    notifyApplicationState(ISystem::PlaybackIdle);
    // From now on the service's streaming parameters are fetched and kept for the playbacks.
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        data->addServiceFile("streaming");
}

MediaControlInternal::~MediaControlInternal() {
    // The loop works on the queue, the listener lists and the engine's state, so it is stopped
    // before the members are destroyed.
    eventThread_->stop();
    // From here isEventThread() answers false.
    eventThread_.reset();
    holdDeactivateListener(nullptr);
}

// Returns the rule that is broken as text, or an empty string when the device can be used.
// Profiles must not repeat within a list, must have a known codec, and must all share one
// container; video profiles apart from 15 must share one codec as well.
std::string MediaControlInternal::checkCapability(const ISystem::Capability& capability) {
    if (hasRepeat(capability.videoProfiles) || hasRepeat(capability.audioProfiles) ||
        hasRepeat(capability.subtitleProfiles))
        return "res == profiles.end()";
    int codecType = -1;
    for (int32_t profile : capability.videoProfiles) {
        const int myType = videoCodecType(profile);
        if (myType < 0) return "myType != UNKNOWN_VIDEO_CODEC";
        // Profile 15 may stand beside another codec: {16, 15, 17} gives type 3, is skipped, then
        // gives 3 again. The container rule further down still applies to it.
        if (profile == 15) continue;
        if (codecType >= 0 && myType != codecType) return "myType == videoCodecType";
        codecType = myType;
    }
    for (int32_t profile : capability.audioProfiles)
        if (!isAudioProfile(profile)) return "myAudioCodecType != UNKNOWN_AUDIO_CODEC";
    // Shared by both loops below, so the first video profile fixes the container for the audio
    // too. Video profile 6 gives 1 and audio profile 24577 gives 0, so that pair is refused.
    int containerType = -1;
    auto sameContainer = [&](int myType) -> std::string {
        if (myType < 0) return "myType != UNKNOWN_CONTAINER";
        if (containerType >= 0 && myType != containerType) return "myType == containerType";
        containerType = myType;
        return {};
    };
    for (int32_t profile : capability.videoProfiles)
        if (std::string broken = sameContainer(videoContainer(profile)); !broken.empty()) return broken;
    for (int32_t profile : capability.audioProfiles)
        if (std::string broken = sameContainer(audioContainer(profile)); !broken.empty()) return broken;
    return {};
}

// Returns true while the open is to stay without verbose logging and false once in every divisor
// calls, when the counter starts again. With divisor 3 and a counter at 0 the answers are true,
// true, false. Divisors 0 and 1 give false each time.
bool MediaControlInternal::countVerboseOpen(uint32_t& counter, uint32_t divisor) {
    if (++counter < divisor) return true;
    counter = 0;
    return false;
}

// Turns a position into milliseconds within the duration. Invalid ticks and units beyond
// kUnit100ns give 0, so a result of 0 can mean no position as well as the start.
uint32_t MediaControlInternal::positionMs(const Ticks& position, int32_t duration) {
    if (!position.valid || position.unit > Ticks::kUnit100ns) return 0;
    const uint64_t ms = position.toMilliseconds();
    // A negative duration becomes a very large limit: -1 turns into 4294967295, which leaves
    // ordinary positions as they are.
    const uint32_t limit = static_cast<uint32_t>(duration);
    // The 64-bit test has to come first. Cast straight to 32 bits, 4294967301 would wrap to 5 and
    // pass for a position near the start.
    if (ms > std::numeric_limits<uint32_t>::max() || static_cast<uint32_t>(ms) > limit) return limit;
    return static_cast<uint32_t>(ms);
}

// A negative value stands for no position and becomes invalid ticks.
Ticks MediaControlInternal::millisecondTicks(int32_t ms) {
    return ms < 0 ? Ticks(false, 0, Ticks::kUnitMilliseconds)
                  : Ticks(true, static_cast<uint64_t>(ms), Ticks::kUnitMilliseconds);
}

// Without a system control this returns a default-constructed capability.
ISystem::Capability MediaControlInternal::capability() const {
    std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control ? control->getCapability() : ISystem::Capability();
}

void MediaControlInternal::notifyApplicationState(ISystem::ApplicationState state) const {
    if (std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl())
        control->notifyApplicationState(state);
}

// Looks again for as long as none was found, so a persistor registered after the engine was built
// is still picked up. Once found, it is kept.
std::shared_ptr<zado::IPlaydataPersistor> MediaControlInternal::persistor() {
    if (!playdataPersistor_) playdataPersistor_ = zado::ZadoRegistry::getPlaydataPersistor();
    return playdataPersistor_;
}

// Starts the play-data record and a new heartbeat manager for the title. Without a persistor
// neither is started.
void MediaControlInternal::beginPlaybackReport(uint32_t startMs) {
    std::shared_ptr<zado::IPlaydataPersistor> playdata = persistor();
    if (!playdata) return;
    std::shared_ptr<zado::IZadoHandler> handler;
    {
        // Held only to copy the pointer, so the calls below run without zadoMutex_.
        DURAdiroz::ScopedLock guard(zadoMutex_);
        handler = zadoHandler_;
    }
    playdata->start(movieId_, millisecondTicks(static_cast<int32_t>(startMs)));
    // The first resume ends the first buffering, which the start itself stands for.
    auto manager = std::make_shared<zado::ZadoHeartbeatManager>(std::move(handler));
    manager->start(true);
    std::shared_ptr<zado::ZadoHeartbeatManager> former;
    {
        std::lock_guard guard(reportMutex_);
        reportRunning_ = true;
        // The new manager is put in place under the lock and the former one is stopped after it,
        // so stop() does not run with reportMutex_ held.
        former = std::exchange(heartbeats_, manager);
    }
    if (former) former->stop();
}

// Closes what beginPlaybackReport started. It can be called with nothing running, as when an open
// is closed before its first play.
void MediaControlInternal::endPlaybackReport() {
    std::shared_ptr<zado::ZadoHeartbeatManager> manager;
    bool running = false;
    {
        std::lock_guard guard(reportMutex_);
        // Reading and clearing the flag in one step under the lock lets only one of two callers
        // write the end of the record.
        running = std::exchange(reportRunning_, false);
        manager = std::move(heartbeats_);
        heartbeats_.reset();
    }
    // The record ends at currentPts_. A value of -1, which unload() leaves behind, counts as 0.
    if (running)
        if (std::shared_ptr<zado::IPlaydataPersistor> playdata = persistor())
            playdata->end(millisecondTicks(std::max<int32_t>(currentPts_, 0)));
    if (manager) manager->stop();
}

// Returns a copy taken under the lock, so the manager stays alive for the caller even when
// endPlaybackReport drops it meanwhile.
std::shared_ptr<zado::ZadoHeartbeatManager> MediaControlInternal::heartbeats() const {
    std::lock_guard guard(reportMutex_);
    return heartbeats_;
}

void MediaControlInternal::heartbeatSuspend() {
    if (std::shared_ptr<zado::ZadoHeartbeatManager> manager = heartbeats()) manager->notifySuspend();
}

void MediaControlInternal::heartbeatResume(uint32_t positionMs) {
    if (std::shared_ptr<zado::ZadoHeartbeatManager> manager = heartbeats()) manager->notifyResume(positionMs);
}

// Checks and records the request, then queues the preparation. DZErr_OK means only that the open
// was accepted; its outcome reaches the listeners as an open-complete, error or exception event.
DZErrors MediaControlInternal::open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                                    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                                    std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    if (!configurationError_.empty()) {
        error(TRACE_MEDIACONTROL, "open refused, device capability: %s", configurationError_.c_str());
        return DZErr_Bad;
    }
    // Play time is counted into the play data; without its persistor a playback would go unpaid.
    if (!persistor()) {
        error(TRACE_MEDIACONTROL, "open refused: no playdata persistor");
        return DZErr_Bad;
    }
    {
        StateLock lock(*this);
        // Tested and changed under one hold of the lock, so of two opens at the same time only one
        // gets past this line.
        if (state_ != CLOSED) return DZErr_InvalidStateTransition;
        state_ = OPENING;
        // One outcome is owed to the listeners from here. The paths that report one ask
        // takeOpenOutcome() first, so that completion, failure and abort do not each send their
        // own.
        openOutcomePending_ = true;
        // Gives this open a number of its own. The queued task carries it, and close() raises it
        // during OPENING, which makes a task still waiting in the queue do nothing.
        ++openSerial_;
        // From here a close waits for the preparation, even one not queued yet.
        std::lock_guard guard(prepareMutex_);
        preparing_ = true;
        (void)postListenerEvent(std::make_shared<StateChangedEvent>(OPENING));
    }
    notifyApplicationState(ISystem::PlaybackOpening);

    playTimeTotal_ = 0;
    positionUpdates_ = 0;
    currentPts_ = 0;
    reportPts_ = 0;
    movieId_ = movieId;
    trackerId_ = trackerId;
    playbackType_ = playbackType;
    playbackReporter_ = std::move(reporter);
    // Taken by the first play after this open, which alone resets the buffering flags and starts
    // the playback report.
    newOpen_ = true;
    {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        // Wrapped so that close() can abort a running transaction from another thread; the
        // caller's handler sits behind the wrapper.
        zadoHandler_ = std::make_shared<McZadoHandler>(this, std::move(zadoHandler));
    }

    const ISystem::Capability device = capability();
    streamingConfig_ = std::make_shared<StreamingConfigParameter>();
    streamingConfig_->setParameter("socketReceiveBufferSize", std::to_string(device.tcpReceiveBufferSize));

    // Text that does not begin with a number gives 0 through strtoul, and countVerboseOpen then
    // keeps the logging on for each open.
    const std::string divisorText = streamingConfig_->queryParameter("verbosePlaybackInfoDenominator");
    const uint32_t divisor =
        divisorText.empty() ? kDefaultVerboseDivisor : static_cast<uint32_t>(std::strtoul(divisorText.c_str(), nullptr, 10));
    if (countVerboseOpen(verboseInfoCounter_, divisor) && playbackReporter_) playbackReporter_->disableDlreqLogging();

    // On the event thread postListenerEvent runs the task at once, so an open made there by a
    // listener has gone through its whole preparation before it returns.
    const uint64_t serial = openSerial_;
    (void)postListenerEvent(std::make_shared<EngineTask>([this, serial] { runPrepareStreams(serial); }));
    return DZErr_OK;
}

// The event thread's part of an open. It runs the preparation if the open is still wanted, turns
// an exception into an event and a close, and then lets a waiting close go on.
void MediaControlInternal::runPrepareStreams(uint64_t serial) {
    // An open closed before its preparation began (by a listener, on this thread) prepares nothing.
    if (serial == openSerial_ && state_ == OPENING) {
        try {
            prepareStreams();
        } catch (const std::exception& exception) {
            // Dropped before the event goes out, so listeners are not told of the failure while a
            // half-prepared manifest is still there.
            resetManifest();
            if (takeOpenOutcome()) (void)postListenerEvent(std::make_shared<ExceptionEvent>(exception.what()));
            // A set abort_ means that a close on another thread is under way and will finish the
            // job. Otherwise the engine closes itself here, and as this is the event thread it
            // does not wait for itself.
            if (!abort_) close();
        }
    }
    // Reached on the skipped, successful and failed paths alike. Without it a close that waits in
    // waitUntilPrepared would not wake.
    std::lock_guard guard(prepareMutex_);
    preparing_ = false;
    prepared_.notify_all();
}

void MediaControlInternal::waitUntilPrepared() {
    // The event thread closing from inside its own preparation must not wait for itself.
    if (isEventThread()) return;
    std::unique_lock guard(prepareMutex_);
    // The predicate covers both a preparation that ended before this wait began and a wake-up
    // without cause.
    prepared_.wait(guard, [this] { return !preparing_; });
}

void MediaControlInternal::prepareStreams() {
    // Any result but 1 means that failOpen has already dealt with the failure, so nothing more is
    // posted here.
    if (load() != 1) return;
    (void)postListenerEvent(std::make_shared<AudioTrackChangedEvent>(static_cast<uint32_t>(currentAudioIndex_.load())));
    loadingComplete();
}

// Authorizes the title and takes over its default audio track. Returns 1 on success; a failure
// goes through failOpen, which returns 0.
int MediaControlInternal::load() {
    bool zadoError = false;
    int zadoErrorCode = 0;
    int audioIndex = -1;
    // The manifest of the title before must be gone by now; one still there is treated as a
    // failure and not overwritten.
    if (manifest_) {
        error(TRACE_MEDIACONTROL, "load entered with the manifest of an earlier open");
        return failOpen(DZErr_Bad, zadoError, zadoErrorCode);
    }
    currentSubtitleTrack_ = currentAudioStreamIndex_ = currentVideoStreamIndex_ = -1;
    currentTimedTextStreamIndex_ = currentMuxedStreamIndex_ = -1;
    if (std::shared_ptr<zado::IPlaydataPersistor> playdata = persistor()) playdata->retrySend();
    const DZErrors result = authorizeMovie(movieId_, trackerId_, false, false, zadoError, zadoErrorCode, audioIndex);
    if (result != DZErr_OK) {
        DURAdiroz::Log::info(TRACE_MEDIACONTROL, "authorizeMovie returned error: %s", DZErrName::lookup(result));
        return failOpen(result, zadoError, zadoErrorCode);
    }
    subtitleManager_->setPlaydataPersistor(persistor());
    currentAudioIndex_ = audioIndex;
    return 1;
}

// Ends a failed open in one of three ways: a close already running is left to finish it, an abort
// by the caller is reported as DZErr_Aborted, and a real failure goes to the reporter and the
// listeners. The last two then close the engine.
int MediaControlInternal::failOpen(DZErrors code, bool zadoError, int zadoErrorCode) {
    // A close running now ends the open itself, with its abort after CLOSED.
    if (abort_) {
        resetManifest();
        return 0;
    }
    if (openAborted_) {
        if (takeOpenOutcome()) postErrorEvent(DZErr_Aborted);
    } else {
        const std::string message = std::string("authorizeMovie:") + DZErrName::lookup(code);
        if (playbackReporter_)
            playbackReporter_->playbackFailure(ManifestUtilities::convertDZErr(code),
                                               ManifestUtilities::encodePlaybackFailureMsg(zadoErrorCode, message));
        // A failure from authorize is narrowed to one of two codes: DZErr_MC_AuthFailureZADO for a
        // failed response or its cryptography, DZErr_MC_AuthFailure for the rest. The reporter
        // above has already been given the original code.
        DZErrors posted = code;
        if (zadoError)
            posted = (code == DZErr_ZADOResponseFailed || code == DZErr_ZADOResponseCryptoFailure)
                         ? DZErr_MC_AuthFailureZADO
                         : DZErr_MC_AuthFailure;
        // Listeners get only codes whose upper 16 bits are 0xF001: 0xF0010005 would pass, while
        // 0x00000005 would go out as DZErr_MC_AuthFailure.
        if ((static_cast<uint32_t>(posted) >> 16) != 0xF001u) posted = DZErr_MC_AuthFailure;
        if (takeOpenOutcome()) postErrorEvent(posted);
    }
    resetManifest();
    // Follows the error event, so listeners hear the reason before CLOSED. If one of them has
    // already closed the engine, this call finds CLOSED and returns.
    close();
    return 0;
}

// Readers such as getAudioTrackList use manifest_ under the same lock, so they see it whole or not
// at all.
void MediaControlInternal::resetManifest() {
    StateLock lock(*this);
    manifest_.reset();
}

// Requests the title and gathers what playback needs from the answer. The two unnamed flags are
// ignored. The error outputs are set only when authorize itself fails, so failOpen can tell that
// from an abort or a missing manager.
DZErrors MediaControlInternal::authorizeMovie(uint32_t movieId, uint32_t trackerId, bool, bool, bool& zadoError,
                                              int& zadoErrorCode, int& defaultAudioIndex) {
    zadoError = false;
    zadoErrorCode = 0;
    defaultAudioIndex = -1;
    std::shared_ptr<zado::IAuthorizationManager> manager;
    std::shared_ptr<McZadoHandler> handler;
    {
        // Copies are taken so that the long request runs without zadoMutex_. close() needs that
        // mutex to abort the transaction, and could not get it if it were held through the
        // request.
        DURAdiroz::ScopedLock guard(zadoMutex_);
        // Doubles as the sign that a request is under way: close() aborts only while this pointer
        // is set.
        authorizationManager_ = zado::ZadoRegistry::getAuthorizationManager();
        manager = authorizationManager_;
        handler = zadoHandler_;
    }
    if (!manager) {
        error(TRACE_MEDIACONTROL, "authorizeMovie: no authorization manager");
        return DZErr_Bad;
    }
    const ISystem::Capability device = capability();
    const uint64_t started = DURAdiroz::Time::mono().ms();

    // Stays the result when the open was given up before the request was sent.
    DZErrors result = DZErr_Aborted;
    std::shared_ptr<ase::Manifest> manifest;
    if (!abort_ && !openAborted_) {
        result = manager->authorize(manifest, movieId, trackerId, toProfiles(device.videoProfiles),
                                    toProfiles(device.audioProfiles), toProfiles(device.subtitleProfiles), handler,
                                    false);
        if (result == DZErr_OK) {
            // Copied into a list of the engine's own, which the reporter and the subtitle manager
            // are also given.
            auto cdns = std::make_shared<CdnList>();
            if (auto entities = manager->getCdns(movieId))
                for (const auto& cdn : *entities) cdns->push_back(std::make_shared<zado::CdnEntity>(cdn));
            cdns_ = cdns;
            defaultTrackCombinations_ = manager->getDefaultTrackCombinations(movieId);
            timedTextTracks_ = manager->getTimedTextTracks(movieId);
            subtitleManager_->clearUrls();
            if (playbackReporter_) {
                playbackReporter_->setManifest(manifest);
                playbackReporter_->setCdns(cdns_);
                playbackReporter_->setAuthenticationTime(DURAdiroz::Time::mono().ms() - started);
            }
            if (cdns->size() >= 2 && streamingConfig_) {
                // Widening before the subtraction lets a lighter first entry give a negative
                // number, and llabs then drops the sign: weights 100 and 140 give a gap of 40.
                // Fewer than two entries leave the parameter alone.
                const int64_t gap = static_cast<int64_t>((*cdns)[0]->getWeight()) - (*cdns)[1]->getWeight();
                streamingConfig_->setParameter("bandwidthGapBetweenDomains", std::to_string(std::llabs(gap)));
            }
        } else {
            zadoError = true;
            zadoErrorCode = static_cast<int>(manager->zadoerr(movieId));
        }
    }
    {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        // The request is over, so a close from here on has no transaction to abort.
        authorizationManager_.reset();
    }
    if (result != DZErr_OK) return result;
    // A close may have come during the request. Returning now keeps its manifest from being stored
    // after the close has begun.
    if (abort_) return DZErr_Aborted;

    int32_t videoTrack = 0;
    bool videoLanguage = false;
    std::vector<uint32_t> audioTracks;
    if (manifest) {
        const auto& tracks = manifest->getTracks();
        for (uint32_t index = 0; index < tracks.size(); ++index) {
            const ase::ManifestTrack& track = *tracks[index];
            if (track.getMediaType() == VIDEO) {
                videoTrack = static_cast<int32_t>(index);
                videoLanguage = !track.getLanguage().empty();
            } else if (track.getMediaType() == AUDIO) {
                // Audio tracks are numbered among themselves. For video, audio, native audio the
                // list becomes {1, 2} and the default is 1, which stands for manifest track 2.
                // With several native tracks the last one wins.
                audioTracks.push_back(index);
                if (track.isNative()) defaultAudioIndex = static_cast<int>(audioTracks.size() - 1);
            }
        }
    }
    // Without a native track the first audio track is taken, and 0 is also the answer when there
    // is no audio track.
    if (defaultAudioIndex < 0) defaultAudioIndex = 0;
    // The tracks were read from the local manifest, so the state is locked only while the results
    // are stored together.
    StateLock lock(*this);
    manifest_ = std::move(manifest);
    videoTrackIndex_ = videoTrack;
    videoHasLanguage_ = videoLanguage;
    audioTrackIndices_ = std::move(audioTracks);
    return DZErr_OK;
}

// Moves a prepared open to STOPPED, the state in which play is accepted.
void MediaControlInternal::loadingComplete() {
    StateLock lock(*this);
    // A close that overtook the preparation has already set CLOSED, and that must not be turned
    // back into STOPPED.
    if (state_ == CLOSED) return;
    if (state_ != OPENING) {
        error(TRACE_MEDIACONTROL, "loadingComplete: state_ == OPENING || state_ == CLOSED");
        return;
    }
    state_ = STOPPED;
    (void)postListenerEvent(std::make_shared<StateChangedEvent>(STOPPED));
    // Posted under the same lock as STOPPED, so the two go out in that order once it is released.
    // Nothing is sent if the outcome was already given.
    if (takeOpenOutcome()) postOpenCompleteEvent();
    // Window and order requests are marked pending only while CLOSED or OPENING, and the marks end
    // with that phase.
    videoWindowPending_ = false;
    zOrderPending_ = false;
}

void MediaControlInternal::postOpenCompleteEvent() { (void)postListenerEvent(std::make_shared<OpenCompleteEvent>(nullptr)); }

void MediaControlInternal::postErrorEvent(DZErrors code) {
    // create may return no event for a code, and then nothing is posted.
    if (std::shared_ptr<ErrorEvent> event = ErrorEvent::create(code)) (void)postListenerEvent(event);
}

// Forgets the title's manifest, position, duration and chosen tracks. The subtitles are closed
// first, before the state is locked. The return value is always -1.
int MediaControlInternal::unload() {
    subtitleManager_->Close();
    StateLock lock(*this);
    manifest_.reset();
    currentPts_ = -1;
    playDuration_ = INVALID_DURATION;
    currentAudioIndex_ = -1;
    currentSubtitleTrack_ = -1;
    return -1;
}

// Ends the title from any state: it stops a playback, cancels an opening, clears up and then
// announces CLOSED. On an engine that is already closed it only clears the abort flags.
void MediaControlInternal::close() {
    // The test further down lets only OPENING and STOPPED through, so a playing or paused title
    // has to be stopped first.
    if (state_ == PLAYING || state_ == PAUSED) (void)stop(millisecondTicks(std::max<int32_t>(currentPts_, 0)));
    // Set while another close is cancelling an opening or a stop is finishing; this call then
    // leaves the work to that one.
    if (abort_) {
        error(TRACE_MEDIACONTROL, "close: !abort_");
        return;
    }
    bool wasOpening = false;
    {
        StateLock lock(*this);
        if (state_ == CLOSED) {
            abort_ = false;
            openAborted_ = false;
            return;
        }
        if (state_ != OPENING && state_ != STOPPED) {
            error(TRACE_MEDIACONTROL, "close: state_ == OPENING || state_ == STOPPED");
            return;
        }
        wasOpening = state_ == OPENING;
        // Only an opening has work on the event thread to cancel. Raising abort_ tells
        // authorizeMovie and failOpen to give up, and the new serial disarms a task not yet begun.
        if (wasOpening) {
            abort_ = true;
            ++openSerial_;
        }
        // Set before the clean-up, so a second close returns early and loadingComplete does not
        // revive the title.
        state_ = CLOSED;
    }
    notifyApplicationState(ISystem::PlaybackClosing);
    if (abort_) {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        // Both pointers are needed: the manager shows that a request is running, the handler can
        // abort it.
        if (authorizationManager_ && zadoHandler_) zadoHandler_->abort();
    }
    // The clean-up below must not run while the event thread is still preparing. The abort above
    // comes first, since this wait would otherwise last as long as the request.
    if (wasOpening) waitUntilPrepared();

    // Noted before the clean-up for the stop report further down.
    const int32_t stoppedAt = reportPts_;
    // Reads currentPts_, which unload() sets to -1, so the report is ended before the streams are
    // cleared.
    endPlaybackReport();
    cleanupStreams();
    {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        zadoHandler_.reset();
    }
    ContentHeaderDownloaderManager::sharedInstance()->setDownloadingState(false, 0);
    // An open the caller gave up is not reported as a stopped playback. Otherwise the reason
    // depends on whether the end of the stream was reached.
    if (!openAborted_ && playbackReporter_)
        playbackReporter_->playbackStopped(endOfStreamReported_ ? DZErr_EndOfStream : DZErr_OK,
                                           msStamp(stoppedAt < 0 ? 0 : static_cast<uint64_t>(stoppedAt)));
    // CLOSED is announced only after this and the clean-up, so a listener that hears it finds the
    // old title gone.
    movieId_ = 0;
    (void)postListenerEvent(std::make_shared<StateChangedEvent>(CLOSED));
    // Comes after CLOSED, and only if the preparation has not already reported an outcome.
    if (wasOpening && takeOpenOutcome()) postErrorEvent(DZErr_Aborted);
    // Cleared late, because the code above still reads both flags, and the event thread reads
    // abort_ until waitUntilPrepared returns.
    abort_ = false;
    openAborted_ = false;
    notifyApplicationState(ISystem::PlaybackIdle);
}

// Starts the stopped title at the given position, without motion at first. A play after a stop
// keeps the running report and buffering flags; only the first one after an open sets them up.
DZErrors MediaControlInternal::play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    {
        StateLock lock(*this);
        if (state_ != STOPPED) return DZErr_InvalidStateTransition;
        // Changed under the same lock as the test, so a second play at the same moment is refused.
        state_ = PLAYING;
        (void)postListenerEvent(std::make_shared<StateChangedEvent>(PLAYING));
    }
    notifyApplicationState(ISystem::PlaybackStarting);
    {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        zadoHandler_ = std::make_shared<McZadoHandler>(this, std::move(zadoHandler));
    }
    const uint32_t startMs = positionMs(start);
    playbackError_ = errorCounted_ = endOfData_ = endOfStreamReported_ = false;
    // Reads and clears the mark in one step, so just one play counts as the first of this open.
    const bool firstPlay = newOpen_.exchange(false);
    if (firstPlay) {
        // Playback begins as if starved: halted_ keeps the speed at 0, also through a pause and
        // unpause, until endBuffering lifts it.
        halted_ = underflow_ = true;
        streamingBuffered_ = false;
    }
    currentPts_ = static_cast<int32_t>(startMs);
    reportPts_ = static_cast<int32_t>(startMs);
    if (firstPlay) beginPlaybackReport(startMs);
    if (playbackReporter_) playbackReporter_->playbackReposition(msStamp(startMs), false);
    // The position stands still until endBuffering calls haltPlayback(false), which sets the
    // normal speed.
    setPlaybackSpeed(0);
    // An audio index of -1, for no track, is taken as the first track.
    playingAudioIndex_ = std::max<int32_t>(currentAudioIndex_, 0);
    return DZErr_OK;
}

// Stops a playing or paused title and keeps it open, so that play can follow. Stopping an engine
// that is stopped or closed returns DZErr_OK and changes nothing.
DZErrors MediaControlInternal::stop(const Ticks& position) {
    if (abort_) {
        error(TRACE_MEDIACONTROL, "stop: !abort_");
        return DZErr_InvalidStateTransition;
    }
    if (state_ == CLOSED) return DZErr_OK;
    uint32_t stopMs = 0;
    // Settles the position to count. An invalid one counts nothing; a valid one that converts to 0
    // or has an unknown unit falls back to the last report point, so 0 with reportPts_ at 42000 in
    // a longer title gives 42000.
    if (position.valid) {
        const uint32_t converted = positionMs(position);
        if (position.unit <= Ticks::kUnit100ns && converted != 0) {
            stopMs = converted;
        } else {
            stopMs = positionMs(Ticks(true, static_cast<uint64_t>(std::max<int32_t>(reportPts_, 0)),
                                      Ticks::kUnitMilliseconds));
        }
    }
    {
        // Let go again before updatePTS, which calls the reporter and the subtitle manager.
        StateLock lock(*this);
        if (state_ == STOPPED) return DZErr_OK;
        if (state_ != PLAYING && state_ != PAUSED) return DZErr_InvalidStateTransition;
    }
    // Counted before the report point moves, so the last interval counts.
    if (stopMs != 0) updatePTS(stopMs, false, true);
    // Only a real position from the caller moves the report point; the fallback leaves it as it
    // was.
    if (position.valid && positionMs(position) != 0) reportPts_ = static_cast<int32_t>(stopMs);
    {
        // STOPPED is set after the position was counted, because updatePTS ignores positions
        // unless the state is PLAYING or PAUSED.
        StateLock lock(*this);
        state_ = STOPPED;
    }
    notifyApplicationState(ISystem::PlaybackStopped);
    heartbeatSuspend();
    if (playbackDevice_) (void)playbackDevice_->setSpeed(0);
    // While this is set, another stop is refused and a close returns early, so neither cuts into
    // the rest of this stop.
    abort_ = true;
    updateErrorCount();
    {
        DURAdiroz::ScopedLock guard(zadoMutex_);
        zadoHandler_.reset();
    }
    (void)postListenerEvent(std::make_shared<StateChangedEvent>(STOPPED));
    abort_ = false;
    return DZErr_OK;
}

// Takes a position in: it limits it, stores it, passes it to the reporter and the subtitles and
// then tells the listeners. Positions that arrive outside PLAYING and PAUSED, or without a
// manifest, are dropped.
void MediaControlInternal::updatePTS(uint64_t ms, bool first, bool second) {
    // Only the report itself is delivered at once: a stop that a listener asks for on hearing it
    // takes its position under the facade's lock, and posts it.
    const bool fromThePlayer = std::exchange(reportingPlayerPosition, false);
    if ((state_ != PLAYING && state_ != PAUSED) || !manifest_) return;
    // With a duration of 90000 a position of 95000 becomes 90000. The cast through uint32_t turns
    // a negative duration into a large limit, not into a position before the start.
    if (ms > static_cast<uint64_t>(static_cast<uint32_t>(playDuration_.load()))) ms = static_cast<uint32_t>(playDuration_.load());
    currentPts_ = static_cast<int32_t>(ms);
    if (playbackReporter_) playbackReporter_->updatePlaybackPts(msStamp(ms), first, second);
    subtitleManager_->updatePTS(ms, static_cast<uint64_t>(std::max<int32_t>(reportPts_, 0)));
    auto event = std::make_shared<UpdatePtsEvent>(static_cast<uint32_t>(ms));
    // The player's report comes on a thread that holds none of the engine's locks, and its
    // listeners hear it there at once, not behind the queue; a position taken inside a state
    // change (pause, unpause, stop: state or facade lock held) is posted with the change.
    if (fromThePlayer && !heldPosts) callListener(std::move(event));
    else (void)postListenerEvent(std::move(event));
}

// Marks the position as the player's own, so that updatePTS calls the listeners directly. The mark
// is thread-local and does not touch a stop running on another thread.
void MediaControlInternal::updatePTSFromPlayer(uint64_t ms, bool first) {
    struct Reporting {
        Reporting() { reportingPlayerPosition = true; }
        ~Reporting() { reportingPlayerPosition = false; }
    } reporting;
    updatePTS(ms, first, false);
}

// Holds the state lock throughout, so the position event and PAUSED go out together, in that
// order, after it is released. Pausing twice returns DZErr_OK.
DZErrors MediaControlInternal::pause(const Ticks& position) {
    StateLock lock(*this);
    if (state_ == PAUSED) return DZErr_OK;
    if (state_ != PLAYING) return DZErr_InvalidStateTransition;
    updatePTS(positionMs(position), false, false);
    setPlaybackSpeed(0);
    if (playbackReporter_) playbackReporter_->playbackStateChange(msStamp(std::max<int32_t>(currentPts_, 0)), 0);
    state_ = PAUSED;
    (void)postListenerEvent(std::make_shared<StateChangedEvent>(PAUSED));
    notifyApplicationState(ISystem::PlaybackPaused);
    heartbeatSuspend();
    return DZErr_OK;
}

// Returns to PLAYING. The state lock is held throughout, as in pause, and an engine that is
// already playing returns DZErr_OK.
DZErrors MediaControlInternal::unpause(const Ticks& position) {
    StateLock lock(*this);
    if (state_ == PLAYING) return DZErr_OK;
    if (state_ != PAUSED) return DZErr_InvalidStateTransition;
    updatePTS(positionMs(position), false, false);
    // Still waiting for data: the state becomes PLAYING but the speed stays 0, and endBuffering
    // raises it later.
    if (halted_) {
        setPlaybackSpeed(0);
        notifyApplicationState(ISystem::PlaybackStarting);
    } else {
        setPlaybackSpeed(kNormalSpeed);
        notifyApplicationState(ISystem::PlaybackPlaying);
    }
    if (playbackReporter_) playbackReporter_->playbackStateChange(msStamp(std::max<int32_t>(currentPts_, 0)), 1);
    state_ = PLAYING;
    (void)postListenerEvent(std::make_shared<StateChangedEvent>(PLAYING));
    heartbeatResume(static_cast<uint32_t>(std::max<int32_t>(currentPts_, 0)));
    return DZErr_OK;
}

// Stops or releases the motion for buffering without changing the state. An application that
// paused stays paused, whatever the buffering does.
void MediaControlInternal::haltPlayback(bool halt) {
    StateLock lock(*this);
    if (state_ != PLAYING && state_ != PAUSED && state_ != STOPPED) {
        error(TRACE_MEDIACONTROL, "haltPlayback: state_ == PLAYING || state_ == PAUSED || state_ == STOPPED");
        return;
    }
    // Recorded before the tests below, so a halt or release that arrives while STOPPED or PAUSED
    // is remembered, and unpause acts on it.
    halted_ = halt;
    if (state_ == STOPPED) return;
    // A paused title keeps speed 0 even when the halt ends: PAUSED with halt false still takes
    // this branch and reports PlaybackPaused.
    if (state_ == PAUSED || halt) {
        setPlaybackSpeed(0);
        notifyApplicationState(state_ == PAUSED ? ISystem::PlaybackPaused : ISystem::PlaybackStarting);
    } else {
        setPlaybackSpeed(kNormalSpeed);
        notifyApplicationState(ISystem::PlaybackPlaying);
    }
}

void MediaControlInternal::rebuffer(unsigned position, unsigned&) {
    // Running dry before the reporter has logged the start of play belongs to the first buffering,
    // so nothing is halted. Without a reporter this method does nothing.
    if (!playbackReporter_ || !playbackReporter_->hasLoggedPlayStart()) return;
    streamingBuffered_ = false;
    currentPts_ = static_cast<int32_t>(position);
    haltPlayback(true);
    heartbeatSuspend();
}

// Ends the first buffering as well as a later one: it lifts the halt, resumes the heartbeats and
// sends the full 100 percent before the completion event.
void MediaControlInternal::endBuffering(unsigned position) {
    currentPts_ = static_cast<int32_t>(position);
    underflow_ = false;
    haltPlayback(false);
    heartbeatResume(position);
    (void)postListenerEvent(std::make_shared<BufferingEvent>(100));
    (void)postListenerEvent(std::make_shared<BufferingCompleteEvent>());
}

// Keeps a stored count of failed playbacks in a row: the first failure of a playback adds one, and
// a stop without failure sets it to 0. A stored 2 becomes 3, and no record becomes 1.
void MediaControlInternal::updateErrorCount() {
    // streamingFailure and the stop that follows both come here; errorCounted_ keeps the second
    // call from adding again, and play clears it.
    if (playbackError_ && !errorCounted_) {
        errorCounted_ = true;
        const std::string stored = persistentStore_->loadValue(ase::IPersistentStore::PLAYBACK_FAILURE_RECORD);
        const unsigned long count = stored.empty() ? 1 : std::strtoul(stored.c_str(), nullptr, 10) + 1;
        persistentStore_->saveValue(ase::IPersistentStore::PLAYBACK_FAILURE_RECORD, std::to_string(count));
    } else if (!playbackError_) {
        persistentStore_->saveValue(ase::IPersistentStore::PLAYBACK_FAILURE_RECORD, "0");
    }
}

DZErrors MediaControlInternal::addListener(Listener& listener) {
    DURAdiroz::ScopedLock guard(listenerMutex_);
    // Adding a listener a second time changes nothing, so it still hears each event once and one
    // removal is enough.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
    return DZErr_OK;
}

// Takes the listener off the list and then waits until no other thread is calling it, so the
// caller may destroy it afterwards. A listener removed from within a delivery on this thread can
// still be running when this returns.
DZErrors MediaControlInternal::removeListener(Listener& listener) {
    DURAdiroz::ScopedLock guard(listenerMutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
    // A delivery on another thread may be calling the listener still; one on this thread is the
    // caller itself, which waiting would never let end.
    if (delivering_ && pthread_equal(deliverer_, pthread_self())) return DZErr_OK;
    // The wait releases listenerMutex_, which the delivering thread needs to mark its call as
    // ended. The list is searched again after each wake-up, since the call that ended may have
    // been another listener's.
    while (std::find(calling_.begin(), calling_.end(), &listener) != calling_.end())
        (void)callEnded_.wait(&listenerMutex_);
    return DZErr_OK;
}

DZErrors MediaControlInternal::selectAudioTrack(uint32_t trackIndex) {
    StateLock lock(*this);
    if (state_ == OPENING || state_ == CLOSED) return DZErr_NotAllowed;
    // The index counts audio tracks only, not manifest tracks. With audioTrackIndices_ at {1, 3},
    // index 1 stands for manifest track 3 and index 2 is refused.
    if (trackIndex >= audioTrackIndices_.size()) return DZErr_Bad;
    currentAudioIndex_ = static_cast<int32_t>(trackIndex);
    (void)postListenerEvent(std::make_shared<AudioTrackChangedEvent>(trackIndex));
    return DZErr_OK;
}

namespace {
struct TrackLanguage {
    std::string bcp47, iso6391, iso6392, description;
};
// A track without a language entity gives empty fields, and a missing display name an empty
// description.
TrackLanguage languageOf(const zado::TimedTextTrackEntity& track) {
    TrackLanguage language;
    if (const auto& entity = track.getLanguage()) {
        language.bcp47 = entity->getBcp47();
        language.iso6391 = entity->getIso6391();
        language.iso6392 = entity->getIso6392();
        if (entity->getDisplayName()) language.description = entity->getDisplayName()->text();
    }
    return language;
}
// Without a system control the answer is false, so such a track is not given to the device.
bool deviceRenders(const TrackLanguage& language) {
    std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl();
    return control && control->isSubtitleSupported(language.iso6391, language.iso6392, language.bcp47);
}
}  // namespace

// Chooses a timed-text track, or none with -1. It is refused when the video track itself carries a
// language.
DZErrors MediaControlInternal::selectSubtitleTrack(int32_t trackIndex, bool onDevice, const std::string& selection) {
    StateLock lock(*this);
    if (state_ == OPENING || state_ == CLOSED || videoHasLanguage_) return DZErr_NotAllowed;
    if (!timedTextTracks_ || trackIndex < -1 || trackIndex >= static_cast<int32_t>(timedTextTracks_->size()))
        return DZErr_Bad;
    // A language the device cannot draw is reported as an error event and the choice becomes -1.
    // The call itself still returns DZErr_OK, so callers learn of it only from the events.
    if (trackIndex >= 0 && onDevice && !deviceRenders(languageOf((*timedTextTracks_)[trackIndex]))) {
        postErrorEvent(DZErr_MC_SubtitleFailure);
        trackIndex = -1;
    }
    // Choosing the current track again does nothing. Who draws the subtitles counts as a change
    // only when a track is chosen: going from -1 to -1 with another onDevice value is ignored.
    if (trackIndex != currentSubtitleTrack_ || (onDevice != deviceSubtitles_ && trackIndex != -1)) {
        currentSubtitleTrack_ = trackIndex;
        deviceSubtitles_ = onDevice;
        subtitleSelection_ = selection;
        (void)postListenerEvent(std::make_shared<SubtitleTrackChangedEvent>(trackIndex));
        if (trackIndex == -1) {
            (void)subtitleManager_->Close();
        } else {
            // The addresses are ranked for the new track before it is opened.
            subtitleManager_->rankUrls((*timedTextTracks_)[trackIndex], cdns_);
            openSubtitleTrack();
        }
    }
    return DZErr_OK;
}

// Opens the chosen track, both on selection and when subtitleError tries again. A failure is
// posted as a warning, not an error, and the selection stays as it is.
void MediaControlInternal::openSubtitleTrack() {
    if (currentSubtitleTrack_ < 0) return;
    if (!subtitleManager_->Open(currentSubtitleTrack_, deviceSubtitles_, subtitleSelection_))
        (void)postListenerEvent(std::make_shared<WarningEvent>(DZErr_MC_SubtitleFailure));
}

int32_t MediaControlInternal::getSubtitleIndex(const std::string&, const std::string&, const std::string&, bool,
                                               bool) const {
    return -1;
}

std::vector<std::string> MediaControlInternal::getSubtitlesForLanguage(const std::string&, bool& hasForced) const {
    hasForced = false;
    return {};
}

// Runs the authorization on the caller's thread, with the last argument true where an open passes
// false. The manifest is dropped on return and the result ignored, so the engine keeps nothing of
// it and posts no event on failure.
void MediaControlInternal::prefetchMovie(uint32_t movieId, uint32_t duration,
                                         std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    std::shared_ptr<zado::IAuthorizationManager> manager = zado::ZadoRegistry::getAuthorizationManager();
    if (!manager) {
        error(TRACE_MEDIACONTROL, "prefetchMovie: no authorization manager");
        return;
    }
    ContentHeaderDownloaderManager::sharedInstance()->setDuration(static_cast<int>(duration), movieId);
    const ISystem::Capability device = capability();
    std::shared_ptr<ase::Manifest> manifest;
    (void)manager->authorize(manifest, movieId, 0xFFFFFFFFu, toProfiles(device.videoProfiles),
                             toProfiles(device.audioProfiles), toProfiles(device.subtitleProfiles), zadoHandler, true);
}

// Builds the list from the manifest, with muxed tracks included. evenWhenClosed lifts only the
// state test; without a manifest the list is still empty. A track with bad data is logged and left
// out, so one of them does not cost the caller the others.
std::vector<IMediaControl::AudioTrackInfo> MediaControlInternal::getAudioTrackList(bool evenWhenClosed) const {
    // A plain lock is enough here, because this method posts no events that would have to be held
    // back.
    DURAdiroz::ScopedLock guard(stateMutex_);
    std::vector<AudioTrackInfo> list;
    if ((!evenWhenClosed && (state_ == OPENING || state_ == CLOSED)) || !manifest_) return list;
    for (const auto& track : manifest_->getTracks()) {
        if (track->getMediaType() != AUDIO && track->getMediaType() != MUXED) continue;
        AudioTrackInfo info;
        if (!ManifestUtilities::parseLanguage(info.language, info.languageToken2, info.languageToken3,
                                              info.languageDescription, track->getLanguage())) {
            error(TRACE_MEDIACONTROL, "Bad language found in ManifestTrack: %s", track->getLanguage().c_str());
            continue;
        }
        info.trackType = ManifestUtilities::convertAudioTrackType(track->getKind());
        if (track->getStreams().empty()) {
            error(TRACE_MEDIACONTROL, "ManifestTrack contains no streams");
            continue;
        }
        info.isNative = track->isNative();
        // The first stream speaks for the whole track when the profile and the channels are read.
        // The empty case was skipped above.
        const ase::ManifestStream& stream = *track->getStreams().front();
        std::string downloadable;
        ContentProfile profile{};
        if (!ManifestUtilities::parseStreamKey(downloadable, profile, stream.getStreamKey())) {
            error(TRACE_MEDIACONTROL, "Bad StreamKey in Manifest: %s", stream.getStreamKey().c_str());
            continue;
        }
        info.trackTag = track->getTrackId();
        if (track->getMediaType() == MUXED) {
            // For a muxed track the channels follow from the content profile; a pure audio track
            // takes the first entry of its stream's own list.
            info.channels = muxedChannels(profile);
        } else if (stream.getChannelCounts().empty()) {
            error(TRACE_MEDIACONTROL, "ManifestStream has no channel info");
            continue;
        } else {
            info.channels = stream.getChannelCounts().front();
        }
        info.codec = audioCodec(profile);
        info.trackTags = track->getDisallowedTimedTextTrackIds();
        list.push_back(std::move(info));
    }
    return list;
}

// Leaves no track out and keeps the order, so a position in this list is the index that
// selectSubtitleTrack expects.
std::vector<IMediaControl::SubtitleTrackInfo> MediaControlInternal::getSubtitleTrackList(bool evenWhenClosed) const {
    DURAdiroz::ScopedLock guard(stateMutex_);
    std::vector<SubtitleTrackInfo> list;
    if ((!evenWhenClosed && (state_ == OPENING || state_ == CLOSED)) || !timedTextTracks_) return list;
    for (const auto& track : *timedTextTracks_) {
        const TrackLanguage language = languageOf(track);
        SubtitleTrackInfo info;
        info.language = language.bcp47;
        info.languageToken2 = language.iso6391;
        info.languageToken3 = language.iso6392;
        info.languageDescription = language.description;
        info.trackType = track.getType();
        info.canDeviceRender = deviceRenders(language);
        info.trackId = track.getTimedTextTrackId();
        list.push_back(std::move(info));
    }
    return list;
}

void MediaControlInternal::getDisplayAspectRatio(uint32_t& x, uint32_t& y) const {
    DURAdiroz::ScopedLock guard(stateMutex_);
    // Both stay 0 while no title is ready or it has no usable video stream, so a caller must check
    // for 0 before dividing.
    x = y = 0;
    if (state_ == OPENING || state_ == CLOSED || !manifest_) return;
    const auto& tracks = manifest_->getTracks();
    if (videoTrackIndex_ < 0 || static_cast<size_t>(videoTrackIndex_) >= tracks.size()) return;
    const auto& streams = tracks[videoTrackIndex_]->getStreams();
    if (streams.empty()) return;
    x = static_cast<uint32_t>(streams.front()->getPixelAspectX());
    y = static_cast<uint32_t>(streams.front()->getPixelAspectY());
}

void MediaControlInternal::setVideoWindow(Rect window, uint32_t value) {
    StateLock lock(*this);
    // The window is taken only before a title is ready; in the other states the call is ignored
    // without an error.
    if (state_ != CLOSED && state_ != OPENING) return;
    videoWindow_ = window;
    videoWindowValue_ = value;
    videoWindowPending_ = true;
}

DZErrors MediaControlInternal::bringVideoToFront() { return setVideoZOrder(0); }
DZErrors MediaControlInternal::sendVideoToBack() { return setVideoZOrder(1); }

// The order is taken when the next playback starts; a playing title keeps its order.
DZErrors MediaControlInternal::setVideoZOrder(int32_t order) {
    if (!capability().supportVideoZOrder) return DZErr_NotAllowed;
    StateLock lock(*this);
    if (state_ == CLOSED || state_ == OPENING) {
        videoZOrder_ = order;
        zOrderPending_ = true;
    }
    return DZErr_OK;
}

void MediaControlInternal::transitionPlaybackType() {
    if (std::shared_ptr<zado::IPlaydataPersistor> playdata = persistor())
        playdata->transition(zadoHandler_, millisecondTicks(std::max<int32_t>(currentPts_, 0)));
}

void MediaControlInternal::setCachehit(bool hit) {
    if (playbackReporter_) playbackReporter_->setCachehit(hit);
}

// Shows a subtitle in one of two ways: the listeners are called at once, on this thread unless
// another is delivering, or the subtitle goes into the device's queue. When that queue is full it
// is logged and dropped, so this thread is not held up.
void MediaControlInternal::showSubtitle(const xml::DfxpParser::Subtitle& subtitle) {
    if (!deviceSubtitles_) {
        callListener(std::make_shared<ShowSubtitleEvent>(subtitle));
        return;
    }
    if (!subtitleQueue_->send(std::make_shared<subtitleQueueElement>(subtitleQueueElement{1, subtitle})))
        error(DURAdiroz::TRACE_SUBTITLEMANAGER, "Subtitle Device Queue overflow");
}

// Goes the same two ways as showSubtitle; the queue element carries 0 here where showing carries
// 1.
void MediaControlInternal::removeSubtitle(const xml::DfxpParser::Subtitle& subtitle) {
    if (!deviceSubtitles_) {
        callListener(std::make_shared<RemoveSubtitleEvent>(subtitle));
        return;
    }
    if (!subtitleQueue_->send(std::make_shared<subtitleQueueElement>(subtitleQueueElement{0, subtitle})))
        error(DURAdiroz::TRACE_SUBTITLEMANAGER, "Subtitle Device Queue overflow");
}

// Tries the chosen track again; with subtitles off, openSubtitleTrack returns at once.
void MediaControlInternal::subtitleError() { openSubtitleTrack(); }

void MediaControlInternal::openCompleted(unsigned& duration) {
    // From here updatePTS limits positions to this duration.
    playDuration_ = static_cast<int32_t>(duration);
    if (playbackReporter_) playbackReporter_->openCompleted(duration);
}

void MediaControlInternal::bufferingStarted(const ase::AseTimeStamp& position, bool stall) {
    if (playbackReporter_) playbackReporter_->bufferingStarted(position, stall);
}

void MediaControlInternal::bufferingComplete(uint64_t value, unsigned second, unsigned third) {
    if (playbackReporter_) playbackReporter_->bufferingComplete(value, second, third);
    streamingBuffered_ = true;
}

void MediaControlInternal::bufferingStatus(unsigned total, unsigned current) {
    if (playbackReporter_) playbackReporter_->bufferingStatus(total, current);
    // The product is taken in 64 bits: 50000000 times 100 exceeds 32 bits, and with a total of
    // 200000000 the result is 25. A total of 0 sends no event, which also avoids the division.
    if (total != 0)
        (void)postListenerEvent(std::make_shared<BufferingEvent>(static_cast<uint32_t>(uint64_t{current} * 100 / total)));
}

void MediaControlInternal::streamingFailure(int trackIndex, int streamIndex, int code, int httpStatus,
                                            const std::string& message) {
    if (playbackReporter_) playbackReporter_->streamingFailure(trackIndex, streamIndex, code, httpStatus, message);
    postErrorEvent(DZErr_MC_ConnectionFailure);
    // Must be set before the call below, which would otherwise see a playback without failure and
    // store 0.
    playbackError_ = true;
    updateErrorCount();
}

// Reports a stream switch, notes the new stream for its kind of track and tells the listeners. The
// reporter hears of it in any state; the rest needs an open title with a manifest.
void MediaControlInternal::streamSelected(int trackIndex, int streamIndex, const ase::AseTimeStamp& start,
                                          unsigned bandwidth, unsigned rebuffer) {
    if (playbackReporter_) playbackReporter_->streamSelected(trackIndex, streamIndex, start, bandwidth, rebuffer);
    StateLock lock(*this);
    if ((state_ != PLAYING && state_ != PAUSED && state_ != STOPPED) || !manifest_) return;
    const auto& tracks = manifest_->getTracks();
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks.size()) return;
    const ase::ManifestTrack& track = *tracks[trackIndex];
    const int32_t kind = track.getMediaType();
    if (kind == VIDEO || kind == MUXED) {
        if (streamIndex != currentVideoStreamIndex_) currentVideoStreamIndex_ = streamIndex;
    } else if (kind == AUDIO) {
        // Turns a manifest index into an audio index on the footing that the video track comes
        // first: manifest track 2 is audio track 1. Index 0 stays 0 and does not become -1.
        const int32_t audioIndex = trackIndex == 0 ? 0 : trackIndex - 1;
        if (streamIndex != currentAudioStreamIndex_ || audioIndex != currentAudioIndex_) {
            currentAudioStreamIndex_ = streamIndex;
            currentAudioIndex_ = audioIndex;
        }
    } else {
        // A stream switch on a track the player cannot switch: the manifest and the player disagree.
        error(TRACE_MEDIACONTROL, "streamSelected on a track of kind %d", kind);
        return;
    }
    // Checked before the stream is looked up for the event; an index outside the track's streams
    // sends none.
    if (streamIndex < 0 || static_cast<size_t>(streamIndex) >= track.getStreams().size()) return;
    const uint64_t startMs = start.getValueInMs();
    (void)postListenerEvent(StreamSelectedEvent::forStream(static_cast<StreamType>(kind), *track.getStreams()[streamIndex],
                                                           static_cast<uint32_t>(startMs), rebuffer));
}

void MediaControlInternal::updateStreamingPts(int trackIndex, const ase::AseTimeStamp& position) {
    if (playbackReporter_) playbackReporter_->updateStreamingPts(trackIndex, position);
}

void MediaControlInternal::updateBufferLevel(unsigned audioBytes, unsigned videoBytes) {
    if (playbackReporter_) playbackReporter_->updateBufferLevel(audioBytes, videoBytes);
}

void MediaControlInternal::domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth,
                                          const std::string& cdnBandwidthData, const std::string& testReason,
                                          const std::string& selectionReason, unsigned fastSelectionThreshold,
                                          int ipVersion) {
    if (playbackReporter_)
        playbackReporter_->domainSelected(cdnId, rtt, bandwidth, cdnBandwidthData, testReason, selectionReason,
                                          fastSelectionThreshold, ipVersion);
}

// Answers false when there is no thread object, as in the destructor after the reset.
bool MediaControlInternal::isEventThread() const { return eventThread_ && eventThread_->isCurrentThread(); }

// Takes one of three ways: under a state lock the event is held back, on the event thread it is
// carried out at once, and on other threads it is queued. DZErr_OK therefore does not mean that
// the listeners have heard it.
DZErrors MediaControlInternal::postListenerEvent(std::shared_ptr<ListenerEvent> event) {
    if (!event) return DZErr_BadParameter;
    // Held under the state lock: posted once it is let go, so that this thread never waits on a
    // full queue with the state held while a listener waits for it.
    if (heldPosts) {
        heldPosts->push_back(std::move(event));
        return DZErr_OK;
    }
    // The event thread posts from inside a delivery: queued, its event would wait behind the
    // delivery that is posting it, and with a full queue it would wait for itself.
    if (isEventThread()) {
        if (auto* task = dynamic_cast<const EngineTask*>(event.get()))
            task->run();
        else
            callListener(std::move(event));
        return DZErr_OK;
    }
    bool reported = false;
    // Waits for as long as the queue is full and loses no event; the log gets one line for the
    // whole wait. A caller should not hold anything that a listener may need.
    while (!listenerEventQueue_->send(event)) {
        if (!reported) {
            error(TRACE_MEDIACONTROL, "Listener Event Queue Full");
            reported = true;
        }
        (void)DURAdiroz::Thread::Sleep(DURAdiroz::Time::fromMs(kQueueFullRetryMs));
    }
    // Comes after the send, because the event thread sleeps without a limit and looks at the queue
    // only when woken.
    eventThread_->wake();
    return DZErr_OK;
}

// Lets one thread at a time deliver. A second thread leaves its event in handedOver_ and returns,
// and the first delivers it after its own, so an event may reach the listeners on another thread
// than the one that raised it.
void MediaControlInternal::callListener(std::shared_ptr<ListenerEvent> event) {
    bool nested = false;
    {
        DURAdiroz::ScopedLock guard(listenerMutex_);
        if (delivering_ && !pthread_equal(deliverer_, pthread_self())) {
            // Waiting for the other thread could wait for ever: its listener may be waiting for
            // this one (a close that waits for the event thread, a post into a full queue).
            handedOver_.push_back(std::move(event));
            return;
        }
        // True when a listener called back into the engine on this thread. Its event is delivered
        // inside the running delivery, and the outer call stays responsible for ending it.
        nested = delivering_;
        delivering_ = true;
        deliverer_ = pthread_self();
    }
    if (nested) {
        deliverToListeners(*event);
        return;
    }
    // This thread delivers until nothing is handed over any more; a listener that throws ends it.
    // Finding nothing and ending the delivery is one step under the lock: an event handed over
    // between the two would wait for a later delivery, or for ever.
    struct EndDelivering {
        MediaControlInternal& engine;
        // Tells the destructor that the normal end has already cleared delivering_. By then
        // another thread may have begun delivering, and clearing the flag again would let a third
        // in beside it.
        bool ended = false;
        ~EndDelivering() {
            // Gets past this line only when a listener threw. Events handed over by then stay in
            // the queue for the next delivery.
            if (ended) return;
            DURAdiroz::ScopedLock guard(engine.listenerMutex_);
            engine.delivering_ = false;
        }
    } end{*this};
    for (;;) {
        deliverToListeners(*event);
        DURAdiroz::ScopedLock guard(listenerMutex_);
        if (handedOver_.empty()) {
            delivering_ = false;
            end.ended = true;
            return;
        }
        // Taken from the front, so events handed over go out in the order they arrived.
        event = std::move(handedOver_.front());
        handedOver_.pop_front();
    }
}

// Calls each listener without holding listenerMutex_, so a listener may add or remove listeners or
// cause further events from inside its call.
void MediaControlInternal::deliverToListeners(const ListenerEvent& event) {
    std::vector<Listener*> listeners;
    {
        DURAdiroz::ScopedLock guard(listenerMutex_);
        // Works on a copy, since the list may change during the calls. A listener added meanwhile
        // does not hear this event.
        listeners = listeners_;
    }
    // Ends the call even when the listener throws; an entry left in calling_ would keep
    // removeListener waiting.
    struct EndCall {
        MediaControlInternal& engine;
        ~EndCall() {
            DURAdiroz::ScopedLock guard(engine.listenerMutex_);
            // Only one thread delivers at a time and its nested deliveries end before the outer
            // one goes on, so the last entry is the one this call added.
            engine.calling_.pop_back();
            // Several threads may be waiting in removeListener, each for its own listener, so all
            // are woken.
            engine.callEnded_.broadcast();
        }
    };
    for (Listener* listener : listeners) {
        {
            // One removed meanwhile (by an earlier listener of this very delivery, or on another
            // thread) is skipped.
            DURAdiroz::ScopedLock guard(listenerMutex_);
            if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
            // Entered under the same lock as the check above, so a removal either comes first and
            // the listener is skipped, or sees this entry and waits.
            calling_.push_back(listener);
        }
        EndCall ended{*this};
        event.deliver(*listener);
    }
}

// Carries out tasks and delivers events in queue order until it is told to stop. Events still in
// the queue at that time are not delivered.
void MediaControlInternal::eventThreadLoop(std::atomic<bool>& running) {
    while (running) {
        std::shared_ptr<ListenerEvent> event;
        // The queue is emptied before the thread sleeps: after each event the loop comes back
        // here, and only an empty queue leads to the wait.
        if (listenerEventQueue_->get(event)) {
            // Tasks have to be told apart here, because their deliver() does nothing.
            if (auto* task = dynamic_cast<const EngineTask*>(event.get()))
                task->run();
            else
                callListener(std::move(event));
            continue;
        }
        // Every post wakes the thread, so it waits without a limit rather than looking again every
        // so often; an idle engine then costs nothing and keeps no clock deadline.
        eventThread_->waitForWork(DURAdiroz::Time(), [this] { return !listenerEventQueue_->empty(); });
    }
}

}  // namespace duzuraz::mediacontrol
