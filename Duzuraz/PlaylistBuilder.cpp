/*
 * Turns a title's manifest into HLS text: a master playlist of subtitles, audio groups and video
 * variants, then, on request, the media playlist behind one key. buildMasterPlaylist() resets the
 * shared state and stores a downloadable id in the MovieDetails under every key it puts into a
 * URI; buildVariantPlaylist() looks that id up again, so the master has to be built first. The
 * variant path finds the id's header downloader, starts it if needed, blocks until the index is
 * there or 20 seconds are over, and lists byte ranges of the downloader's URL. Two values under
 * _lock tie the playlists together: the date-time tag and the shortest audio or video length, at
 * which subtitles end. A variant that can't be built comes back as an empty string.
 */
#include "Duzuraz/PlaylistBuilder.h"

#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/HLSManager.h"
#include "Duzuraz/VelornManifestUtilities.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackLog.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <cstdlib>
#include <set>
#include <utility>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace duzuraz {

PlaylistBuilder& PlaylistBuilder::sharedInstance() {
    // Allocated once and never deleted, so the builder stays usable while other static objects are
    // being destroyed at exit. The language makes the first call's initialisation thread-safe.
    static PlaylistBuilder* builder = new PlaylistBuilder();
    return *builder;
}

void PlaylistBuilder::setSettingsSource(std::function<Settings()> source) {
    std::lock_guard guard(_lock);
    _settingsSource = std::move(source);
}

PlaylistBuilder::Settings PlaylistBuilder::settings() const {
    std::function<Settings()> source;
    {
        // Just the copy of the function is made under the lock. The source itself runs after the
        // lock is released, so it may call back into the builder without deadlocking; with no
        // source set, the defaults of Settings apply.
        std::lock_guard guard(_lock);
        source = _settingsSource;
    }
    return source ? source() : Settings{};
}

// Runs first in buildMasterPlaylist(), before anything there can fail, so even a failed build
// drops the previous title's length. The new tag is then used by all playlists of this title,
// which puts their segments on one common timeline.
void PlaylistBuilder::reset() {
    _aborted = false;
    _defaultVideoKbps = 0;
    std::string stamp = formatDateTimeTag(std::time(nullptr));
    std::lock_guard guard(_lock);
    _dateTimeTag = std::move(stamp);
    _totalPlaylistTime.reset();
}

std::string PlaylistBuilder::dateTimeTag() const {
    std::lock_guard guard(_lock);
    return _dateTimeTag;
}

void PlaylistBuilder::setDateTimeTag(const std::string& tag) {
    std::lock_guard guard(_lock);
    _dateTimeTag = tag;
}

std::optional<double> PlaylistBuilder::totalPlaylistTimeNumber() const {
    std::lock_guard guard(_lock);
    return _totalPlaylistTime;
}

void PlaylistBuilder::setTotalPlaylistTimeNumber(std::optional<double> seconds) {
    std::lock_guard guard(_lock);
    _totalPlaylistTime = seconds;
}

// Keeps the shortest length reported since reset(). With 3600 from audio and then 3598 from video,
// 3598 stays; a later 3600 changes nothing. A held value below one second truncates to 0 and
// counts as not set, so any new value replaces it.
void PlaylistBuilder::setTotalPlaylistTime(double seconds) {
    std::lock_guard guard(_lock);
    if (!_totalPlaylistTime || static_cast<int64_t>(*_totalPlaylistTime) == 0 || *_totalPlaylistTime > seconds)
        _totalPlaylistTime = seconds;
}

int32_t PlaylistBuilder::modifiedPeakBandwidth(int32_t kbps) const {
    // Single precision throughout, as the announced figures must match what the playback side
    // computes when it maps a reported peak back to a stream.
    Settings current = settings();
    // The product is formed in unsigned arithmetic, where overflow wraps instead of being
    // undefined. With multipliers of 1.5 and 1.25, 2000 kbps becomes 2000000, then 3000000, then
    // 3750000 bits per second.
    float a = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(kbps) * 1000u));
    float scaled = a * current.norminalToPeakBandwidthMultiplier;
    // Converting a float outside the target's range is undefined, hence the limits before the
    // cast. The fraction is dropped here, between the two multiplications, while the final result
    // is rounded; merging the steps would change some figures.
    auto b = scaled <= 0 ? 0u : scaled >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    float c = static_cast<float>(b) * current.peakBandwidthMultiplier;
    // As a float, 2147483647 rounds up to 2147483648, so the test has to be >= to keep values that
    // no longer fit in int32_t away from the cast.
    if (c >= 2147483647.0f) return INT32_MAX;
    if (c <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(std::lround(c));
}

