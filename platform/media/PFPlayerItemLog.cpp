#include "platform/media/PFPlayerItemLog.h"

#include "platform/foundation/URL.h"

#include <cstdio>
#include <ctime>

namespace {

// "2026/12/27 05:00:00.123": the date and time fields of the extended format, in UTC.
std::pair<std::string, std::string> dateAndTime(const pf::Date& date) {
    double seconds = date.timeIntervalSince1970();
    time_t whole = time_t(seconds);
    int millis = int((seconds - double(whole)) * 1000);
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char d[48], t[48];
    std::snprintf(d, sizeof d, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::snprintf(t, sizeof t, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, millis < 0 ? 0 : millis);
    return {d, t};
}

std::string field(const std::string& value) { return value.empty() ? "-" : value; }

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string header(const std::string& fields) {
    auto [d, t] = dateAndTime(pf::Date::now());
    return "#Version: 1.0\n#Software: Vimmera media player\n#Date: " + d + " " + t + "\n#Fields: " + fields + "\n";
}

pf::Bytes bytesOf(const std::string& text) { return pf::Bytes(text.begin(), text.end()); }

}  // namespace

std::string PFLoggableURLString(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) return "-";
    std::string out = url.scheme() + "://" + url.host();
    if (url.port() > 0) out += ":" + std::to_string(url.port());
    return out + url.percentEncodedPath();
}

PFPlayerItemAccessLog::PFPlayerItemAccessLog(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events)
    : _events(std::move(events)) {}

pf::Bytes PFPlayerItemAccessLog::extendedLogData() const {
    std::string text = header(
        "date time s-ip s-ip-changes sc-count uri cs-guid c-start-time c-startup-time c-duration-downloaded "
        "c-duration-watched c-stalls s-bytes c-transfer-duration c-observed-bitrate c-observed-max-bitrate "
        "c-observed-bitrate-sd sc-indicated-bitrate c-frames-dropped");
    for (const auto& e : _events) {
        auto [d, t] = dateAndTime(e->playbackStartDate);
        text += d + " " + t + " " + field(e->serverAddress) + " " + std::to_string(e->numberOfServerAddressChanges) + " " +
                std::to_string(e->numberOfSegmentsDownloaded) + " " + PFLoggableURLString(e->URI) + " " +
                field(e->playbackSessionID) + " " + number(e->playbackStartOffset) + " " + number(e->startupTime) + " " +
                number(e->segmentsDownloadedDuration) + " " + number(e->durationWatched) + " " +
                std::to_string(e->numberOfStalls) + " " + std::to_string(e->numberOfBytesTransferred) + " " +
                number(e->transferDuration) + " " + number(e->observedBitrate) + " " + number(e->observedMaxBitrate) +
                " " + number(e->observedBitrateStandardDeviation) + " " + number(e->indicatedBitrate) + " " +
                std::to_string(e->numberOfDroppedVideoFrames) + "\n";
    }
    return bytesOf(text);
}

PFPlayerItemErrorLog::PFPlayerItemErrorLog(std::vector<pf::Ref<PFPlayerItemErrorLogEvent>> events)
    : _events(std::move(events)) {}

pf::Bytes PFPlayerItemErrorLog::extendedLogData() const {
    std::string text = header("date time s-ip uri cs-guid s-error-code s-error-domain s-comment");
    for (const auto& e : _events) {
        auto [d, t] = dateAndTime(e->date);
        std::string comment = e->errorComment;
        for (char& c : comment)
            if (c == '"' || c == '\n' || c == '\r') c = ' ';
        text += d + " " + t + " " + field(e->serverAddress) + " " + PFLoggableURLString(e->URI) + " " +
                field(e->playbackSessionID) + " " + std::to_string(e->errorStatusCode) + " " + field(e->errorDomain) +
                " \"" + comment + "\"\n";
    }
    return bytesOf(text);
}
