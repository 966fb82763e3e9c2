#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/RWQueue.h"
#include "vaz/vurozu-core/src/MediaControl/SubtitleManager.h"
#include "vaz/vurozu-core/src/Streaming/IStreamingReporter.h"
#include "vaz/vurozu-core/src/XML/DfxpParser.h"
#include "vaz/vurozu-device/velorn/ISystem.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraz::ase {
class IPersistentStore;
class Manifest;
}  // namespace duzuraz::ase
namespace duzuraz::device {
class IPlaybackDevice;
}
namespace duzuraz::zado {
class CdnEntity;
class DefaultTrackCombinationEntity;
class IAuthorizationManager;
class IPlaydataPersistor;
class TimedTextTrackEntity;
class ZadoHeartbeatManager;
}  // namespace duzuraz::zado

namespace duzuraz::mediacontrol {

class StreamingConfigParameter;

// The playback engine: the state of the one title the library plays at a time, its
// authorization, the play reports, and every notification to the listeners through the event
// queue and the event thread. The playback session built on it (the platform's player plays the
// streams itself) supplies the open sequence and the play, stop and speed operations; the engine's
// own versions of those are the plain ones: the open authorizes the title and nothing more.
//
// Locks: the listener list's lock is never held while a listener runs; `stateMutex_` guards the
// state and the state-changing steps, and whatever a thread posts while holding it is posted in
// order once it lets go, so that it never waits on a full queue with the state held.
class MediaControlInternal : public IMediaControl,
                             public SubtitleManager::SubtitleListener,
                             public std::enable_shared_from_this<MediaControlInternal>,
                             public ase::IStreamingReporter {
public:
    class McThread;
    class McZadoHandler;

    // A subtitle for the device to draw: kind 1 shows it, 0 removes it.
    struct subtitleQueueElement {
        int32_t kind = 0;
        xml::DfxpParser::Subtitle subtitle;
    };
    using SubtitleQueue = SRSWQueue<std::shared_ptr<subtitleQueueElement>>;
    using CdnList = std::vector<std::shared_ptr<zado::CdnEntity>>;
    using TimedTextTracks = std::vector<zado::TimedTextTrackEntity>;
    using TrackCombinations = std::vector<zado::DefaultTrackCombinationEntity>;

    static constexpr unsigned kListenerEventQueueCapacity = 64;
    static constexpr unsigned kSubtitleQueueCapacity = 16;
    static constexpr int32_t INVALID_DURATION = -1;
    static constexpr uint32_t kNormalSpeed = 0x10000;

    MediaControlInternal();
    ~MediaControlInternal() override;
    MediaControlInternal(const MediaControlInternal&) = delete;
    MediaControlInternal& operator=(const MediaControlInternal&) = delete;

    DZErrors open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                  std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                  std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    // Read from download threads while the caller's thread sets it, hence atomic and lock-free.
    void abortOpen() override { openAborted_ = true; }
    void close() override;
    DZErrors play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    DZErrors stop(const Ticks& position) override;
    DZErrors pause(const Ticks& position) override;
    DZErrors unpause(const Ticks& position) override;
    DZErrors addListener(Listener& listener) override;
    // Once it returns, the listener is called no more, except by a delivery of the calling thread
    // itself (a listener that removes a listener while it is being called).
    DZErrors removeListener(Listener& listener) override;
    DZErrors selectAudioTrack(uint32_t trackIndex) override;
    DZErrors selectSubtitleTrack(int32_t trackIndex, bool onDevice, const std::string& selection) override;
    // Nobody reads the subtitle queue's device side yet, so these change nothing.
    DZErrors selectSubtitleTrackAbort() override { return DZErr_OK; }
    DZErrors disableSubtitleTrack() override { return DZErr_OK; }
    int32_t getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                             const std::string& subtitleLanguage, bool forced, bool closedCaptions) const override;
    std::vector<std::string> getSubtitlesForLanguage(const std::string& audioLanguage, bool& hasForced) const override;
    void prefetchMovie(uint32_t movieId, uint32_t duration, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    std::vector<AudioTrackInfo> getAudioTrackList(bool evenWhenClosed) const override;
    std::vector<SubtitleTrackInfo> getSubtitleTrackList(bool evenWhenClosed) const override;
    int32_t getCurrentAudioTrack() const override { return currentAudioIndex_; }
    int32_t getCurrentSubtitleTrack() const override { return currentSubtitleTrack_; }
    Ticks getCurrentPts() const override { return millisecondTicks(currentPts_); }
    Ticks getPlayDuration() const override { return millisecondTicks(playDuration_); }
    State getState() const override { return state_; }
    uint32_t getMovieID() const override { return movieId_; }
    void getDisplayAspectRatio(uint32_t& x, uint32_t& y) const override;
    void setVideoWindow(Rect window, uint32_t value) override;
    DZErrors bringVideoToFront() override;
    DZErrors sendVideoToBack() override;
    void transitionPlaybackType() override;
    void repositionReset() override {}
    IMediaControl* getInternalMediaControl() override { return nullptr; }

    // Subtitles from the subtitle manager's thread.
    void showSubtitle(const xml::DfxpParser::Subtitle& subtitle) override;
    void removeSubtitle(const xml::DfxpParser::Subtitle& subtitle) override;
    virtual void subtitleError();
    void subtitlesDidStartLoad() override {}
    void subtitlesDidFinishLoad(void*) override {}
    void subtitlesDidFailWithError(int, DZErrors) override {}

    // The streaming side's reports: passed on to the playback reporter, and what the engine makes
    // of them.
    void openCompleted(unsigned& duration) override;
    void bufferingStarted(const ase::AseTimeStamp& position, bool stall) override;
    void bufferingComplete(uint64_t value, unsigned second, unsigned third) override;
    void bufferingStatus(unsigned total, unsigned current) override;
    void streamingFailure(int trackIndex, int streamIndex, int error, int httpStatus,
                          const std::string& message) override;
    void streamSelected(int trackIndex, int streamIndex, const ase::AseTimeStamp& start, unsigned bandwidth,
                        unsigned rebuffer) override;
    void updateStreamingPts(int trackIndex, const ase::AseTimeStamp& position) override;
    void updateBufferLevel(unsigned audioBytes, unsigned videoBytes) override;
    void domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth, const std::string& cdnBandwidthData,
                        const std::string& testReason, const std::string& selectionReason,
                        unsigned fastSelectionThreshold, int ipVersion) override;