// The returned text is used twice: as the CODECS value and, for audio, as the group a track
// belongs to. The audio strings must therefore equal kAacGroup and kAc3Group exactly. An unlisted
// profile gives no value: a video stream then goes without its codec, and an audio track joins
// neither group.
std::optional<std::string> PlaylistBuilder::codecsForProfile(int32_t profile) {
    switch (profile) {
    case 10: return "avc1.42001e";
    case 11: return "avc1.4d001e";
    case 12: return "avc1.4d001f";
    case 13: return "avc1.4d0028";
    case 24580:
    case 24581:
    case 24584:
    case 24588:
    case 24590:
    case 24591: return "ac-3";
    case 24582:
    case 24585:
    case 24586:
    case 24587:
    case 24589: return "mp4a.40.5";
    default: return std::nullopt;
    }
}

// Puts the stream to begin with at the front, since HLS players commonly start with the first
// variant listed. Take 300, 1000 and 3000 kbps in manifest order, multipliers of 1, 96000 bps of
// audio, a CDN at 2000 kbps and a cap of 2500: 1000 needs 1096000 of 2000000 and moves ahead of
// 300, 3000 does not fit and goes last, giving 1000, 300, 3000.
void PlaylistBuilder::orderVideoVariants(const std::vector<StreamPtr>& streams, std::deque<StreamPtr>& reordered,
                                         uint32_t fastestCdnKbps, uint32_t defaultAudioBps,
                                         const std::function<void(const StreamPtr&)>& recordVideoKey) const {
    const uint32_t limit = fastestCdnKbps * 1000u;
    for (const auto& stream : streams) {
        // Called for every stream, whether it fits or not, because every stream ends up in the
        // master playlist and needs its key.
        if (recordVideoKey) recordVideoKey(stream);
        const auto cap = static_cast<uint32_t>(settings().initialBitrateCapKbps);
        const auto kbps = static_cast<uint32_t>(stream->getNominalBitrate());
        const uint32_t needed = static_cast<uint32_t>(modifiedPeakBandwidth(static_cast<int32_t>(kbps))) + defaultAudioBps;
        // Into an empty list the first stream goes unchecked, so there is always a front to
        // compare with, even when nothing fits. Later streams must beat the current front, which
        // leaves the highest fitting bitrate there at the end.
        const bool fits = needed <= limit && kbps <= cap && !reordered.empty() &&
                          kbps > static_cast<uint32_t>(reordered.front()->getNominalBitrate());
        if (fits)
            reordered.push_front(stream);
        else
            reordered.push_back(stream);
    }
}

namespace {

using Utilities = VelornManifestUtilities;
using TrackPtr = std::shared_ptr<ase::ManifestTrack>;

// These are both the GROUP-ID and the audio part of CODECS in the master playlist, and the values
// that codecsForProfile() results are compared with.
const char kAacGroup[] = "mp4a.40.5";
const char kAc3Group[] = "ac-3";
// The kinds of playlist key.
const char kWebVttKind[] = "webvtt";
const char kAudioKind[] = "audio";
const char kVideoKind[] = "video";
const char kIFrameKind[] = "videoiframe";

// The kind comes first because buildVariantPlaylist() takes everything before the first delimiter
// as the kind; a kind must not contain the delimiter itself. The id is not parsed back out of the
// key but looked up in the MovieDetails, so the key in a URI and the key stored there must be
// built from the same components.
std::string playlistKey(const char* kind, std::initializer_list<std::string> components) {
    std::string key = kind;
    for (const std::string& component : components) key += kPlaylistKeyStringDelimiter + component;
    return key;
}

std::string playlistUri(const std::string& key) { return "dzhls://127.0.0.1/" + key + ".m3u8"; }

// Ids are stored as numbers because buildVariantPlaylist() reads them back as integers to find the
// downloader. Text that does not start with a number becomes 0.
pf::Value downloadableNumber(const std::string& id) { return pf::Value(static_cast<int64_t>(std::atoi(id.c_str()))); }

std::string yesNo(bool value) { return value ? "YES" : "NO"; }

// A track's language description, decoded once per build: the groups compare them pairwise.
class Descriptions {
public:
    // Returns a reference into the map. std::map keeps its entries in place when others are added,
    // which matters because sameIn() is handed such a reference and may add entries while it
    // compares. The raw pointer keys are good as long as the manifest holds its tracks, so an
    // instance should not outlive one build.
    const std::string& of(const TrackPtr& track) {
        auto [entry, added] = _known.try_emplace(track.get());
        if (added) entry->second = Utilities::getTrackLanguageDescription(track);
        return entry->second;
    }
    bool sameIn(const std::vector<TrackPtr>& group, const std::string& description) {
        return std::any_of(group.begin(), group.end(), [&](const TrackPtr& other) { return of(other) == description; });
    }

private:
    std::map<const ase::ManifestTrack*, std::string> _known;
};

// Compares pointers, not languages: two different tracks with the same description both get in,
// and the order of arrival is kept.
void addOnce(std::vector<TrackPtr>& group, const TrackPtr& track) {
    if (std::find(group.begin(), group.end(), track) == group.end()) group.push_back(track);
}

}  // namespace

