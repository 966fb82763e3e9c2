#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/Base/PlaybackType.h"
#include "vaz/vurozu-core/src/Base/Rect.h"
#include "vaz/vurozu-core/src/Base/Ticks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::DURAdiroz::Log {
class PlaybackReporter;
}
namespace duzuraz::zado {
class IZadoHandler;
}

namespace duzuraz::mediacontrol {

// The one way the rest of the client drives the playback of a title: the bridge's media object
// and the facade's playback manager call it and hear back through its Listener. Operations
// answer DZErrors codes; what happens later arrives as listener calls, never as exceptions.
class IMediaControl {
public:
    // The state of the one playback the library runs at a time.
    enum State : int32_t {
        OPENING = 0,  // authorizing the title and preparing its streams
        PLAYING = 1,  // possibly held for buffering
        PAUSED = 2,
        STOPPED = 3,  // opened and ready, or stopped; the only state that takes play
        CLOSED = 4,   // nothing open; the initial state
    };

    // The kind of a stream, as the manifest track holding it names it. Timed text never comes
    // as a selected stream; its kind serves the play-data accounting of subtitles.
    enum StreamType : int32_t {
        AUDIO = 0,
        VIDEO = 1,
        TIMED_TEXT = 2,
        MUXED = 3,
    };

    // How an audio track serves the viewer.
    enum AudioTrackType : int32_t {
        UNKNOWN = -1,
        PRIMARY = 0,
        COMMENTARY = 1,
        ASSISTIVE = 2,
    };

    // A stream the streaming side has switched to.
    struct StreamInfo {
        StreamType streamType = AUDIO;
        uint32_t bitsPerSecond = 0;  // the nominal kilobits a second times 1024
        bool isHighDefinition = false;  // frameWidth of 720 or more
        uint32_t frameWidth = 0;
        uint32_t frameHeight = 0;
        uint32_t displayAspectRatioX = 0;
        uint32_t displayAspectRatioY = 0;

        bool operator==(const StreamInfo& other) const = default;
    };

    // An audio track as offered to the viewer. The four language fields are the track's language
    // text split at its vertical bars. Codec: 0 WMA, 1 Ogg Vorbis, 2 AAC, 3 Dolby Digital Plus,
    // -1 another.
    struct AudioTrackInfo {
        std::string language;
        std::string languageToken2;
        std::string languageToken3;
        std::string languageDescription;
        AudioTrackType trackType = UNKNOWN;
        int32_t codec = -1;
        int32_t channels = 0;
        bool isNative = false;
        std::string trackTag;
        std::vector<std::string> trackTags;
    };

    // A timed-text track of the title's authorization. Type: 0 subtitles, 1 closed captions,
    // -1 another.
    struct SubtitleTrackInfo {
        std::string language;
        std::string languageToken2;
        std::string languageToken3;
        std::string languageDescription;
        int32_t trackType = -1;
        bool canDeviceRender = false;
        std::string trackId;
    };

    // What the media control tells its listeners. Most calls arrive on the engine's event thread,
    // one at a time and in the order they were caused; position updates and the subtitles the
    // listeners draw themselves arrive at once on the thread that caused them.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void stateChanged(State state) = 0;
        // `details` is the session's description of the opened title (its movie details), or null.
        virtual void openComplete(void* details) = 0;
        virtual void streamSelected(const StreamInfo& info, const Ticks& start, uint32_t rebuffer) = 0;
        virtual void newStream(const StreamInfo& info, const Ticks& start) = 0;
        virtual void endOfStream() = 0;
        virtual void underflow() = 0;
        virtual void buffering(uint32_t percentage) = 0;
        virtual void bufferingComplete() = 0;
        virtual void updatePts(const Ticks& position) = 0;
        virtual void updateVideoBitrate(uint32_t bitsPerSecond) = 0;
        virtual void audioTrackChanged(uint32_t trackIndex) = 0;
        virtual void subtitleTrackChanged(int32_t trackIndex) = 0;
        virtual void videoWindowChanged(const Rect& window) = 0;
        virtual void showSubtitle(uint32_t subtitleId, uint32_t reserved, const std::string& text) = 0;
        virtual void removeSubtitle(uint32_t subtitleId) = 0;
        virtual void subtitlesDidStartLoad() = 0;
        virtual void subtitlesDidFinishLoad(void* subtitles) = 0;
        virtual void subtitlesDidFailWithError(int32_t trackIndex, DZErrors error) = 0;
        virtual void error(DZErrors error) = 0;
        virtual void warning(DZErrors warning) = 0;
        virtual void exception(const std::string& text) = 0;
    };