    bool isOpenAborted() const { return openAborted_; }

    // Whether the title's authorization came from the header cache, for the playback report.
    virtual void setCachehit(bool hit);
    // Where the streaming side's reports go.
    virtual ase::IStreamingReporter* streamingReporter() { return this; }

    // Queues `event` for the event thread; on the event thread itself it is delivered at once,
    // never queued behind the delivery in progress. A full queue is waited out (30 ms at a time),
    // never dropped; a thread holding the state lock has its posts made once it lets go.
    // DZErr_BadParameter for no event.
    DZErrors postListenerEvent(std::shared_ptr<ListenerEvent> event);
    // Calls every listener with `event`, in the order they were added. One thread at a time calls
    // the listeners: while another thread delivers, `event` is handed to it and delivered after
    // what it delivers now, so that listeners see events one at a time and in order and this
    // thread never waits for the other. A listener that posts or shows a subtitle has that event
    // delivered there and then. No lock is held while a listener runs, so listeners may call back
    // into the media control.
    void callListener(std::shared_ptr<ListenerEvent> event);
    bool isEventThread() const;

    // Authorizes the title and fills the manifest and the track tables. The two flags are not used.
    DZErrors authorizeMovie(uint32_t movieId, uint32_t trackerId, bool, bool, bool& zadoError, int& zadoErrorCode,
                            int& defaultAudioIndex);
    // Ends the open: the title is ready to play. Does nothing once the open was closed.
    void loadingComplete();
    void haltPlayback(bool halt);
    void rebuffer(unsigned position, unsigned& value);
    void endBuffering(unsigned position);
    void updateErrorCount();
    void openSubtitleTrack();

