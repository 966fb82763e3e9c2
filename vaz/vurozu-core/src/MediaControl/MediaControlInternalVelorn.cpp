#include "vaz/vurozu-core/src/MediaControl/MediaControlInternalVelorn.h"

#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"
#include "vaz/vurozu-device/velorn/DuzurazPlaylistHost.h"
#include "vaz/vurozu-device/velorn/IPlaybackDevice.h"
#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace duzuraz::mediacontrol {

using DURAdiroz::TRACE_MEDIACONTROL;
using util::ManifestUtilities;

namespace {

constexpr const char* kForcedNarrative = "-x-fn";

ase::AseTimeStamp msStamp(uint64_t ms) { return ase::AseTimeStamp(ms, 1000); }
Ticks msTicks(uint64_t ms) { return Ticks(true, ms, Ticks::kUnitMilliseconds); }

// The decimal number at the start of `text`; 0 when there is none.
int64_t leadingNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// A dictionary from JSON text; none for text that is not JSON or not a dictionary.
std::optional<pf::Value> jsonDictionary(std::string_view text) {
    std::optional<pf::Value> parsed = pf::JSONObjectWithData(text);
    if (!parsed || !parsed->isDictionary()) return std::nullopt;
    return parsed;
}

// The subtitle information of the title in playback: null when nothing is in playback or the
// facade's playlist side is missing.
pf::Value subtitleInformation() {
    std::shared_ptr<HLSManager> manager = ContentHeaderDownloaderManager::sharedInstance()->getHlsManagerForCurrentMovie();
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!manager || !host) return {};
    return host->subtitleInformation(*manager);
}

// A subtitle language without its forced-narrative mark, and whether it had one.
std::string baseLanguage(const std::string& language, bool& forced) {
    const size_t mark = language.find(kForcedNarrative);
    forced = mark != std::string::npos;
    return forced ? language.substr(0, mark) : language;
}

bool isAudioLanguage(const pf::Value& entry, const std::string& language) {
    return entry["audio"]["bcp47"].stringValue() == language;
}

}  // namespace

void MediaControlInternalVelorn::abortOpen() {
    openAborted_ = true;
    if (std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance())
        host->abortContentHeaderDownloading();
}

void MediaControlInternalVelorn::setPlaybackSpeed(unsigned speed) {
    playbackSpeed_ = speed;
    if (playbackDevice_) (void)playbackDevice_->setSpeed(static_cast<int32_t>(speed));
}

DZErrors MediaControlInternalVelorn::play(const Ticks& start, std::shared_ptr<zado::IZadoHandler> zadoHandler) {
    bufferingCompleted_ = false;
    return MediaControlInternal::play(start, std::move(zadoHandler));
}

void MediaControlInternalVelorn::prepareStreams() {
    std::vector<std::pair<std::string, std::string>> params;
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        params = data->playbackSessionParams();
    bookmarkUrl_.clear();
    playbackBookmark_.clear();
    watchedDate_.clear();
    initialBitrateCap_ = -1;
    for (const auto& [key, value] : params) {
        if (key == "network") {
            std::optional<std::string> decoded = pf::percentDecode(value);
            std::optional<pf::Value> network = decoded ? jsonDictionary(*decoded) : std::nullopt;
            std::shared_ptr<DuzurazPlaybackHost> manager = DuzurazPlaybackHost::sharedInstance();
            if (network && manager) manager->networkSelection(*network);
        } else if (key == "initialBitrateCap") {
            initialBitrateCap_ = static_cast<int32_t>(leadingNumber(value));
        } else if (key == "bookmarkUrl") {
            bookmarkUrl_ = value;
        } else if (key == "playbackBookmark") {
            playbackBookmark_ = value;
            if (!playbackBookmark_.empty()) {
                const int64_t seconds = std::max<int64_t>(leadingNumber(value), 0);
                currentPts_ = reportPts_ = static_cast<int32_t>(static_cast<uint32_t>(seconds) * 1000u);
            }
        } else if (key == "watchedDate") {
            watchedDate_ = value;
        }
    }
    if (load() != 1) return;
    (void)postListenerEvent(std::make_shared<AudioTrackChangedEvent>(static_cast<uint32_t>(currentAudioIndex_.load())));
    loadingComplete();
}