    virtual ~IMediaControl() = default;

    virtual DZErrors open(uint32_t movieId, uint32_t trackerId, PlaybackType playbackType,
                          std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter,
                          std::shared_ptr<zado::IZadoHandler> zadoHandler) = 0;
    // Marks the open in progress as given up; safe from any thread while another one is in open.
    virtual void abortOpen() = 0;
    // Blocks until the playback is closed.
    virtual void close() = 0;
    virtual DZErrors play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) = 0;
    virtual DZErrors stop(const Ticks& position) = 0;
    virtual DZErrors pause(const Ticks& position) = 0;
    virtual DZErrors unpause(const Ticks& position) = 0;
    // Listeners are not owned; a listener is removed before it goes.
    virtual DZErrors addListener(Listener& listener) = 0;
    virtual DZErrors removeListener(Listener& listener) = 0;
    virtual DZErrors selectAudioTrack(uint32_t trackIndex) = 0;
    // Index -1 selects no subtitles; `onDevice` asks the device to draw them.
    virtual DZErrors selectSubtitleTrack(int32_t trackIndex, bool onDevice, const std::string& selection) = 0;
    virtual DZErrors selectSubtitleTrackAbort() = 0;
    virtual DZErrors disableSubtitleTrack() = 0;
    // The index of the subtitle track in `subtitleLanguage` offered beside audio in
    // `audioLanguage`, with the forced and closed-captions flags asked for; -1 when none.
    virtual int32_t getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                                     const std::string& subtitleLanguage, bool forced, bool closedCaptions) const = 0;
    // The subtitle languages offered beside audio in `audioLanguage`; `hasForced` tells whether
    // any of them is a forced track.
    virtual std::vector<std::string> getSubtitlesForLanguage(const std::string& audioLanguage,
                                                             bool& hasForced) const = 0;
    virtual void prefetchMovie(uint32_t movieId, uint32_t duration,
                               std::shared_ptr<zado::IZadoHandler> zadoHandler) = 0;
    // Empty while nothing is open, unless `evenWhenClosed`.
    virtual std::vector<AudioTrackInfo> getAudioTrackList(bool evenWhenClosed) const = 0;
    virtual std::vector<SubtitleTrackInfo> getSubtitleTrackList(bool evenWhenClosed) const = 0;
    virtual int32_t getCurrentAudioTrack() const = 0;
    virtual int32_t getCurrentSubtitleTrack() const = 0;
    virtual Ticks getCurrentPts() const = 0;
    virtual Ticks getPlayDuration() const = 0;
    virtual State getState() const = 0;
    virtual uint32_t getMovieID() const = 0;
    virtual void getDisplayAspectRatio(uint32_t& x, uint32_t& y) const = 0;
    virtual void setVideoWindow(Rect window, uint32_t value) = 0;
    virtual DZErrors bringVideoToFront() = 0;
    virtual DZErrors sendVideoToBack() = 0;
    virtual void transitionPlaybackType() = 0;
    virtual void repositionReset() = 0;
    // The playback engine behind a media control; the engine itself answers null.
    virtual IMediaControl* getInternalMediaControl() = 0;
};

}  // namespace duzuraz::mediacontrol
