/*
 * Reads a text script of timed button presses and typed text, and plays it on a UI harness.
 * parseEventScript checks the whole text first and resolves each button through
 * remoteActionForName, so playEventScript gets only events in time order with either a nonzero
 * action or some text. Parsing stops at the first bad line and gives up the events gathered so
 * far.
 */
#include "tests/support/ui/EventScript.h"

#include "tests/support/ui/UIHarness.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vtest {

namespace {

// Longer than any script a developer writes by hand; keeps a typo like "1e9" from running away.
constexpr double kLongestScript = 3600;

struct ShortName {
    const char* name;
    int32_t action;
};
// These names are tried before the full action names, in table order and without regard to case.
constexpr ShortName kShortNames[] = {
    {"Menu", kGXRemoteMenuButton},
    {"TopMenu", kGXRemoteTopMenuButton},
    {"Up", kGXRemoteUpButton},
    {"Down", kGXRemoteDownButton},
    {"Left", kGXRemoteLeftButton},
    {"Right", kGXRemoteRightButton},
    {"Select", kGXRemotePlayPauseSelectButton},
    {"PlayPause", kGXRemotePlayPauseButton},
    {"ContextMenu", kGXRemoteContextMenu},
    {"Play", kGXRemotePlay},
    {"Pause", kGXRemotePause},
    {"Stop", kGXRemoteStop},
    {"Rewind", kGXRemoteRewind},
    {"FastForward", kGXRemoteFastForward},
    {"SkipAhead", kGXRemoteSkipAhead},
    {"SkipBack", kGXRemoteSkipBack},
    {"ChapterAhead", kGXRemoteChapterAhead},
    {"ChapterBack", kGXRemoteChapterBack},
    {"NowPlaying", kGXRemoteNowPlaying},
    {"VolumeUp", kGXRemoteVolumeUp},
    {"VolumeDown", kGXRemoteVolumeDown},
};

// The highest action code that has a name.
constexpr int32_t kLastActionCode = 58;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string trimmed(const std::string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

// Returns a value only so that callers can write `return fail(…), std::nullopt;`, where the comma
// drops the false and hands back the empty optional. A null `message` is allowed.
bool fail(std::string* message, int line, const std::string& why) {
    if (message) *message = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

int32_t remoteActionForName(const std::string& name) {
    for (const auto& entry : kShortNames)
        if (equalsIgnoringCase(name, entry.name)) return entry.action;
    // Codes are tried upwards from 1, because 0 is the answer for "not found". Codes without a
    // name come back as "<unknown>" and are skipped, so that a script cannot match one by writing
    // that word.
    for (int32_t action = 1; action <= kLastActionCode; ++action) {
        std::string full = GXEvent::actionName(action);
        if (full != "<unknown>" && equalsIgnoringCase(name, full)) return action;
    }
    return 0;
}

std::optional<std::vector<ScriptedEvent>> parseEventScript(const std::string& text,
                                                           std::string* message) {
    std::vector<ScriptedEvent> events;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    double previous = 0;
    while (std::getline(lines, raw)) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // the file.
        ++number;
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;

        size_t space = line.find_first_of(" \t");
        if (space == std::string::npos)
            return fail(message, number, "expected a time and a button or text:…"), std::nullopt;
        std::string timeField = line.substr(0, space);
        std::string what = trimmed(line.substr(space));

        errno = 0;
        char* end = nullptr;
        double time = std::strtod(timeField.c_str(), &end);
        // The field must be a number from end to end: "1.5s" leaves `*end` at 's' and fails.
        // strtod also accepts "inf" and "nan", which isfinite turns away. errno is cleared
        // beforehand because strtod sets it on a range error but never resets it.
        if (end == timeField.c_str() || *end || errno == ERANGE || !std::isfinite(time) || time < 0)
            return fail(message, number, "\"" + timeField + "\" is not a time in seconds"), std::nullopt;
        if (time > kLongestScript)
            return fail(message, number, "times past " + std::to_string(int(kLongestScript)) +
                                             " s are not played"),
                   std::nullopt;
        // Equal times pass, so two events may share a moment and play in file order.
        if (time < previous)
            return fail(message, number, "the time goes back from the line before"), std::nullopt;
        previous = time;

        ScriptedEvent event;
        event.time = time;
        event.line = number;
        // The prefix is matched in lower case only, unlike button names: "Text:hi" is looked up as
        // a button and fails.
        if (what.rfind("text:", 0) == 0) {
            // The text is taken as written, blanks included; only the line's own end is cut.
            size_t at = raw.find("text:");
            // Cut from `raw` because `line` has lost its trailing blanks: "2 text: hi " types " hi
            // ". The first "text:" is the right one, since the time before it has already proved
            // to be a number. 5 is the length of "text:".
            event.text = raw.substr(at + 5);
            while (!event.text.empty() && (event.text.back() == '\r' || event.text.back() == '\n'))
                event.text.pop_back();
            if (event.text.empty()) return fail(message, number, "text: has no text"), std::nullopt;
        } else {
            event.action = remoteActionForName(what);
            if (!event.action)
                return fail(message, number, "unknown button \"" + what + "\""), std::nullopt;
        }
        events.push_back(std::move(event));
    }
    return events;
}

void playEventScript(UIHarness& harness, const std::vector<ScriptedEvent>& events) {
    double start = harness.now();
    for (const auto& event : events) {
        // Waits are measured from the start, not from the event before, so clock time spent in a
        // press does not add up. With events at 1 and 2 s and a press that took 0.3 s, the second
        // wait is 0.7 s. An event already overdue plays at once.
        double wait = start + event.time - harness.now();
        if (wait > 0) harness.advance(wait);
        if (event.action)
            harness.press(event.action);
        else
            harness.typeText(event.text);
    }
}

}  // namespace vtest