bool PlaylistBuilder::buildMasterPlaylist(mediacontrol::MovieDetails& details,
                                          std::shared_ptr<const ase::Manifest> manifest) {
    reset();
    auto downloads = mediacontrol::ContentHeaderDownloaderManager::sharedInstance();
    std::shared_ptr<HLSManager> hls = downloads->getHlsManagerForCurrentMovie();
    std::shared_ptr<mediacontrol::MovieHeaderDownloader> movie = downloads->movieHeaderDownloaderInPlayback();
    if (!movie) {
        // With no title in playback there is nowhere to look for downloaders, so this is the one
        // case that returns false. Nothing has been written to the details yet.
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "%s: no movie header downloader in playback", __func__);
        return false;
    }
    // buildVariantPlaylist() gets its downloaders through this link, so it has to be set before a
    // player can ask for any of the URIs below.
    details.setMovieDownloader(movie);
    // One copy serves both uses of masterM3u8Prefix at the end, so the key the playlist is stored
    // under and the URI that names it agree even if the source changes meanwhile. The bandwidth
    // figures read the settings afresh.
    const Settings current = settings();
    const std::vector<std::shared_ptr<ase::ManifestTrack>> noTracks;
    const auto& tracks = manifest ? manifest->getTracks() : noTracks;

    std::string playlist;
    playlist.reserve(64);
    playlist += "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-INDEPENDENT-SEGMENTS\n\n";

    bool hasTextTrack = false;
    pf::Value usedSubtitles = pf::Value::array();
    for (const auto& track : tracks) {
        if (track->getMediaType() != 2) continue;
        const std::string tag = Utilities::getTrackLanguageBCP47(track);
        // A tag with the marker is a forced narrative: "en-x-fn" gives the base "en" and
        // FORCED=YES. Without the marker find() returns npos, substr() takes the whole tag and
        // FORCED is NO. Players see the base as LANGUAGE, while the key keeps the full tag.
        const std::string base = tag.substr(0, tag.find("-x-fn"));
        const std::string id = Utilities::getTrackDefaultDownloadableId(track);
        const std::string key = playlistKey(kWebVttKind, {tag, id});
        details.setObjectForKey(downloadableNumber(id), key);
        usedSubtitles.append(std::to_string(std::atoi(id.c_str())));
        const bool isDefault = hls && hls->isDefaultWebVTTTrack(*track);
        playlist += "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"" + Utilities::getTrackNameForWebVttTrack(track) +
                    "\",DEFAULT=" + yesNo(isDefault) + ",AUTOSELECT=YES,FORCED=" + yesNo(base != tag) + "," +
                    (track->hasClosedCaptions() ? "CHARACTERISTICS=\"public.accessibility.transcribes-spoken-dialog,"
                                                  "public.accessibility.describes-music-and-sound\","
                                                : "") +
                    "LANGUAGE=\"" + base + "\",URI=\"" + playlistUri(key) + "\"\n";
        hasTextTrack = true;
    }
    // A title without subtitles is reported by a list holding one marker entry, not by an empty
    // list, so a reader has to check for the marker before treating entries as ids.
    details.setObjectForKey(
        hasTextTrack ? usedSubtitles : pf::Value::array({DuzurazNotificationUserInfoNoUsedSubtitleTracks}),
        DuzurazNotificationUserInfoUsedSubtitleTracks);

    // The AC-3 group offers the languages that also have AAC, and AAC wherever AC-3 has no match,
    // so that switching groups never loses a language.
    std::vector<TrackPtr> aac, ac3;
    // Shared by the grouping and the naming below, so a track's NAME is the same text its group
    // was decided by.
    Descriptions descriptions;
    for (const auto& track : tracks)
        if (track->getMediaType() == 0 && codecsForProfile(Utilities::getTrackContentProfile(track)) == kAacGroup)
            addOnce(aac, track);
    // Needs the complete AAC list, so it can't be folded into the loop before it. With AAC in
    // English and Spanish and AC-3 in English and French, the AC-3 group takes English here, drops
    // French, and gets the Spanish AAC track from the next loop: two tracks in both groups.
    for (const auto& track : tracks)
        if (track->getMediaType() == 0 && codecsForProfile(Utilities::getTrackContentProfile(track)) == kAc3Group &&
            descriptions.sameIn(aac, descriptions.of(track)))
            addOnce(ac3, track);
    // Without this guard a title that has no AC-3 at all would get a second copy of its AAC group
    // labelled as AC-3.
    if (!ac3.empty())
        for (const auto& track : aac)
            if (!descriptions.sameIn(ac3, descriptions.of(track))) addOnce(ac3, track);
    // The sizes differ, for instance, when two AC-3 tracks share one description. That is logged
    // and the build goes on with the groups as they are.
    if (!ac3.empty() && ac3.size() != aac.size())
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "%s: audio groups of %zu and %zu tracks", __func__, aac.size(),
                              ac3.size());

    // Stands in until a default track with a known rate turns up; the variant ordering adds it to
    // each video stream's peak.
    uint32_t defaultAudioBps = 96000;
    int counter = 0;
    std::string defaultName;
    std::set<std::string> groupsInUse;
    std::vector<std::pair<std::string, uint32_t>> audioBitrates;
    bool wroteAudio = false;
    // AAC goes first so that the default's name is usually known by the time the AC-3 group is
    // written, which lets the matching AC-3 track be marked as default by name.
    for (const auto& [group, members] : {std::pair<const char*, const std::vector<TrackPtr>*>{kAacGroup, &aac},
                                         std::pair<const char*, const std::vector<TrackPtr>*>{kAc3Group, &ac3}}) {
        for (const auto& track : *members) {
            if (track->getStreams().empty()) {
                DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "%s: audio track %s has no streams", __func__,
                                      track->getTrackId().c_str());
                continue;
            }
            std::string name = descriptions.of(track);
            // Makes sure a name is never empty. That also protects the DEFAULT test below:
            // defaultName starts out empty, so no track can match it before a default has been
            // found.
            if (name.empty()) name = "Language " + std::to_string(counter);
            const uint32_t bps = Utilities::getTrackDefaultKbps(track) * 1000u;
            groupsInUse.insert(group);
            audioBitrates.emplace_back(group, bps);
            const std::string tag = Utilities::getTrackLanguageBCP47(track);
            const bool isDefault = hls && hls->isDefaultAudioTrack(*track);
            if (isDefault) {
                defaultName = name;
                defaultAudioBps = bps;
            }
            const std::string id = Utilities::getTrackDefaultDownloadableId(track);
            const std::string key = playlistKey(kAudioKind, {tag, std::to_string(bps), id});
            // An AAC track that fills a gap in the AC-3 group comes through here twice with the
            // same tag, rate and id, hence the same key; the first entry is kept.
            details.setObjectForKeyIfAbsent(downloadableNumber(id), key);
            playlist += std::string("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"") + group + "\",LANGUAGE=\"" + tag +
                        "\",NAME=\"" + name + "\"," +
                        (track->isAssistive() ? "CHARACTERISTICS=\"public.accessibility.describes-video\"," : "") +
                        "DEFAULT=" + yesNo(isDefault || name == defaultName) + ",AUTOSELECT=YES,URI=\"" +
                        playlistUri(key) + "\"\n";
            ++counter;
            wroteAudio = true;
        }
    }
    if (wroteAudio) playlist += "\n";

    if (auto video = Utilities::getVideoTrack(manifest)) {
        // The selecting downloader measured the CDNs; the title keeps a copy once it chose.
        auto selection = movie->cdnSelectionHeaderDownloader();
        const auto fastestKbps =
            static_cast<uint32_t>(selection ? selection->fastestCdnKbps() : movie->cdnSelection.fastestCdnKbps);
        std::deque<StreamPtr> variants;
        // The callback stores the keys in manifest order, independently of where each stream
        // lands. Its components must stay the same as those of videoKey below, or the variant's
        // URI would lead to no stored id.
        orderVideoVariants(video->getStreams(), variants, fastestKbps, defaultAudioBps, [&](const StreamPtr& stream) {
            const std::string id = Utilities::getStreamDownloadableId(stream);
            details.setObjectForKey(downloadableNumber(id),
                                    playlistKey(kVideoKind, {std::to_string(stream->getNominalBitrate() * 1000), id}));
        });
        // The front variant is the one the ordering chose, so its nominal bitrate is recorded as
        // the title's default.
        if (!variants.empty()) _defaultVideoKbps = variants.front()->getNominalBitrate();

        for (const auto& stream : variants) {
            const int32_t kbps = stream->getNominalBitrate();
            const int32_t peak = modifiedPeakBandwidth(kbps);
            const std::optional<std::string> codec = codecsForProfile(Utilities::getStreamContentProfile(stream));
            const std::string id = Utilities::getStreamDownloadableId(stream);
            const std::string bps = std::to_string(kbps * 1000);
            const std::string iFrameKey = playlistKey(kIFrameKind, {bps, id});
            const std::string videoKey = playlistKey(kVideoKind, {bps, id});
            // The I-frame playlist belongs to the same downloadable as the video playlist; the
            // kind in the key is what tells the two requests apart.
            details.setObjectForKey(downloadableNumber(id), iFrameKey);
            const auto iFrameBandwidth = static_cast<int32_t>(static_cast<float>(peak) * settings().iFrameBandwidthMultiplier);
            const std::string resolution =
                ",RESOLUTION=" + std::to_string(stream->getWidth()) + "x" + std::to_string(stream->getHeight());
            playlist += "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=" + std::to_string(iFrameBandwidth) +
                        (codec ? ",CODECS=\"" + *codec + "\"" : std::string()) + resolution + ",URI=\"" +
                        playlistUri(iFrameKey) + "\"\n";
            // A set iterates in string order, so for each video stream the ac-3 variant is written
            // before the mp4a.40.5 one. Each variant repeats the same video URI with a different
            // audio group.
            for (const std::string& group : groupsInUse) {
                uint32_t audioBps = 0;
                for (const auto& [name, groupBps] : audioBitrates)
                    if (name == group) {
                        // The group's first written track sets the rate for the whole group; the
                        // search stops there.
                        audioBps = groupBps;
                        break;
                    }
                // A player budgets AC-3 at its usual rate even for a thinner stream.
                if (group == kAc3Group && audioBps < 256000) audioBps = 384000;
                // Worked through for 2500 kbps with a peak of 3000000: AAC at 96000 gives
                // BANDWIDTH 3096000 and AVERAGE-BANDWIDTH 2596000. AC-3 at 192000 is below 256000,
                // counts as 384000, and gives 3384000 and 2884000.
                playlist += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(static_cast<uint32_t>(peak) + audioBps) +
                            ",AVERAGE-BANDWIDTH=" + std::to_string(static_cast<uint32_t>(kbps * 1000) + audioBps) +
                            ",AUDIO=\"" + group + "\"" + resolution + ",CODECS=\"" +
                            (codec ? *codec + "," : std::string()) + group + "\"" +
                            (hasTextTrack ? ",SUBTITLES=\"subs\"" : ",CLOSED-CAPTIONS=NONE") + "\n" + playlistUri(videoKey) +
                            "\n";
            }
        }
    }

    details.setObjectForKey(playlist, current.masterM3u8Prefix);
    // The player's entry point: this URI carries the same prefix the master text was stored under
    // just before.
    details.setObjectForKey(playlistUri(current.masterM3u8Prefix), DuzurazNotificationUserInfoUrl);
    // The channel's asset takes the title's length from the open's answer: without it a title
    // played to its end would report its end position as 0. A prefetch names the length; an open
    // without one has it from the stream the CDNs were measured with.
    int32_t length = movie->movieDuration;
    if (length <= 0)
        if (auto selection = movie->cdnSelectionHeaderDownloader(); selection && selection->isDownloadingSucceeded())
            length = selection->movieDuration();
    // An unknown length leaves the entry out instead of storing 0.
    if (length > 0) details.setObjectForKey(static_cast<int64_t>(length), DuzurazNotificationUserInfoDuration);
    return true;
}