    // The text of the first rule of the device's content profiles that `capability` breaks, or
    // empty when it keeps them all: no profile twice in a list, known video and audio codecs, one
    // video codec (profile 15 aside), one container for all.
    static std::string checkCapability(const device::ISystem::Capability& capability);
    // Counts one more open against the divisor of verbose download logging; true when this open
    // goes without the download-request records.
    static bool countVerboseOpen(uint32_t& counter, uint32_t divisor);
    // `position` in milliseconds: 0 when it is not valid or has a unit without a rate; a value
    // beyond 32 bits or beyond `duration` (compared unsigned, so -1 clamps nothing) is `duration`.
    static uint32_t positionMs(const Ticks& position, int32_t duration);

    // The configuration error of the device's capability that keeps the engine from playing;
    // empty when there is none.
    const std::string& configurationError() const { return configurationError_; }
    std::shared_ptr<StreamingConfigParameter> streamingConfig() const { return streamingConfig_; }

protected:
    // Holds `stateMutex_`; the events this thread posts meanwhile are posted, in order, once it
    // is released (at the end of the scope or by `unlock`).
    class StateLock {
    public:
        explicit StateLock(MediaControlInternal& engine);
        ~StateLock();
        StateLock(const StateLock&) = delete;
        StateLock& operator=(const StateLock&) = delete;
        void unlock();

    private:
        MediaControlInternal& engine_;
        std::vector<std::shared_ptr<ListenerEvent>> pending_;
        std::vector<std::shared_ptr<ListenerEvent>>* outer_;
        bool held_ = true;
    };

    // The steps a playback session supplies.
    virtual void setPlaybackSpeed(unsigned speed) { playbackSpeed_ = speed; }
    // 1 on success; 0 when the open failed, the failure then posted and the engine closed.
    virtual int load();
    virtual int unload();
    // Runs on the event thread; the engine's own loads the title and ends the open.
    virtual void prepareStreams();
    virtual void cleanupStreams() { unload(); }
    virtual void postOpenCompleteEvent();
    virtual void postErrorEvent(DZErrors code);
    // The position `ms` reported by the player (and the reporter's two flags): kept, reported,
    // passed to the subtitle manager and to the listeners, in PLAYING and PAUSED with a manifest.
    virtual void updatePTS(uint64_t ms, bool first, bool second);
    // The player's own report of its position: updatePTS, with the listeners told at once on
    // the calling thread.
    void updatePTSFromPlayer(uint64_t ms, bool first);

    // The end of an open that failed with `code` in the load: the failure reported and posted
    // (DZErr_Aborted when the open was given up) and the engine closed; when a close is already
    // running it does both itself. Returns 0, what `load` answers then.
    int failOpen(DZErrors code, bool zadoError, int zadoErrorCode);
    void resetManifest();
    // Takes the open's one outcome; false when it was taken already (the open completed, failed
    // or was closed).
    bool takeOpenOutcome() { return openOutcomePending_.exchange(false); }
    device::ISystem::Capability capability() const;
    void notifyApplicationState(device::ISystem::ApplicationState state) const;
    uint32_t positionMs(const Ticks& position) const { return positionMs(position, playDuration_); }
    static Ticks millisecondTicks(int32_t ms);

