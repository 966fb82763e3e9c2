#include "Duzuraz/PlaylistBuilder.h"

#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace duzuraz {

PlaylistBuilder& PlaylistBuilder::sharedInstance() {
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
        std::lock_guard guard(_lock);
        source = _settingsSource;
    }
    return source ? source() : Settings{};
}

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

void PlaylistBuilder::setTotalPlaylistTime(double seconds) {
    std::lock_guard guard(_lock);
    if (!_totalPlaylistTime || static_cast<int64_t>(*_totalPlaylistTime) == 0 || *_totalPlaylistTime > seconds)
        _totalPlaylistTime = seconds;
}

int32_t PlaylistBuilder::modifiedPeakBandwidth(int32_t kbps) const {
    // Single precision throughout, as the announced figures must match what the playback side
    // computes when it maps a reported peak back to a stream.
    Settings current = settings();
    float a = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(kbps) * 1000u));
    float scaled = a * current.norminalToPeakBandwidthMultiplier;
    auto b = scaled <= 0 ? 0u : scaled >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(scaled);
    float c = static_cast<float>(b) * current.peakBandwidthMultiplier;
    if (c >= 2147483647.0f) return INT32_MAX;
    if (c <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(std::lround(c));
}

std::optional<std::string> PlaylistBuilder::codecsForProfile(int32_t profile) {
    switch (profile) {
    case 10: return "avc1.42001e";
    case 11: return "avc1.4d001e";
    case 12: return "avc1.4d001f";
    case 13: return "avc1.4d0028";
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

void PlaylistBuilder::orderVideoVariants(const std::vector<StreamPtr>& streams, std::deque<StreamPtr>& reordered,
                                         uint32_t fastestCdnKbps, uint32_t defaultAudioBps,
                                         const std::function<void(const StreamPtr&)>& recordVideoKey) const {
    const uint32_t limit = fastestCdnKbps * 1000u;
    for (const auto& stream : streams) {
        if (recordVideoKey) recordVideoKey(stream);
        const auto cap = static_cast<uint32_t>(settings().initialBitrateCapKbps);
        const auto kbps = static_cast<uint32_t>(stream->getNominalBitrate());
        const uint32_t needed = static_cast<uint32_t>(modifiedPeakBandwidth(static_cast<int32_t>(kbps))) + defaultAudioBps;
        const bool fits = needed <= limit && kbps <= cap && !reordered.empty() &&
                          kbps > static_cast<uint32_t>(reordered.front()->getNominalBitrate());
        if (fits)
            reordered.push_front(stream);
        else
            reordered.push_back(stream);
    }
}

std::string PlaylistBuilder::formatDateTimeTag(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S.000", &local);
    long offset = local.tm_gmtoff;
    if (offset == 0) return std::string(stamp) + "Z";
    char zone[40];
    long magnitude = offset < 0 ? -offset : offset;
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    return std::string(stamp) + zone;
}

}  // namespace duzuraz