namespace {

// How long a wait for header downloads looks at one downloader before reading the clock again.
constexpr double kDownloadPollSeconds = 0.02;

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 255 characters is cut, and vsnprintf() still terminates it. URLs have no such
// bound, which is why callers join them on as strings and format just the numbers here.
std::string formatted(const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    return line;
}

// Cut to whole milliseconds, with what is cut carried into the next segment, so the written
// durations never run ahead of the true ones.
struct DurationCarry {
    double sum = 0, written = 0;
    double next(double duration) {
        sum += duration;
        // Two segments of 2.0026 seconds show the carry: the first is written as 2.002 and leaves
        // 0.0006; the second has 4.0052 - 2.002 = 2.0032 to give and is written as 2.003. Cutting
        // each on its own would lose the remainder every time and let a long title drift. One
        // instance serves one playlist, from its first segment on.
        double cut = std::floor((sum - written) * 1000) / 1000;
        written += cut;
        return cut;
    }
};

std::string dashHeader(const PlaylistBuilder::DashIndex& index, uint32_t target, bool iFramesOnly,
                       const std::string& dateTimeTag) {
    std::string playlist;
    playlist.reserve(64);
    playlist += "#EXTM3U\n#EXT-X-VERSION:6\n";
    playlist += formatted("#EXT-X-TARGETDURATION:%d\n", static_cast<int>(target));
    playlist += "#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    if (iFramesOnly) playlist += "#EXT-X-I-FRAMES-ONLY\n";
    // HLS writes a byte range as length@offset, so moovEnd is used as a count from the start of
    // the file: 1200 gives 1200@0, the bytes 0 to 1199. A player loads this part before any
    // segment.
    playlist += "#EXT-X-MAP:URI=\"" + index.url + "\",BYTERANGE=\"" + std::to_string(index.moovEnd) + "@0\"\n";
    playlist += "#EXT-X-PROGRAM-DATE-TIME:" + dateTimeTag + "\n";
    return playlist;
}

void appendDashSegment(std::string& playlist, double duration, uint32_t size, uint64_t offset, const std::string& url) {
    char lines[96];
    // snprintf() returns the length it would have needed, which can exceed the buffer, or a
    // negative value on error. The append is therefore limited to 95 characters and falls to 0 on
    // error. The URL is added separately because it may be longer than the buffer.
    const int length = std::snprintf(lines, sizeof lines, "#EXTINF:%.3f,\n#EXT-X-BYTERANGE:%u@%llu\n", duration, size,
                                     static_cast<unsigned long long>(offset));
    playlist.append(lines, length > 0 ? std::min(static_cast<size_t>(length), sizeof lines - 1) : 0);
    playlist += url;
    playlist += '\n';
}

}  // namespace

