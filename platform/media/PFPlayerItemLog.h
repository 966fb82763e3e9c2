#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <vector>

namespace pf {
class Error;
}

inline constexpr int PFUTF8StringEncoding = 4;

// One playback session of an item as its loads saw it.
class PFPlayerItemAccessLogEvent final : public pf::Object {
public:
    int numberOfMediaRequests = 0;
    int numberOfSegmentsDownloaded = 0;
    pf::Date playbackStartDate;
    std::string URI;
    std::string serverAddress;
    int numberOfServerAddressChanges = 0;
    std::string playbackSessionID;
    double playbackStartOffset = 0;
    double segmentsDownloadedDuration = 0;
    double durationWatched = 0;
    int numberOfStalls = 0;
    int64_t numberOfBytesTransferred = 0;
    double transferDuration = 0;
    double observedBitrate = 0;
    double observedMaxBitrate = 0;
    double observedMinBitrate = 0;
    double observedBitrateStandardDeviation = 0;
    double indicatedBitrate = 0;
    // Bits per second of the latest segment alone, what the link gives right now.
    double currentObservedBitrate = 0;
    int numberOfDroppedVideoFrames = 0;
    double startupTime = 0;
    std::string playbackType;  // "VOD", "LIVE" or "FILE"

private:
    ~PFPlayerItemAccessLogEvent() override = default;
};

// One failed load.
class PFPlayerItemErrorLogEvent final : public pf::Object {
public:
    pf::Date date;
    std::string URI;
    std::string serverAddress;
    std::string playbackSessionID;
    int64_t errorStatusCode = 0;
    std::string errorDomain;
    std::string errorComment;

private:
    ~PFPlayerItemErrorLogEvent() override = default;
};

// The logs of an item, taken when asked: the events, the same as text in the W3C extended log
// file format, and as an array with one dictionary per event under the format's field names
// ("date" a date, then strings, integers and reals). URLs in either carry no query, fragment or
// user information.
class PFPlayerItemAccessLog final : public pf::Object {
public:
    explicit PFPlayerItemAccessLog(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events);
    const std::vector<pf::Ref<PFPlayerItemAccessLogEvent>>& events() const { return _events; }
    pf::Bytes extendedLogData() const;
    int extendedLogDataStringEncoding() const { return PFUTF8StringEncoding; }
    pf::Value extendedLogDataArray() const;

private:
    ~PFPlayerItemAccessLog() override = default;
    std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> _events;
};

class PFPlayerItemErrorLog final : public pf::Object {
public:
    explicit PFPlayerItemErrorLog(std::vector<pf::Ref<PFPlayerItemErrorLogEvent>> events);
    const std::vector<pf::Ref<PFPlayerItemErrorLogEvent>>& events() const { return _events; }
    pf::Bytes extendedLogData() const;
    int extendedLogDataStringEncoding() const { return PFUTF8StringEncoding; }
    pf::Value extendedLogDataArray() const;

private:
    ~PFPlayerItemErrorLog() override = default;
    std::vector<pf::Ref<PFPlayerItemErrorLogEvent>> _events;
};

// "scheme://host[:port]/path" of a URL: what a log line may show of it.
std::string PFLoggableURLString(const std::string& url);
// What a log line may show of an error: its domain and code and, of the URL that failed, what
// PFLoggableURLString shows; never the rest of its user info.
std::string PFLoggableErrorString(const pf::Error* error);
