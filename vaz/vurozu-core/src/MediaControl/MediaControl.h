#pragma once

#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <memory>

namespace duzuraz::mediacontrol {

class MediaControlInternal;

// The media control the library installs while it runs: it owns the playback engine and passes
// every call on to it, letting one caller at a time into the calls that change the playback.
// Giving up an open and the queries need no turn, so they answer while another caller waits.
class MediaControl : public IMediaControl {
public:
    MediaControl();
    // Over an engine of the caller's (tests).
    explicit MediaControl(std::shared_ptr<IMediaControl> engine);
    ~MediaControl() override;

    DZErrors open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                  std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                  std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    void abortOpen() override;
    void close() override;
    DZErrors play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    DZErrors stop(const Ticks& position) override;
    DZErrors pause(const Ticks& position) override;
    DZErrors unpause(const Ticks& position) override;
    DZErrors addListener(Listener& listener) override;
    DZErrors removeListener(Listener& listener) override;
    DZErrors selectAudioTrack(uint32_t trackIndex) override;
    DZErrors selectSubtitleTrack(int32_t trackIndex, bool onDevice, const std::string& selection) override;
    DZErrors selectSubtitleTrackAbort() override;
    DZErrors disableSubtitleTrack() override;
    int32_t getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                             const std::string& subtitleLanguage, bool forced, bool closedCaptions) const override;
    std::vector<std::string> getSubtitlesForLanguage(const std::string& audioLanguage, bool& hasForced) const override;
    void prefetchMovie(uint32_t movieId, uint32_t duration, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    // Listeners ask for the track lists while they are being called, so these take no turn.
    std::vector<AudioTrackInfo> getAudioTrackList(bool evenWhenClosed) const override;
    std::vector<SubtitleTrackInfo> getSubtitleTrackList(bool evenWhenClosed) const override;
    int32_t getCurrentAudioTrack() const override;
    int32_t getCurrentSubtitleTrack() const override;
    Ticks getCurrentPts() const override;
    Ticks getPlayDuration() const override;
    State getState() const override;
    uint32_t getMovieID() const override;
    void getDisplayAspectRatio(uint32_t& x, uint32_t& y) const override;
    void setVideoWindow(Rect window, uint32_t value) override;
    DZErrors bringVideoToFront() override;
    DZErrors sendVideoToBack() override;
    void transitionPlaybackType() override;
    void repositionReset() override;
    IMediaControl* getInternalMediaControl() override;

private:
    // The session engine, made once and never replaced.
    std::shared_ptr<IMediaControl> internal_;
    mutable DURAdiroz::Mutex facadeLock_;
};

// Holds the process-wide media control; empty when none is installed.
class MediaControlRegistry {
public:
    static void setMediaControl(std::shared_ptr<IMediaControl> mediaControl);
    static std::shared_ptr<IMediaControl> getMediaControl();
};

}  // namespace duzuraz::mediacontrol
