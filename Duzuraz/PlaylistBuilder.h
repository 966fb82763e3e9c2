#pragma once

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraz::ase {
class Manifest;
class ManifestStream;
}  // namespace duzuraz::ase
namespace duzuraz::mediacontrol {
class MovieDetails;
}

namespace duzuraz {

// The movie details' entry that holds the title's header downloads.
inline constexpr const char* RududuvOZAPlaylistMovieDownlaoder = "movieDownloader";
// Joins the components of a playlist key; the first component names the kind.
inline constexpr const char* kPlaylistKeyStringDelimiter = "_";

// Turns a title's manifest into the HLS playlists the box's player reads from "dzhls": one
// process-wide builder whose state belongs to the title whose master playlist was built last.
class PlaylistBuilder {
public:
    // The multipliers from a stream's nominal bitrate to what the master playlist announces, and
    // the highest bitrate the player may start with; the built-in values until a configuration
    // is applied.
    struct Settings {
        float norminalToPeakBandwidthMultiplier = 1.5f;
        float peakBandwidthMultiplier = 1.0f;
        float iFrameBandwidthMultiplier = 0.3f;
        int32_t initialBitrateCapKbps = 1750;
        // The master playlist's key.
        std::string masterM3u8Prefix = "index";
    };
    using StreamPtr = std::shared_ptr<ase::ManifestStream>;

    static PlaylistBuilder& sharedInstance();

    // Read afresh on every use, so a reconfiguration applies to the next playlist.
    void setSettingsSource(std::function<Settings()> source);
    Settings settings() const;

    // Clears the abort and the last title's figures; stamps the build time.
    void reset();
    void abortContentHeaderDownloading() { _aborted = true; }
    // True when every downloader finished with its index within `seconds` (on the box's monotonic
    // clock); each one found finished leaves the list. False at the first found failed, or when
    // the time ran out with some left.
    bool waitForDownloading(std::vector<std::shared_ptr<mediacontrol::ContentHeaderDownloader>>& downloaders,
                            double seconds);
    bool aborted() const { return _aborted; }
    int32_t defaultVideoKbps() const { return _defaultVideoKbps; }
    std::string dateTimeTag() const;
    void setDateTimeTag(const std::string& tag);
    std::optional<double> totalPlaylistTimeNumber() const;
    void setTotalPlaylistTimeNumber(std::optional<double> seconds);
    // Keeps the shortest duration reported since the last reset.
    void setTotalPlaylistTime(double seconds);

    // Writes the title's master playlist into `details` with every playlist key it hands out,
    // and the playlist's URL under "url". False, with `details` untouched, when no title's header
    // download is in playback.
    bool buildMasterPlaylist(mediacontrol::MovieDetails& details, std::shared_ptr<const ase::Manifest> manifest);

    // The media playlist of a key the master playlist handed out, once the stream's index is in
    // (up to 20 s); empty when the stream or its index cannot be had.
    std::string buildVariantPlaylist(mediacontrol::MovieDetails& details, const std::string& key);
    std::string buildAVPlaylist(mediacontrol::ContentHeaderDownloader& downloader, const std::string& mediaType);
    std::string buildVideoIframePlaylist(mediacontrol::ContentHeaderDownloader& downloader);
    // `titleSeconds` stands in while no audio or video playlist reported the total time.
    std::string buildWebVTTPlaylist(mediacontrol::ContentHeaderDownloader& downloader, double titleSeconds);

    // A stream's single file as its header download found it: where the segments start and the
    // segment and I-frame indexes.
    struct DashIndex {
        std::string url;
        uint64_t sidxOffset = 0, firstOffset = 0, moovEnd = 0;
        uint32_t sidxSize = 0;
        uint32_t maxSegmentDuration = 0, maxIFrameSegmentDuration = 0;
        std::vector<mediacontrol::SidxEntry> segments;
        std::vector<mediacontrol::SsixEntry> iFrames;

        // What a stream's header download found.
        static DashIndex of(const mediacontrol::ContentHeaderDownloader& downloader);
    };
    // The audio or video playlist of the segments; empty without any.
    std::string writeDashPlaylist(const DashIndex& index) const;
    // One byte range per sub-segment's fragment header and I-frame; empty without any.
    std::string writeDashIFramePlaylist(const DashIndex& index) const;
    // A WebVTT file's segments from its notes ("<seconds> <length>@<offset> …"), cut to `total`
    // seconds. Empty, with `contentError` "download" when no index was read, "header" when a
    // note has no space.
    std::string writeWebVTTPlaylist(const std::string& url, int64_t headerOffset,
                                    const std::optional<std::vector<std::string>>& notes, double total,
                                    std::string* contentError) const;

    // The peak bandwidth, in bit/s, announced for a stream of `kbps`.
    int32_t modifiedPeakBandwidth(int32_t kbps) const;
    // The HLS codec of a content profile; none for profiles the player is not offered.
    static std::optional<std::string> codecsForProfile(int32_t profile);

    // The video variants in master order: first the highest stream that fits both the measured
    // bandwidth (with the default audio) and the start cap, then the other fitting ones from high
    // to low, then the rest in manifest order. `recordVideoKey` gets each stream's key and id.
    void orderVideoVariants(const std::vector<StreamPtr>& streams, std::deque<StreamPtr>& reordered,
                            uint32_t fastestCdnKbps, uint32_t defaultAudioBps,
                            const std::function<void(const StreamPtr&)>& recordVideoKey = {}) const;

    // "yyyy-MM-ddTHH:mm:ss.000" in local time and the zone offset ("Z" or "+hh:mm").
    static std::string formatDateTimeTag(std::time_t when);

private:
    PlaylistBuilder() = default;

    std::atomic<bool> _aborted{false};
    std::atomic<int32_t> _defaultVideoKbps{0};
    mutable std::mutex _lock;
    std::function<Settings()> _settingsSource;
    std::string _dateTimeTag;
    std::optional<double> _totalPlaylistTime;

    // 1 ready, 0 failed, -1 timed out (the download is then cancelled): 20 s on the box's
    // monotonic clock, counted once from the start however often the wait wakes up.
    int waitForIndex(mediacontrol::ContentHeaderDownloader& downloader);
    // Whether the index is in; logs the time-out or the failure (of `what`) otherwise.
    bool indexReady(mediacontrol::ContentHeaderDownloader& downloader, const char* method, int timedOutLine,
                    int failedLine, const std::string& what);
};

}  // namespace duzuraz