// Takes each downloader out of the caller's list as it succeeds, so after a false return the list
// still holds the ones that failed or were not reached. An empty list gives true at once.
bool PlaylistBuilder::waitForDownloading(
    std::vector<std::shared_ptr<mediacontrol::ContentHeaderDownloader>>& downloaders, double seconds) {
    // Zero or negative seconds put the deadline at the present, the loop is not entered, and just
    // an already empty list gives true.
    const uint64_t deadline = DURAdiroz::Clock::monoMs() + (seconds > 0 ? static_cast<uint64_t>(seconds * 1000) : 0);
    uint64_t now = DURAdiroz::Clock::monoMs();
    while (!downloaders.empty() && now < deadline) {
        // A short look at each in turn; the first found finished starts the round again.
        auto finished = std::find_if(downloaders.begin(), downloaders.end(), [](const auto& downloader) {
            return !downloader || downloader->waitForFinishing(kDownloadPollSeconds);
        });
        if (finished == downloaders.end()) {
            // The clock is read again after a full round in which nothing finished. A round over
            // five downloads can take about 0.1 seconds, so the wait may overrun its deadline by
            // that much.
            now = DURAdiroz::Clock::monoMs();
            continue;
        }
        // A null entry counts as finished in the search above and as failed here. One failure ends
        // the wait without looking at the rest.
        if (!*finished || !(*finished)->isDownloadingSucceeded()) return false;
        downloaders.erase(finished);
    }
    return downloaders.empty();
}