    int32_t videoZOrder_ = 1;
    std::atomic<State> state_{CLOSED};
    std::atomic<bool> halted_{false};
    std::atomic<bool> abort_{false};
    std::atomic<bool> openAborted_{false};
    std::atomic<bool> playbackError_{false};
    std::atomic<bool> errorCounted_{false};
    std::atomic<bool> endOfData_{false};
    std::atomic<bool> endOfStreamReported_{false};
    std::atomic<bool> underflow_{false};
    std::atomic<bool> streamingBuffered_{false};
    bool videoHasLanguage_ = false;
    bool videoWindowPending_ = false;
    bool zOrderPending_ = false;
    std::atomic<bool> newOpen_{true};
    std::atomic<int32_t> currentPts_{-1};
    std::atomic<int32_t> playDuration_{INVALID_DURATION};
    std::atomic<uint32_t> playbackSpeed_{0};
    std::atomic<int32_t> currentAudioStreamIndex_{-1};
    std::atomic<int32_t> currentVideoStreamIndex_{-1};
    std::atomic<int32_t> currentTimedTextStreamIndex_{-1};
    std::atomic<int32_t> currentMuxedStreamIndex_{-1};
    std::atomic<int32_t> currentAudioIndex_{-1};
    int32_t playingAudioIndex_ = -1;
    std::atomic<int32_t> currentSubtitleTrack_{-1};
    std::atomic<int32_t> reportPts_{0};
    std::atomic<uint64_t> playTimeTotal_{0};
    std::atomic<uint32_t> positionUpdates_{0};
    std::atomic<uint32_t> movieId_{0};
    uint32_t trackerId_ = 0;
    uint32_t verboseInfoCounter_ = 0x0FFFFFFF;
    PlaybackType playbackType_ = 1;
    std::string subtitleSelection_;
    std::shared_ptr<ase::Manifest> manifest_;
    std::shared_ptr<StreamingConfigParameter> streamingConfig_;
    std::shared_ptr<ase::IPersistentStore> persistentStore_;
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> playbackReporter_;
    std::shared_ptr<const TimedTextTracks> timedTextTracks_;
    std::shared_ptr<device::IPlaybackDevice> playbackDevice_;
    std::shared_ptr<SubtitleManager> subtitleManager_;
    std::shared_ptr<ListenerEventQueue> listenerEventQueue_;
    std::shared_ptr<McThread> eventThread_;
    std::shared_ptr<McZadoHandler> zadoHandler_;
    std::shared_ptr<zado::IAuthorizationManager> authorizationManager_;
    std::shared_ptr<zado::IPlaydataPersistor> playdataPersistor_;
    std::vector<Listener*> listeners_;
    std::shared_ptr<const CdnList> cdns_;
    std::shared_ptr<const TrackCombinations> defaultTrackCombinations_;
    int32_t videoTrackIndex_ = 0;
    std::vector<uint32_t> audioTrackIndices_;
    bool deviceSubtitles_ = false;
    std::shared_ptr<SubtitleQueue> subtitleQueue_;
    Rect videoWindow_{};
    uint32_t videoWindowValue_ = 0;
    mutable DURAdiroz::Mutex stateMutex_;
    mutable DURAdiroz::Mutex listenerMutex_;
    mutable DURAdiroz::Mutex zadoMutex_;

private:
    void eventThreadLoop(std::atomic<bool>& running);
    // Calls every listener still added with `event`, marking the one being called.
    void deliverToListeners(const ListenerEvent& event);
    void runPrepareStreams(uint64_t serial);
    void waitUntilPrepared();
    DZErrors setVideoZOrder(int32_t order);
    std::shared_ptr<zado::IPlaydataPersistor> persistor();
    // The report and the heartbeats of the playback: begun with its first play, ended at its
    // close; between the two, suspends and resumes reach the heartbeats.
    void beginPlaybackReport(uint32_t startMs);
    void endPlaybackReport();
    std::shared_ptr<zado::ZadoHeartbeatManager> heartbeats() const;
    void heartbeatSuspend();
    void heartbeatResume(uint32_t positionMs);

    std::string configurationError_;
    // Set from the open until its one outcome (open complete, error or exception) is posted.
    std::atomic<bool> openOutcomePending_{false};
    // Counts the opens and the closes of an open, so that a preparation knows its open is over.
    std::atomic<uint64_t> openSerial_{0};
    // Set from the open until the event thread has left the open's stream preparation.
    std::mutex prepareMutex_;
    std::condition_variable prepared_;
    bool preparing_ = false;
    // Guarded by `listenerMutex_`: whether a thread delivers, and which; the events handed to it
    // by other threads meanwhile, in the order they came; the listeners it is calling, innermost
    // last, which a removal on another thread waits out.
    bool delivering_ = false;
    pthread_t deliverer_{};
    std::deque<std::shared_ptr<ListenerEvent>> handedOver_;
    std::vector<Listener*> calling_;
    DURAdiroz::ConditionVariable callEnded_;
    // Guards the two below, set by the first play of an open and cleared at its close.
    mutable std::mutex reportMutex_;
    bool reportRunning_ = false;
    std::shared_ptr<zado::ZadoHeartbeatManager> heartbeats_;
};

}  // namespace duzuraz::mediacontrol
