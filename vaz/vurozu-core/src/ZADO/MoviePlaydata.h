#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duzuraz::zado {

class HeartbeatRequest;
class PlaybackTime;
class PlaydataRequest;

// Milliseconds as the reports carry them: whole seconds, rounded to the nearest.
inline uint32_t roundedSeconds(uint32_t milliseconds) {
    return static_cast<uint32_t>((static_cast<uint64_t>(milliseconds) + 500) / 1000);
}

// The time played from one downloadable.
struct DownloadablePlaydata {
    DownloadablePlaydata(int32_t streamType, uint32_t milliseconds, std::string downloadableId = std::string())
        : streamType(streamType), downloadableId(std::move(downloadableId)), milliseconds(milliseconds) {}

    int32_t streamType;  // the media control's: 0 audio, 1 video, 2 timed text
    std::string downloadableId;
    uint32_t milliseconds;
};

// The report of one playback, from its start until the service has it.
class MoviePlaydata {
public:
    // The account is the current device account; positions and total in milliseconds, server
    // times in seconds.
    MoviePlaydata(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime);

    std::shared_ptr<PlaydataRequest> makePlaydataRequest() const;
    // Where the playback stands now; an interval heartbeat until the caller says otherwise.
    std::shared_ptr<HeartbeatRequest> makeHeartbeatRequest() const;
    // The stream entries, in the order they were first played.
    void addDownloadableData(PlaybackTime& playbackTime) const;

    // The stored form, reports written one directly after the other.
    std::string toText() const;
    // Reads one report from the front of `text` and moves past it; nothing when the text breaks
    // off or does not hold a report there. Without a stored key the report keeps the current
    // account's.
    static std::optional<MoviePlaydata> fromText(std::string_view& text);

    std::string accountKey;
    std::vector<uint8_t> lTicket;
    uint32_t movieId = 0;
    uint32_t totalPlayed = 0;
    uint32_t startPosition = 0;
    uint32_t startServerTime = 0;
    uint32_t currentPosition = 0;
    uint32_t currentServerTime = 0;
    int32_t playdataType = 0;  // 0 ends a playback, 1 ends at a transition
    std::vector<DownloadablePlaydata> downloadables;
};

}  // namespace duzuraz::zado