// Turns the three results of waitForIndex() into a yes or no and logs the two bad ones
// differently. The line numbers are passed in solely for the log text.
bool PlaylistBuilder::indexReady(mediacontrol::ContentHeaderDownloader& downloader, const char* method, int timedOutLine,
                                 int failedLine, const std::string& what) {
    const int ready = waitForIndex(downloader);
    if (ready < 0) {
        auto stream = downloader.getManifestStream();
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO,
                              "%s (line %d): content header downloading timed out. media type:%d, bit rate:%d, playback is dash",
                              method, timedOutLine, stream ? stream->getMimeType().getMediaType() : -1,
                              stream ? stream->getNominalBitrate() : 0);
    } else if (ready == 0) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO,
                              "%s (line %d): content header downloading failed for %s, returning empty playlist", method,
                              failedLine, what.c_str());
    }
    return ready > 0;
}

int PlaylistBuilder::waitForIndex(mediacontrol::ContentHeaderDownloader& downloader) {
    // Short looks against one deadline on the box clock, as the wait for several downloads does.
    constexpr double kIndexWaitSeconds = 20.0;
    const uint64_t deadline = DURAdiroz::Clock::monoMs() + static_cast<uint64_t>(kIndexWaitSeconds * 1000);
    // The first look comes before any deadline check, so an index that is already there returns
    // without entering the loop.
    bool finished = downloader.waitForFinishing(kDownloadPollSeconds);
    while (!finished && DURAdiroz::Clock::monoMs() < deadline)
        finished = downloader.waitForFinishing(kDownloadPollSeconds);
    // 1 means the index can be read, 0 that the download ended without success, and -1 below that
    // the time ran out. On a timeout the download is cancelled before returning.
    if (finished) return downloader.isDownloadingSucceeded() ? 1 : 0;
    downloader.cancel();
    return -1;
}

// Collects what the two DASH writers need, so that they work on plain values and not on a
// downloader. Both callers wait with indexReady() first, because the values come from the
// downloaded header.
PlaylistBuilder::DashIndex PlaylistBuilder::DashIndex::of(const mediacontrol::ContentHeaderDownloader& downloader) {
    DashIndex index;
    index.url = downloader.url();
    index.sidxOffset = downloader.dashSidxOffset();
    index.sidxSize = downloader.dashSidexSize();
    index.firstOffset = downloader.dashFirstOffset();
    index.moovEnd = downloader.dashMoovOffset();
    index.maxSegmentDuration = downloader.maxSegmentDuration();
    index.maxIFrameSegmentDuration = downloader.maxIFrameSegmentDuration();
    index.segments = downloader.dashIndexData();
    index.iFrames = downloader.dashIFrameIndexData();
    return index;
}