int MediaControlInternalVelorn::load() {
    bool zadoError = false;
    int zadoErrorCode = 0;
    int audioIndex = -1;
    if (manifest_) {
        DURAdiroz::Log::error(TRACE_MEDIACONTROL, "load entered with the manifest of an earlier open");
        return failOpen(DZErr_Bad, zadoError, zadoErrorCode);
    }
    currentSubtitleTrack_ = currentAudioStreamIndex_ = currentVideoStreamIndex_ = -1;
    currentTimedTextStreamIndex_ = currentMuxedStreamIndex_ = -1;
    playlistParams_ = std::make_shared<MovieDetails>();

    std::shared_ptr<DuzurazPlaybackHost> manager = DuzurazPlaybackHost::sharedInstance();
    if (manager && !abort_ && !openAborted_) manager->mediaWillAuthorize();
    if (playdataPersistor_) playdataPersistor_->retrySend();

    const DZErrors result = authorizeMovie(movieId_, trackerId_, false, false, zadoError, zadoErrorCode, audioIndex);
    if (result != DZErr_OK) {
        DURAdiroz::Log::info(TRACE_MEDIACONTROL, "authorizeMovie returned error: %s", DZErrName::lookup(result));
        return failOpen(result, zadoError, zadoErrorCode);
    }
    subtitleManager_->setPlaydataPersistor(playdataPersistor_);

    if (manager) manager->mediaWillBuildPlaylists();
    (void)processMetadata();
    std::shared_ptr<const ase::Manifest> manifest;
    {
        DURAdiroz::ScopedLock guard(stateMutex_);
        manifest = manifest_;
    }
    if (!manifest) return failOpen(DZErr_MC_NoManifest, zadoError, zadoErrorCode);

    std::shared_ptr<DuzurazPlaylistHost> builder = DuzurazPlaylistHost::sharedInstance();
    if (!builder) DURAdiroz::Log::error(TRACE_MEDIACONTROL, "load: no playlist builder");
    if (!builder || !builder->buildMasterPlaylist(*playlistParams_, manifest))
        return failOpen(DZErr_MC_NoCDN, zadoError, zadoErrorCode);
    if (manager) manager->mediaDidBuildPlaylists();
    startupTimingPending_ = true;

    int64_t bookmark = 0;
    if (!playbackBookmark_.empty())
        bookmark = leadingNumber(playbackBookmark_);
    else if (!bookmarkUrl_.empty() && manager)
        bookmark = manager->fetchBookmark(bookmarkUrl_);
    bookmark = std::max<int64_t>(bookmark, 0);
    currentPts_ = static_cast<int32_t>(static_cast<uint32_t>(bookmark) * 1000u);
    playlistParams_->setObjectForKey(pf::Value(bookmark), MovieDetails::kBookmark);
    if (!watchedDate_.empty()) playlistParams_->setObjectForKey(pf::Value(watchedDate_), MovieDetails::kWatchedDate);
    if (playdataPersistor_) playdataPersistor_->updateStartTime(msTicks(static_cast<uint32_t>(currentPts_.load())));

    currentAudioIndex_ = audioIndex;
    currentVideoStreamIndex_ = static_cast<int32_t>(
        builder->findStreamIndex(manifest, builder->findVideoTrackIndex(manifest),
                                 static_cast<uint32_t>(builder->defaultVideoKbps())));
    return 1;
}

int MediaControlInternalVelorn::processMetadata() {
    std::shared_ptr<HLSManager> manager = ContentHeaderDownloaderManager::sharedInstance()->getHlsManagerForCurrentMovie();
    std::shared_ptr<DuzurazPlaylistHost> host = DuzurazPlaylistHost::sharedInstance();
    if (!manager || !host) return 1;
    pf::Value audio = host->audioList(*manager);
    pf::Value combinations = host->defaultTrackCombinations(*manager);
    if (audio.count() != 0) playlistParams_->setObjectForKey(std::move(audio), MovieDetails::kAudio);
    if (combinations.count() != 0)
        playlistParams_->setObjectForKey(std::move(combinations), MovieDetails::kDefaultTrackCombinations);
    return 1;
}

int MediaControlInternalVelorn::unload() {
    const int result = MediaControlInternal::unload();
    if (playbackDevice_) playbackDevice_->close();
    bufferingCompleted_ = false;
    repositionResetPending_ = false;
    return result;
}

void MediaControlInternalVelorn::postOpenCompleteEvent() {
    (void)postListenerEvent(std::make_shared<OpenCompleteEvent>(playlistParams_));
}

void MediaControlInternalVelorn::postErrorEvent(DZErrors code) {
    ContentHeaderDownloaderManager::sharedInstance()->clearManifestCacheForMovieId(movieId_);
    MediaControlInternal::postErrorEvent(code);
}

