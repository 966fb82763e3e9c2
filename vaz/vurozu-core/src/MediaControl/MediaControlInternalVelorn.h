#pragma once

#include "vaz/vurozu-core/src/MediaControl/IStreamingNotifiee.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {

class MovieDetails;

// The playback session of this platform, whose player fetches and plays the HLS streams itself:
// the open authorizes the title, has its headers and indexes downloaded and the facade's playlist
// builder make the master playlist; afterwards the session only follows what the player reports
// (position, buffering, stream switches, failures) to keep the state, the play time and the
// playback log up to date.
class MediaControlInternalVelorn : public MediaControlInternal, public IStreamingNotifiee {
public:
    MediaControlInternalVelorn() = default;
    ~MediaControlInternalVelorn() override = default;

    // Also stops the header downloads of the title being opened.
    void abortOpen() override;
    DZErrors play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) override;
    // The next position the player reports starts the play-time count afresh from there.
    void repositionReset() override { repositionResetPending_ = true; }
    // Searches the subtitle information of the title in playback; the second text is not used.
    int32_t getSubtitleIndex(const std::string& audioLanguage, const std::string& unused,
                             const std::string& subtitleLanguage, bool forced, bool closedCaptions) const override;
    std::vector<std::string> getSubtitlesForLanguage(const std::string& audioLanguage, bool& hasForced) const override;

    // The player's reports.
    using MediaControlInternal::bufferingComplete;
    using MediaControlInternal::streamingFailure;
    using MediaControlInternal::streamSelected;
    void updatePts(uint32_t ms, bool flag) override { updatePTSFromPlayer(ms, flag); }
    void streamSelected(int trackIndex, int streamIndex) override;
    void bufferingComplete(unsigned value, double rate) override;
    void speedTestComplete() override {}
    void audioTrackSwitchComplete() override {}
    void startplayFailure(DZErrors code, const std::string& message) override;
    void streamingFailure(DZErrors, const std::string&) override {}
    void buffering(uint32_t ms, bool flag) override;
    void subtitlesLoaded() override {}
    void subtitlesLoadedFailure(DZErrors code) override;
    void networkSelection(const std::string& json) override;
    void aggregateTrace(const ase::BwEntry& entry) override;

    // The play time counted since the open, in milliseconds.
    uint64_t playTime() const { return playTimeTotal_; }

protected:
    void setPlaybackSpeed(unsigned speed) override;
    void prepareStreams() override;
    int load() override;
    int unload() override;
    void postOpenCompleteEvent() override;
    // Also forgets the title's cached headers, so that the next open fetches them afresh.
    void postErrorEvent(DZErrors code) override;
    void updatePTS(uint64_t ms, bool first, bool second) override;

private:
    // The player's audio list and default track combinations into the playlist parameters.
    int processMetadata();
    void addPlayDuration(const std::string& videoKey, const std::string& audioKey, uint32_t duration,
                         uint32_t position);

    std::shared_ptr<MovieDetails> playlistParams_;
    std::string bookmarkUrl_;
    std::string playbackBookmark_;
    std::string watchedDate_;
    int32_t initialBitrateCap_ = -1;
    std::atomic<bool> startupTimingPending_{false};
    std::atomic<bool> bufferingCompleted_{false};
    std::atomic<bool> repositionResetPending_{false};
};

}  // namespace duzuraz::mediacontrol