std::string PlaylistBuilder::buildVariantPlaylist(mediacontrol::MovieDetails& details, const std::string& key) {
    // A key without a delimiter is taken whole as the kind, since npos makes substr() return
    // everything.
    const std::string kind = key.substr(0, key.find(kPlaylistKeyStringDelimiter));
    const auto id = static_cast<uint32_t>(details.objectForKey(key).intValue());
    auto movie = details.movieDownloader();
    auto downloader = movie ? movie->headerDownloader(id) : nullptr;
    if (!downloader) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO,
                              "%s (line %d): buildVariantPlaylist:forKey:, content header downloader for %s is not found "
                              "from the cache..",
                              "-[PlaylistBuilder buildVariantPlaylist:forKey:]", 965, key.c_str());
        return {};
    }
    // Headers may not have been requested before the player asks for this playlist. The start has
    // to come before the builders below, which block until the download has finished.
    if (!downloader->isDownloadingStarted()) downloader->startDownloading();
    std::string playlist;
    if (kind == kWebVttKind) {
        playlist = buildWebVTTPlaylist(*downloader, movie->movieDuration);
        // Sent after the build, which has waited for the download to end, and also when the
        // playlist came back empty. The I-frame branch sends none.
        downloader->sendDlreqs();
    } else if (kind == kAudioKind || kind == kVideoKind) {
        playlist = buildAVPlaylist(*downloader, kind);
        downloader->sendDlreqs();
    } else if (kind == kIFrameKind) {
        playlist = buildVideoIframePlaylist(*downloader);
    } else {
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "%s: no playlist of kind %s", __func__, kind.c_str());
    }
    return playlist;
}

std::string PlaylistBuilder::buildAVPlaylist(mediacontrol::ContentHeaderDownloader& downloader, const std::string& mediaType) {
    if (!indexReady(downloader, "-[PlaylistBuilder buildAVPlaylist:movieDetails:mediaType:]", 401, 413, mediaType)) return {};
    DashIndex index = DashIndex::of(downloader);
    // Done for audio and video alike, so the shorter of the two becomes the limit for subtitles.
    // Without segments no playlist results, and the length is not recorded.
    if (!index.segments.empty()) setTotalPlaylistTime(static_cast<double>(downloader.movieDuration()));
    return writeDashPlaylist(index);
}

std::string PlaylistBuilder::buildVideoIframePlaylist(mediacontrol::ContentHeaderDownloader& downloader) {
    if (!indexReady(downloader, "-[PlaylistBuilder buildVideoIframePlaylist:]", 427, 439, "video iframe")) return {};
    DashIndex index = DashIndex::of(downloader);
    auto stream = downloader.getManifestStream();
    // The missing I-frame index is reported here, where the stream is known; the writer then just
    // returns an empty string.
    if (index.iFrames.empty() && stream && stream->getMimeType().getMediaType() == 1)
        DURAdiroz::Log::logContent(VelornManifestUtilities::getStreamDownloadableId(stream), "iframe", "missing-ssix");
    return writeDashIFramePlaylist(index);
}

std::string PlaylistBuilder::buildWebVTTPlaylist(mediacontrol::ContentHeaderDownloader& downloader, double titleSeconds) {
    if (!indexReady(downloader, "-[PlaylistBuilder buildWebVTTPlaylist:]", 257, 387, "webvtt")) return {};
    // Asked for before any audio or video playlist: the title's duration stands in.
    std::optional<double> total = totalPlaylistTimeNumber();
    double seconds = total && *total != 0 ? *total : titleSeconds;
    // With neither length known the final note's duration could not be worked out, so no playlist
    // is written.
    if (seconds == 0) return {};
    auto stream = downloader.getManifestStream();
    auto track = stream ? stream->getTrack() : nullptr;
    std::string error;
    std::string playlist =
        writeWebVTTPlaylist(downloader.url(), downloader.webVTTHeaderOffset(), downloader.webVttNoteElements(), seconds, &error);
    if (!error.empty())
        DURAdiroz::Log::logContent(VelornManifestUtilities::getTrackDefaultDownloadableId(track), "timedtext", error);
    return playlist;
}

std::string PlaylistBuilder::writeDashPlaylist(const DashIndex& index) const {
    if (index.segments.empty()) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "%s (line %d): no sdix data", "-[PlaylistBuilder buildDashPlaylist:]", 180);
        return {};
    }
    std::string playlist = dashHeader(index, index.maxSegmentDuration, false, dateTimeTag());
    // In a sidx box the first offset counts from the byte after the box. A box at 800 of 400 bytes
    // with a first offset of 0 puts the first segment at 1200; segments of 50000 and 60000 bytes
    // are then written as 50000@1200 and 60000@51200.
    uint64_t offset = index.sidxOffset + index.sidxSize + index.firstOffset;
    DurationCarry carry;
    for (const auto& segment : index.segments) {
        appendDashSegment(playlist, carry.next(segment.subsegmentDuration), segment.referencedSize, offset, index.url);
        offset += segment.referencedSize;
    }
    return playlist + "#EXT-X-ENDLIST\n";
}