void MediaControlInternalVelorn::updatePTS(uint64_t ms, bool first, bool second) {
    std::shared_ptr<const ase::Manifest> manifest;
    {
        DURAdiroz::ScopedLock guard(stateMutex_);
        if (state_ != PLAYING && state_ != PAUSED) return;
        manifest = manifest_;
    }
    if (!manifest) return;
    const uint32_t duration = static_cast<uint32_t>(playDuration_.load());
    const uint32_t now = ms > duration ? duration : static_cast<uint32_t>(ms);
    if (repositionResetPending_.exchange(false)) reportPts_ = static_cast<int32_t>(now);
    MediaControlInternal::updatePTS(now, first, second);

    const int32_t videoStream = currentVideoStreamIndex_;
    const int32_t reported = reportPts_;
    const auto& tracks = manifest->getTracks();
    if (videoStream < 0 || videoTrackIndex_ < 0 || static_cast<size_t>(videoTrackIndex_) >= tracks.size()) return;
    const ase::ManifestTrack& video = *tracks[static_cast<size_t>(videoTrackIndex_)];
    if (static_cast<size_t>(videoStream) >= video.getStreams().size()) return;
    if (reported >= 0 && static_cast<uint32_t>(reported) >= now) return;
    const uint32_t played = now - static_cast<uint32_t>(std::max<int32_t>(reported, 0));
    const std::string& videoKey = video.getStreams()[static_cast<size_t>(videoStream)]->getStreamKey();
    if (video.getMediaType() == MUXED) {
        addPlayDuration(videoKey, std::string(), played, now);
        reportPts_ = static_cast<int32_t>(now);
        return;
    }
    int32_t audioOrdinal = 0;
    for (const auto& track : tracks) {
        if (track->getMediaType() != AUDIO) continue;
        if (audioOrdinal++ != currentAudioIndex_) continue;
        const int32_t audioStream = currentAudioStreamIndex_;
        if (audioStream < 0 || static_cast<size_t>(audioStream) >= track->getStreams().size()) return;
        addPlayDuration(videoKey, track->getStreams()[static_cast<size_t>(audioStream)]->getStreamKey(), played, now);
        reportPts_ = static_cast<int32_t>(now);
        return;
    }
}

void MediaControlInternalVelorn::addPlayDuration(const std::string& videoKey, const std::string& audioKey,
                                                 uint32_t duration, uint32_t position) {
    playTimeTotal_ += duration;
    std::string videoId, audioId;
    ContentProfile profile{};
    for (const auto& [key, id] : {std::pair{&videoKey, &videoId}, std::pair{&audioKey, &audioId}}) {
        if (key->empty() || ManifestUtilities::parseStreamKey(*id, profile, *key)) continue;
        DURAdiroz::Log::error(TRACE_MEDIACONTROL, "Bad StreamKey in Manifest: %s", key->c_str());
        return;
    }
    const std::shared_ptr<zado::IPlaydataPersistor> persistor = playdataPersistor_;
    if (!videoKey.empty()) {
        if (persistor) persistor->update(VIDEO, videoId, msTicks(duration), msTicks(position));
        if (playbackReporter_) playbackReporter_->addCdnPlayDuration(duration, false);
    }
    if (!audioKey.empty()) {
        if (persistor) persistor->update(AUDIO, audioId, msTicks(duration), msTicks(position));
        if (playbackReporter_) playbackReporter_->addCdnPlayDuration(duration, true);
    }
}

void MediaControlInternalVelorn::streamSelected(int trackIndex, int streamIndex) {
    std::shared_ptr<DuzurazPlaybackHost> manager = DuzurazPlaybackHost::sharedInstance();
    const double bitrate = manager ? manager->observedBitrate() : 0.0;
    const int32_t position = std::max<int32_t>(currentPts_, 0);
    MediaControlInternal::streamSelected(trackIndex, streamIndex, msStamp(static_cast<uint32_t>(position)),
                                         static_cast<unsigned>(bitrate / 1000), 0);
}

