#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/RWQueue.h"
#include "vaz/vurozu-core/src/XML/DfxpParser.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace duzuraz::ase {
class IStreamingReporter;
}

namespace duzuraz::mediacontrol {

// The playback engine. So far it carries what every playback stands on: the listeners, the
// queue of their events and the event thread that delivers them, and the open-aborted flag the
// downloads read. Opening, playing and closing a title come with the session items; until then
// it answers as an engine with nothing open.
class MediaControlInternal : public IMediaControl {
public:
    class McThread;
    class McZadoHandler;

    // A subtitle for the device to draw: kind 1 shows it, 0 removes it.
    struct subtitleQueueElement {
        int32_t kind = 0;
        xml::DfxpParser::Subtitle subtitle;
    };
    using SubtitleQueue = SRSWQueue<std::shared_ptr<subtitleQueueElement>>;

    static constexpr unsigned kListenerEventQueueCapacity = 64;
    static constexpr unsigned kSubtitleQueueCapacity = 16;

    MediaControlInternal();
    ~MediaControlInternal() override;
    MediaControlInternal(const MediaControlInternal&) = delete;
    MediaControlInternal& operator=(const MediaControlInternal&) = delete;

    DZErrors open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                  std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                  std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    // Read from download threads while the caller's thread sets it, hence atomic and lock-free.
    void abortOpen() override { openAborted_ = true; }
    void close() override { openAborted_ = false; }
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
    DZErrors selectSubtitleTrackAbort() override { return DZErr_OK; }
    DZErrors disableSubtitleTrack() override { return DZErr_OK; }
    int32_t getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                             const std::string& subtitleLanguage, bool forced, bool closedCaptions) const override;
    std::vector<std::string> getSubtitlesForLanguage(const std::string& audioLanguage, bool& hasForced) const override;
    void prefetchMovie(uint32_t movieId, uint32_t duration, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    std::vector<AudioTrackInfo> getAudioTrackList(bool evenWhenClosed) const override;
    std::vector<SubtitleTrackInfo> getSubtitleTrackList(bool evenWhenClosed) const override;
    int32_t getCurrentAudioTrack() const override { return -1; }
    int32_t getCurrentSubtitleTrack() const override { return -1; }
    Ticks getCurrentPts() const override { return Ticks(false, 0, Ticks::kUnitMilliseconds); }
    Ticks getPlayDuration() const override { return Ticks(false, 0, Ticks::kUnitMilliseconds); }
    State getState() const override { return CLOSED; }
    uint32_t getMovieID() const override { return 0; }
    void getDisplayAspectRatio(uint32_t& x, uint32_t& y) const override { x = y = 0; }
    void setVideoWindow(Rect window, uint32_t value) override;
    DZErrors bringVideoToFront() override;
    DZErrors sendVideoToBack() override;
    void transitionPlaybackType() override {}
    void repositionReset() override {}
    IMediaControl* getInternalMediaControl() override { return nullptr; }

    bool isOpenAborted() const { return openAborted_; }

    // Whether the title's authorization came from the header cache, for the playback report.
    // The engine with a playback session passes it on; without one there is nobody to tell.
    virtual void setCachehit(bool) {}
    // Where the playback session takes the streaming reports; none without a session.
    virtual ase::IStreamingReporter* streamingReporter() { return nullptr; }

    // Queues `event` for the event thread; on the event thread itself it is delivered at once,
    // never queued behind the delivery in progress. A full queue is waited out (30 ms at a time),
    // never dropped. DZErr_BadParameter for no event.
    DZErrors postListenerEvent(std::shared_ptr<ListenerEvent> event);
    // Calls every listener with `event` on this thread, in the order they were added. The list is
    // copied first and no lock is held while a listener runs, so listeners may call back into the
    // media control.
    void callListener(const ListenerEvent& event);
    bool isEventThread() const;

private:
    void eventThreadLoop(std::atomic<bool>& running);
    bool inDeliveryByOtherThread(uint64_t before) const;

    std::atomic<bool> openAborted_{false};
    std::shared_ptr<ListenerEventQueue> listenerEventQueue_;
    std::shared_ptr<SubtitleQueue> subtitleQueue_;
    std::vector<Listener*> listeners_;
    // The deliveries now running, by number, with the thread running each: a removal waits for
    // those that copied the list before it.
    std::map<uint64_t, pthread_t> deliveries_;
    uint64_t nextDelivery_ = 0;
    mutable DURAdiroz::Mutex listenerMutex_;
    DURAdiroz::ConditionVariable deliveryEnded_;
    std::shared_ptr<McThread> eventThread_;
};

}  // namespace duzuraz::mediacontrol
