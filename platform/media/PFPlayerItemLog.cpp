/*
 * Turns a player item's access and error events into two forms: W3C-style extended log text and an
 * array of dictionaries. Each event first becomes a Record, an ordered list of named values, and
 * both forms are built from that one list, so they agree on names and order. The two string
 * helpers outside the anonymous namespace reduce URLs and errors to what may be written to a log.
 * Nothing is cached: each request walks the events again.
 */
#include "platform/media/PFPlayerItemLog.h"

#include "platform/base/Error.h"
#include "platform/foundation/URL.h"

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace {

// "2026/12/27 05:00:00.123": the date and time fields of the extended format, in UTC.
std::pair<std::string, std::string> dateAndTime(const pf::Date& date) {
    double seconds = date.timeIntervalSince1970();
    time_t whole = time_t(seconds);
    // Truncates rather than rounds: 12.9996 gives 999, where rounding would give 1000 and a fourth
    // digit.
    int millis = int((seconds - double(whole)) * 1000);
    std::tm tm{};
    gmtime_r(&whole, &tm);
    char d[48], t[48];
    std::snprintf(d, sizeof d, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    std::snprintf(t, sizeof t, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, millis < 0 ? 0 : millis);
    return {d, t};
}

// A blank column would shift every later one when the line is split at spaces, so an empty string
// becomes "-".
std::string field(const std::string& value) { return value.empty() ? "-" : value; }

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The date here is the moment the text is made, not that of an event, so two calls on the same log
// can differ in this line.
std::string header(const std::string& fields) {
    auto [d, t] = dateAndTime(pf::Date::now());
    return "#Version: 1.0\n#Software: Vimmera media player\n#Date: " + d + " " + t + "\n#Fields: " + fields + "\n";
}

pf::Bytes bytesOf(const std::string& text) { return pf::Bytes(text.begin(), text.end()); }

}  // namespace

// Rebuilds the URL from scheme, host, port and path alone, so a query such as "?k=v" is left out.
// Text that does not parse gives "-", and the port appears only when it is above zero.
std::string PFLoggableURLString(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) return "-";
    std::string out = url.scheme() + "://" + url.host();
    if (url.port() > 0) out += ":" + std::to_string(url.port());
    return out + url.percentEncodedPath();
}

// Takes only the domain, the code and, if it is a string, the URL from the error; the rest of its
// user info is not written.
std::string PFLoggableErrorString(const pf::Error* error) {
    if (!error) return "(null)";
    std::string text = "Error Domain=" + error->domain() + " Code=" + std::to_string(error->code());
    pf::Value url = error->userInfo()[pf::PFURLErrorKey];
    if (url.isString()) text += " URL=" + PFLoggableURLString(url.stringValue());
    return text;
}

namespace {

// One event as the fields of the extended format, in their order: "date" (a date, written as the
// two fields "date time") first, then strings ("-" when empty), integers and reals.
using Record = std::vector<std::pair<std::string, pf::Value>>;

// The type of each value decides how textOf prints it, and its place here decides its column.
Record accessRecord(const PFPlayerItemAccessLogEvent& e) {
    return {{"date", e.playbackStartDate},
            {"s-ip", e.serverAddress},
            {"s-ip-changes", e.numberOfServerAddressChanges},
            {"sc-count", e.numberOfSegmentsDownloaded},
            {"uri", PFLoggableURLString(e.URI)},
            {"cs-guid", e.playbackSessionID},
            {"c-start-time", e.playbackStartOffset},
            {"c-startup-time", e.startupTime},
            {"c-duration-downloaded", e.segmentsDownloadedDuration},
            {"c-duration-watched", e.durationWatched},
            {"c-stalls", e.numberOfStalls},
            {"s-bytes", e.numberOfBytesTransferred},
            {"c-transfer-duration", e.transferDuration},
            {"c-observed-bitrate", e.observedBitrate},
            {"c-observed-max-bitrate", e.observedMaxBitrate},
            {"c-observed-bitrate-sd", e.observedBitrateStandardDeviation},
            {"sc-indicated-bitrate", e.indicatedBitrate},
            {"c-frames-dropped", e.numberOfDroppedVideoFrames}};
}

Record errorRecord(const PFPlayerItemErrorLogEvent& e) {
    std::string comment = e.errorComment;
    // textOf puts the comment in quotes on the event's single line, so a quote or line break
    // inside would end it early.
    for (char& c : comment)
        if (c == '"' || c == '\n' || c == '\r') c = ' ';
    return {{"date", e.date},
            {"s-ip", e.serverAddress},
            {"uri", PFLoggableURLString(e.URI)},
            {"cs-guid", e.playbackSessionID},
            {"s-error-code", e.errorStatusCode},
            {"s-error-domain", e.errorDomain},
            {"s-comment", comment}};
}

// The comment is tested before other strings, so an empty one is written as "" and not as "-".
// What is neither date, string nor real is printed as an integer.
std::string textOf(const std::string& name, const pf::Value& value) {
    if (value.isDate()) {
        auto [d, t] = dateAndTime(value.dateValue());
        return d + " " + t;
    }
    if (name == "s-comment") return "\"" + value.stringValue() + "\"";
    if (value.isString()) return field(value.stringValue());
    if (value.isReal()) return number(value.doubleValue());
    return std::to_string(value.intValue());
}

template <typename Event>
pf::Bytes extendedText(const std::vector<pf::Ref<Event>>& events, Record (*record)(const Event&)) {
    // The header names the fields even when there is no event to take them from.
    std::string fields;
    // A default-constructed event supplies the names. "date" counts as two columns, matching the
    // space textOf puts between date and time: the 18 access entries give 19 columns.
    for (const auto& [name, value] : record(*pf::make<Event>())) fields += (fields.empty() ? "" : " ") + (name == "date" ? "date time" : name);
    std::string text = header(fields);
    for (const auto& event : events) {
        std::string line;
        for (const auto& [name, value] : record(*event)) line += (line.empty() ? "" : " ") + textOf(name, value);
        text += line + "\n";
    }
    return bytesOf(text);
}

// Values keep their types here: the date stays one value under "date", and empty strings are not
// replaced by "-". The loop variable is not const so that each value can be moved out of the
// temporary Record.
template <typename Event>
pf::Value arrayOf(const std::vector<pf::Ref<Event>>& events, Record (*record)(const Event&)) {
    pf::Value array = pf::Value::array();
    for (const auto& event : events) {
        pf::Value entry = pf::Value::dictionary();
        for (auto& [name, value] : record(*event)) entry.setObjectForKey(std::move(value), name);
        array.append(std::move(entry));
    }
    return array;
}

}  // namespace

PFPlayerItemAccessLog::PFPlayerItemAccessLog(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events)
    : _events(std::move(events)) {}

// The event type is deduced from both arguments, so pairing these events with errorRecord would
// not compile.
pf::Bytes PFPlayerItemAccessLog::extendedLogData() const { return extendedText(_events, accessRecord); }
pf::Value PFPlayerItemAccessLog::extendedLogDataArray() const { return arrayOf(_events, accessRecord); }

PFPlayerItemErrorLog::PFPlayerItemErrorLog(std::vector<pf::Ref<PFPlayerItemErrorLogEvent>> events)
    : _events(std::move(events)) {}

pf::Bytes PFPlayerItemErrorLog::extendedLogData() const { return extendedText(_events, errorRecord); }
pf::Value PFPlayerItemErrorLog::extendedLogDataArray() const { return arrayOf(_events, errorRecord); }