void MediaControlInternalVelorn::bufferingComplete(unsigned value, double rate) {
    if (state_ == OPENING || state_ == CLOSED) return;
    bufferingCompleted_ = true;
    std::shared_ptr<ContentHeaderDownloaderManager> downloads = ContentHeaderDownloaderManager::sharedInstance();
    unsigned kbps = 0;
    if (std::shared_ptr<MovieHeaderDownloader> record = downloads->movieHeaderDownloaderInPlayback())
        if (std::shared_ptr<ContentHeaderDownloader> selection = record->cdnSelectionHeaderDownloader())
            kbps = static_cast<unsigned>(std::max(selection->fastestCdnKbps(), 0));
    if (startupTimingPending_.exchange(false) && playbackReporter_) {
        // The download manager keeps these instants on the monotonic clock; now is read on the same one.
        const auto start = static_cast<int64_t>(downloads->timingStartDownloading());
        const auto finish = static_cast<int64_t>(downloads->timingFinishDownloading());
        const auto master = static_cast<int64_t>(downloads->timingReturnMasterPlaylist());
        const auto now = static_cast<int64_t>(DURAdiroz::Clock::monoMs());
        playbackReporter_->dravikInstrumentation(finish - start, master - finish, now - master);
    }
    MediaControlInternal::bufferingComplete(0, kbps, static_cast<unsigned>(rate));
    endBuffering(value);
}

void MediaControlInternalVelorn::buffering(uint32_t ms, bool flag) {
    const uint32_t duration = static_cast<uint32_t>(playDuration_.load());
    currentPts_ = static_cast<int32_t>(std::min(ms, duration));
    if (!flag) {
        if (state_ == OPENING || state_ == CLOSED) return;
        if (bufferingCompleted_) {
            unsigned speed = kNormalSpeed;
            rebuffer(ms, speed);
        }
    }
    bufferingStarted(msStamp(static_cast<uint32_t>(std::max<int32_t>(currentPts_, 0))), flag);
}

void MediaControlInternalVelorn::startplayFailure(DZErrors code, const std::string& message) {
    if (playbackReporter_)
        playbackReporter_->playbackFailure(ManifestUtilities::convertDZErr(code),
                                           ManifestUtilities::encodePlaybackFailureMsg(static_cast<int>(code), message));
}

void MediaControlInternalVelorn::subtitlesLoadedFailure(DZErrors code) {
    (void)postListenerEvent(std::make_shared<SubtitleDidFailLoadEvent>(code, currentSubtitleTrack_));
}

void MediaControlInternalVelorn::networkSelection(const std::string& json) {
    std::optional<pf::Value> network = jsonDictionary(json);
    if (!network) return;
    const pf::Value& type = (*network)["nettype"];
    if (!type.isNull())
        if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
            data->setNetType(type.stringValue());
    if (type.stringValue().empty() || !playbackReporter_) return;
    playbackReporter_->networkSelection(type.stringValue(), (*network)["netspec"].stringValue(),
                                        (*network)["mcc"].stringValue(), (*network)["mnc"].stringValue(),
                                        (*network)["carrier"].stringValue());
}

void MediaControlInternalVelorn::aggregateTrace(const ase::BwEntry& entry) {
    if (playbackReporter_) playbackReporter_->aggregateTrace(entry);
}

int32_t MediaControlInternalVelorn::getSubtitleIndex(const std::string& audioLanguage, const std::string&,
                                                     const std::string& subtitleLanguage, bool forced,
                                                     bool closedCaptions) const {
    const pf::Value information = subtitleInformation();
    for (const pf::Value& entry : information.arrayValue()) {
        if (!isAudioLanguage(entry, audioLanguage)) continue;
        for (const pf::Value& subtitle : entry["subtitles"].arrayValue()) {
            bool isForced = false;
            const std::string base = baseLanguage(subtitle["bcp47"].stringValue(), isForced);
            if (subtitle["cc"].boolValue(false) != closedCaptions || isForced != forced || base != subtitleLanguage)
                continue;
            return static_cast<int32_t>(subtitle["trackIndex"].intValue(-1));
        }
    }
    return -1;
}

std::vector<std::string> MediaControlInternalVelorn::getSubtitlesForLanguage(const std::string& audioLanguage,
                                                                             bool& hasForced) const {
    hasForced = false;
    std::vector<std::string> languages;
    const pf::Value information = subtitleInformation();
    for (const pf::Value& entry : information.arrayValue()) {
        if (!isAudioLanguage(entry, audioLanguage)) continue;
        for (const pf::Value& subtitle : entry["subtitles"].arrayValue()) {
            const pf::Value& language = subtitle["bcp47"];
            bool isForced = false;
            const std::string base = baseLanguage(language.stringValue(), isForced);
            if (isForced || language.isNull()) hasForced = true;
            if (std::find(languages.begin(), languages.end(), base) == languages.end()) languages.push_back(base);
        }
    }
    return languages;
}

}  // namespace duzuraz::mediacontrol