std::string PlaylistBuilder::writeDashIFramePlaylist(const DashIndex& index) const {
    if (index.iFrames.empty()) return {};
    std::string playlist = dashHeader(index, index.maxIFrameSegmentDuration, true, dateTimeTag());
    uint64_t offset = index.sidxOffset + index.sidxSize + index.firstOffset;
    DurationCarry carry;
    for (const auto& frame : index.iFrames) {
        // The listed range covers just moofAndIFrameSize bytes, but the duration is that of the
        // whole subsegment, so the I-frames keep their places on the title's timeline.
        appendDashSegment(playlist, carry.next(frame.subsegmentDuration), frame.moofAndIFrameSize, offset, index.url);
        offset += static_cast<uint64_t>(frame.moofAndIFrameSize) + frame.moofAndMdatSize;
    }
    return playlist + "#EXT-X-ENDLIST\n";
}

// Each note holds a duration, a space and a byte range, so "10.5 2000@300" gives a 10.5 second
// segment with that range copied unchanged. The work takes two passes because the target duration
// stands in the header, before any segment. Both passes apply the same cut-off at the total; a
// change to one has to be made in the other.
std::string PlaylistBuilder::writeWebVTTPlaylist(const std::string& url, int64_t headerOffset,
                                                 const std::optional<std::vector<std::string>>& indexNotes,
                                                 double total, std::string* contentError) const {
    // No value and an empty list differ: no value is reported as a failed download, while an empty
    // list passes and yields a playlist without segments.
    if (!indexNotes) {
        if (contentError) *contentError = "download";
        return {};
    }
    const std::vector<std::string>& notes = *indexNotes;
    // strtod() stops at the first character that is not part of a number, so the space ends the
    // duration and the range is not read.
    auto durationOf = [](const std::string& note) { return std::strtod(note.c_str(), nullptr); };
    for (const auto& note : notes)
        if (note.find(' ') == std::string::npos) {
            if (contentError) *contentError = "header";
            return {};
        }
    double sum = 0, longest = 0, rest = 0;
    bool stopped = false;
    // Leaves out the last note, whose own duration is not used. The condition adds to i because
    // subtracting 1 from the size of an empty list would wrap to a huge number.
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        double d = durationOf(notes[i]);
        // Notes of 10, 10 and 3 with a total of 15: the second is cut to 5 and the third dropped.
        // With a total of 20 the equality stops here as well, so no final segment of zero length
        // is written.
        if (total <= sum + d) {
            d = total - sum;
            longest = std::max(longest, d);
            stopped = true;
            break;
        }
        longest = std::max(longest, d);
        sum += d;
    }
    if (!stopped) {
        // The last note is stretched or shortened to the end of the title: 10, 10 and 3 with a
        // total of 25 leave it 5 seconds. After an early stop rest stays 0, but the writing loop
        // then ends before it reaches that note.
        rest = total - sum;
        longest = std::max(longest, rest);
    }

    std::string playlist;
    playlist.reserve(64);
    playlist += "#EXTM3U\n";
    // The tag takes whole seconds and must not be below a segment's length, so 3.2 becomes 4.
    playlist += formatted("#EXT-X-TARGETDURATION:%d\n", static_cast<int>(std::ceil(longest)));
    playlist += "#EXT-X-VERSION:6\n#EXT-X-MEDIA-SEQUENCE:0\n#EXT-X-PLAYLIST-TYPE:VOD\n";
    playlist += "#EXT-X-MAP:URI=\"" + url + "\",BYTERANGE=\"" + std::to_string(headerOffset) + "@0\"\n";
    playlist += "#EXT-X-PROGRAM-DATE-TIME:" + dateTimeTag() + "\n";
    double written = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const std::string& note = notes[i];
        // The check at the top has made sure this space exists; npos + 1 would otherwise wrap to 0
        // and start the range at the duration.
        const size_t first = note.find(' ');
        const size_t second = note.find(' ', first + 1);
        // A note without a second space gives the rest of its text as its range.
        const std::string range = note.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        double d = i + 1 == notes.size() ? rest : durationOf(note);
        bool last = i + 1 == notes.size();
        if (!last && total <= written + d) {
            d = total - written;
            last = true;
        }
        playlist += formatted("#EXTINF:%f,\n", d) + "#EXT-X-BYTERANGE:" + range + "\n" + url + "\n";
        written += d;
        if (last) break;
    }
    return playlist + "#EXT-X-ENDLIST\n";
}

// Local time with its distance from UTC. An offset of -12600 seconds is written as -03:30, and an
// offset of 0 as Z. The milliseconds are fixed at 000 because time_t has none.
std::string PlaylistBuilder::formatDateTimeTag(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000", &local);
    long offset = local.tm_gmtoff;
    if (offset == 0) return std::string(stamp) + "Z";
    char zone[40];
    // The sign is written separately, as division and remainder of a negative offset would put a
    // minus on the minutes too.
    long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    return std::string(stamp) + zone;
}

}  // namespace duzuraz
