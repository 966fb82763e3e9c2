#pragma once

#include "vaz/app/zud/DzObject.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace duzuraz {
class VazLib;
}

namespace duzuraz::zud {

class CloseThread;
class ZUDZadoHandler;

// The object "media" under vizo: the facade's road to the playback of a title. Commands go to
// the media control engine; every engine notification becomes an "IMediaControl" event of this
// object (a few also announce properties); the facade's playback manager hears the outcome of an
// open and a close directly. A close runs the engine's blocking close on a thread of its own.
class MediaBridge : public DzObject, public mediacontrol::IMediaControl::Listener {
public:
    MediaBridge(DzObject* parent, VazLib* vazLib);
    // With the engine given directly: what the library hands out otherwise (tests give a double).
    MediaBridge(DzObject* parent, VazLib* vazLib, mediacontrol::IMediaControl* engine);
    // Waits for a close in progress first.
    ~MediaBridge() override;

    Response invoke(const Request& request) override;
    bool getProperty(int index, Variant* value) const override;
    bool setProperty(int index, const Variant& value) override;

    // The close thread's end: the engine has closed.
    void closeFinished();
    // The event "IMediaControl" whose value holds only "type" (null when `type` is).
    void sendMediaControlEvent(const char* type);

    // The reporter of the playback opened last; none before the first open.
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> playbackReporter() const;

    void stateChanged(mediacontrol::IMediaControl::State state) override;
    void openComplete(void* details) override;
    void streamSelected(const mediacontrol::IMediaControl::StreamInfo& info, const Ticks& start,
                        uint32_t rebuffer) override;
    void newStream(const mediacontrol::IMediaControl::StreamInfo& info, const Ticks& start) override;
    void endOfStream() override;
    void underflow() override;
    void buffering(uint32_t percentage) override;
    void bufferingComplete() override;
    void updatePts(const Ticks& position) override;
    void updateVideoBitrate(uint32_t bitsPerSecond) override;
    void audioTrackChanged(uint32_t trackIndex) override;
    void subtitleTrackChanged(int32_t trackIndex) override;
    void videoWindowChanged(const Rect& window) override;
    void showSubtitle(uint32_t subtitleId, uint32_t reserved, const std::string& text) override;
    void removeSubtitle(uint32_t subtitleId) override;
    void subtitlesDidStartLoad() override {}
    void subtitlesDidFinishLoad(void*) override {}
    void subtitlesDidFailWithError(int32_t, DZErrors) override {}
    void error(DZErrors error) override;
    void warning(DZErrors warning) override;
    void exception(const std::string& text) override;

    // The property indices, in the table's (alphabetical) order.
    enum Property : int {
        AudioTrackList = 0, CurrentAudioTrack, CurrentSubtitleTrack, Duration, ErrorCodes,
        OverrideNativeSubtitles, State, SubtitleTrackList, Throttled, Xid,
    };

protected:
    // A new reporter for one playback (tests record what it hears).
    virtual std::shared_ptr<DURAdiroz::Log::PlaybackReporter> createPlaybackReporter(uint32_t movieId,
                                                                                     bool stallNotificationIntrplay);

private:
    Response open(const Request& request);
    Response close();
    // A handler of this object under `eventName`, kept so that destruction can silence it.
    std::shared_ptr<ZUDZadoHandler> keepHandler(const char* eventName);
    // The downloadable id of a subtitle track of the playback, "" for none.
    std::string subtitleDownloadableId(int32_t trackIndex) const;
    void sendMediaEvent(Variant::VariantMap value);

    VazLib* mVazLib;
    mutable std::mutex mReporterMutex;
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> mPlaybackReporter;
    mediacontrol::IMediaControl* mMediaControl;
    // The library's engine outlives the library's stop while this object still talks to it.
    std::shared_ptr<mediacontrol::IMediaControl> mLibraryEngine;
    // Written on request threads, read on the engine's threads.
    std::atomic<bool> mOverrideNativeSubtitles{true};
    std::atomic<uint64_t> mXid{0};
    DURAdiroz::Mutex mMutex;  // guards mCloseThread
    DURAdiroz::ConditionVariable mCloseCondition;
    CloseThread* mCloseThread = nullptr;
    std::atomic<bool> mThrottled{true};
    std::shared_ptr<ZUDZadoHandler> mZadoHandler;
    // Every handler made, mZadoHandler among them; their transactions may outlive this object.
    std::mutex mHandlersMutex;
    std::vector<std::shared_ptr<ZUDZadoHandler>> mHandlers;
};

}  // namespace duzuraz::zud
