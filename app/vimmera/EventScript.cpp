/*
 * Turns the text of an events file into timed events and plays them against a UIHarness.
 * readEventScriptFile fetches the text, parseEventScript makes one ScriptedEvent from each line
 * that is neither blank nor a comment, and EventPlayer::playNext carries them out in order, one a
 * call. Event times are offsets from _start, which the player fixes at its first event and moves
 * forward by what until lines waited. playNext can be entered again while an outer call is still
 * driving the harness, so _next, _mark, _start and _screenWaits may change during such a call.
 */
#include "app/vimmera/EventScript.h"

#include "app/vimmera/UIHarness.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEventSystem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace vimmera {

namespace {

// Longer than any script a developer writes by hand; keeps a typo like "1e9" from running away.
constexpr double kLongestScript = 3600;

struct ShortName {
    const char* name;
    int32_t action;
};
// Serves both the lookup in remoteActionForName and the list from remoteButtonNames, so an entry
// added here is accepted in scripts and listed at once. The first matching entry wins.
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
    // Unequal sizes end it here, so the loop can index both strings with one counter.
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

// The false it returns is for callers that want a bool; the parser drops it with the comma
// operator and returns nullopt, as in "return fail(...), std::nullopt".
bool fail(std::string* message, int line, const std::string& why) {
    if (message) *message = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

// Short names are tried first, then the full action names. 0 means no match, which is why
// ScriptedEvent can use 0 for "no button".
int32_t remoteActionForName(const std::string& name) {
    for (const auto& entry : kShortNames)
        if (equalsIgnoringCase(name, entry.name)) return entry.action;
    for (int32_t action = 1; action <= kLastActionCode; ++action) {
        std::string full = GXEvent::actionName(action);
        // Codes without a name answer "<unknown>"; skipping them keeps that word in a script from
        // matching the first such code.
        if (full != "<unknown>" && equalsIgnoringCase(name, full)) return action;
    }
    return 0;
}

std::vector<std::string> remoteButtonNames() {
    std::vector<std::string> names;
    for (const auto& entry : kShortNames) names.push_back(entry.name);
    return names;
}

std::optional<std::string> readEventScriptFile(const std::string& path, std::string* message) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (message) *message = path + ": " + why;
        return std::nullopt;
    };
    // Non-blocking, so that opening a pipe with no writer does not wait for one.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    // Closes the descriptor on every return below. The messages built from errno are made before
    // this destructor runs, so close cannot change the reason they give.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks the open descriptor, not the path, so the kind and size checked here belong to the very
    // file that is read, even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) {
        const char* kind = S_ISDIR(info.st_mode)   ? "a folder"
                           : S_ISFIFO(info.st_mode) ? "a pipe"
                           : S_ISCHR(info.st_mode)  ? "a character device"
                           : S_ISBLK(info.st_mode)  ? "a block device"
                           : S_ISSOCK(info.st_mode) ? "a socket"
                                                    : "not a file";
        return fail(std::string("is ") + kind + ", not a regular file");
    }
    const std::string tooLarge =
        "is larger than " + std::to_string(kLargestEventScript / (1024 * 1024)) + " MiB";
    if (info.st_size < 0 || size_t(info.st_size) > kLargestEventScript) return fail(tooLarge);
    // The file may grow while it is read; never more than the bound is kept.
    std::string text;
    // The extra byte lets a file that keeps its size finish without growing the buffer: 10 bytes
    // get a buffer of 11, the first full read fills 10, and the next finds room for 1, reads 0 and
    // ends the loop.
    text.resize(size_t(info.st_size) + 1);
    size_t length = 0;
    while (true) {
        // Makes room before each read. With no room left, read would be asked for 0 bytes and its
        // answer of 0 would look like the end of the file.
        if (length == text.size()) {
            if (text.size() > kLargestEventScript) return fail(tooLarge);
            // Doubling stops at one byte past the bound, so a buffer filled to that size proves
            // the file too large without reading more of it.
            text.resize(std::min(text.size() * 2, kLargestEventScript + 1));
        }
        ssize_t n = read(fd, text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        if (n == 0) break;
        length += size_t(n);
    }
    if (length > kLargestEventScript) return fail(tooLarge);
    text.resize(length);
    return text;
}

namespace {

// What follows the first `kind` ("text:") of the line, as written, blanks included; only the
// line's own end is cut.
std::string restOfLine(const std::string& raw, const char* kind) {
    // Precondition: `kind` occurs in the line. The first occurrence is the right one because only
    // the time stands before it: "2 text:say text:hi" gives "say text:hi".
    std::string rest = raw.substr(raw.find(kind) + std::strlen(kind));
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
    return rest;
}

}  // namespace

// Text without any event gives an empty vector, not nullopt. `message` is written only on failure.
std::optional<std::vector<ScriptedEvent>> parseEventScript(const std::string& text,
                                                           std::string* message) {
    std::vector<ScriptedEvent> events;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    double previous = 0;
    while (std::getline(lines, raw)) {
        // Counts blank and comment lines too, so the number in a message, and in
        // ScriptedEvent::line, is the line's place in the text.
        ++number;
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;

        size_t space = line.find_first_of(" \t");
        if (space == std::string::npos)
            return fail(message, number, "expected a time and a button or text:…"), std::nullopt;
        std::string timeField = line.substr(0, space);
        std::string what = trimmed(line.substr(space));

        // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
        // would otherwise reject a good time.
        errno = 0;
        char* end = nullptr;
        double time = std::strtod(timeField.c_str(), &end);
        // The whole field must be a number: "1.5s" stops at the 's' and is refused. strtod also
        // accepts "inf" and "nan", which isfinite turns away.
        if (end == timeField.c_str() || *end || errno == ERANGE || !std::isfinite(time) || time < 0)
            return fail(message, number, "\"" + timeField + "\" is not a time in seconds"), std::nullopt;
        if (time > kLongestScript)
            return fail(message, number, "times past " + std::to_string(int(kLongestScript)) +
                                             " s are not played"),
                   std::nullopt;
        // Equal times pass, so several events can share one moment and play in file order.
        if (time < previous)
            return fail(message, number, "the time goes back from the line before"), std::nullopt;
        previous = time;

        ScriptedEvent event;
        event.time = time;
        event.line = number;
        // The kinds whose content may hold a '#' are tried first, on the uncut line; the branches
        // after them cut a comment off before they look at their fields.
        if (what.rfind("text:", 0) == 0) {
            // Taken from `raw`, since `line` has lost its trailing blanks and typed text keeps
            // them.
            event.text = restOfLine(raw, "text:");
            if (event.text.empty()) return fail(message, number, "text: has no text"), std::nullopt;
        } else if (what.rfind("hid:", 0) == 0) {
            event.hid = trimmed(restOfLine(raw, "hid:"));
            if (event.hid.empty()) return fail(message, number, "hid: has no line"), std::nullopt;
        } else if (what.rfind("dump ", 0) == 0 || what.rfind("screenshot ", 0) == 0) {
            // A file name runs to the end of its line, '#' and all.
            bool dump = what[0] == 'd';
            std::string path = trimmed(restOfLine(raw, dump ? "dump " : "screenshot "));
            if (path.empty()) return fail(message, number, "a dump or screenshot line names its file"), std::nullopt;
            (dump ? event.dumpPath : event.screenshotPath) = path;
        } else if (trimmed(what.substr(0, what.find('#'))) == "wait") {
            event.wait = true;
        } else if (what.rfind("pause", 0) == 0 && (what.size() == 5 || std::isspace(uint8_t(what[5])))) {
            // The match is case sensitive, so "Pause" goes on to the button names while "pause 2"
            // comes here. The character after the word is a blank or the end, so a '#' can only
            // stand later and substr(5) stays in range.
            std::string field = trimmed(what.substr(0, what.find('#')).substr(5));
            errno = 0;
            char* fieldEnd = nullptr;
            double seconds = std::strtod(field.c_str(), &fieldEnd);
            // Written as !(seconds > 0) so that "nan", for which every comparison is false, is
            // refused too.
            if (field.empty() || *fieldEnd || errno == ERANGE || !(seconds > 0) ||
                seconds > kLongestPause)
                return fail(message, number, "a pause takes real seconds, more than 0 and at most " +
                                                 std::to_string(int(kLongestPause))),
                       std::nullopt;
            event.pause = seconds;
        } else if (what.rfind("until", 0) == 0 && (what.size() == 5 || std::isspace(uint8_t(what[5])))) {
            std::istringstream fields(what.substr(0, what.find('#')).substr(5));
            std::string name, count, extra;
            // A missing field leaves its string empty, and anything in `extra` means too many
            // fields: "until Ready 3" fills name and count, "until Ready 3 4" is refused.
            fields >> name >> count >> extra;
            if (name == "screen") {
                // A screen's class, not a notification: no notification goes by that name.
                if (count.empty() || !extra.empty())
                    return fail(message, number, "until screen takes the class name of a screen"), std::nullopt;
                event.untilScreen = count;
            } else {
                const std::string usage = "until takes a notification's name and a count of its postings from 1 to " +
                                          std::to_string(kMostUntilCount);
                if (name.empty() || !extra.empty()) return fail(message, number, usage), std::nullopt;
                event.until = name;
                event.untilCount = 1;
                if (!count.empty()) {
                    errno = 0;
                    char* countEnd = nullptr;
                    long value = std::strtol(count.c_str(), &countEnd, 10);
                    if (*countEnd || errno == ERANGE || value < 1 || value > kMostUntilCount)
                        return fail(message, number, usage), std::nullopt;
                    event.untilCount = int(value);
                }
            }
        } else {
            what = trimmed(what.substr(0, what.find('#')));
            event.action = remoteActionForName(what);
            if (!event.action)
                return fail(message, number, "unknown button \"" + what + "\""), std::nullopt;
        }
        events.push_back(std::move(event));
    }
    return events;
}

// Keeps a reference to `events`, so the vector must outlive the player; a supply may append to it
// between steps. The mark starts at the present count, so notifications recorded earlier do not
// satisfy an until line.
EventPlayer::EventPlayer(UIHarness& harness, const std::vector<ScriptedEvent>& events,
                         std::function<bool()> shouldStop)
    : _harness(harness), _events(events), _shouldStop(std::move(shouldStop)), _mark(harness.notificationsRecorded()) {}

double EventPlayer::followWallClock(double limit, const std::function<bool()>& done) {
    // Answers of services come from other threads in real time: let it pass, in slices short
    // enough that the screens answer promptly, with the clock following.
    auto started = std::chrono::steady_clock::now();
    double passed = 0;
    while (passed < limit && !(done && done()) && !(_shouldStop && _shouldStop())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Measured from the start instead of adding up 20 ms slices, so late wakeups and the time
        // spent inside advance are counted as well.
        double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Advances by what is new since the last slice, cut at the limit: with limit 1, passed
        // 0.98 and now 1.01, the clock moves 0.02 and passed becomes 1.
        _harness.advance(std::min(now, limit) - passed);
        passed = std::min(now, limit);
    }
    return passed;
}

// Before the first event it is 0. As _start moves on by each until line's wait, that wait drops
// out of the result.
double EventPlayer::scriptTime() const { return _start ? _harness.now() - *_start : 0; }

std::string EventPlayer::topScreen() const {
    std::vector<ControllerInfo> stack = _harness.controllerStack();
    return stack.empty() ? std::string("none") : stack.front().className;
}

// Each call takes one event, moves the clock to its time, then acts on the one field that is set.
// A failing line sets _failure and returns false, yet counts in played(), since _next has already
// passed it.
bool EventPlayer::playNext() {
    if (_shouldStop && _shouldStop()) return false;
    // A line played inside an until screen line's wait may take that screen away: whether it
    // came is noted before.
    if (!_screenWaits.empty()) {
        const std::string top = topScreen();
        for (ScreenWait* screenWait : _screenWaits)
            if (top == screenWait->screen) screenWait->seen = true;
    }
    // The supply is asked only once the events have run out, and the size is checked again after
    // it, so an answer of true without a new event also ends the play.
    if (_next >= _events.size() && !(_supply && _supply() && _next < _events.size())) return false;
    // Set only when there is an event to play. With the clock at 100 then, a first event at 2
    // plays at 102.
    if (!_start) _start = _harness.now();
    // Taken before it is played: a step nested in its handling plays the one after (and a
    // supply may then grow the events, so it is a copy).
    const ScriptedEvent event = _events[_next++];
    // An until line counts from the press before it: the lines after it that a modal screen's
    // loop plays while the clock moves to its time (an answer that came early put the dialog up)
    // or while it waits move the player's mark on, not this one.
    const size_t untilMark = _mark;
    // So too for an until screen line's screen: noted by the lines played from here on.
    ScreenWait screenWait{event.untilScreen};
    // Takes this call's entry off _screenWaits on every return. Nested calls finish first and
    // remove their own, so the last entry is this one; being declared after screenWait, it is
    // destroyed before the object the entry points to.
    struct Listing {
        std::vector<ScreenWait*>* waits;
        ~Listing() {
            if (waits) waits->pop_back();
        }
    } listing{event.untilScreen.empty() ? nullptr : &_screenWaits};
    if (listing.waits) _screenWaits.push_back(&screenWait);
    // Zero or negative when earlier handling has already carried the clock past this time; the
    // event then plays at once.
    double wait = *_start + event.time - _harness.now();
    if (wait > 0) _harness.advance(wait);
    if (event.wait) {
        // The clock has already moved to the event's time.
    } else if (!event.dumpPath.empty() || !event.screenshotPath.empty()) {
        // Stands as the reason when no writer is set, or when the writer refuses without giving
        // one.
        std::string why = "nothing writes it here";
        if (!_writeOutput || !_writeOutput(event, &why)) {
            _failure = "line " + std::to_string(event.line) + ": " + why;
            return false;
        }
    } else if (event.pause > 0) {
        (void)followWallClock(event.pause, {});
    } else if (!event.until.empty() || !event.untilScreen.empty()) {
        const size_t mark = untilMark;
        // `seen` covers a screen that came and was taken away by a nested line; the direct check
        // covers one that is on top now.
        std::function<bool()> came = [&] { return screenWait.seen || topScreen() == event.untilScreen; };
        if (!event.until.empty())
            came = [&] { return _harness.notificationCount(event.until, mark) >= size_t(event.untilCount); };
        // The wait is added to _start below: after a line at 5 that waited 2.3 s, a line at 6
        // plays at 8.3 from the old start. A pause leaves _start alone, so after "1 pause 3" a
        // line at 2 is already due.
        double waited = followWallClock(_longestUntil, came);
        // Asked again because the wait also ends at its limit or on a stop. A stop is no failure:
        // this call still returns true and the next one ends the play.
        if (!came() && !(_shouldStop && _shouldStop())) {
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", _longestUntil);
            _failure = "line " + std::to_string(event.line) + ": until ";
            if (!event.until.empty())
                _failure += event.until + ": posted " + std::to_string(_harness.notificationCount(event.until, mark)) +
                            " of " + std::to_string(event.untilCount) + " times in " + limit + " s";
            else
                _failure += "screen " + event.untilScreen + ": the top screen is " + topScreen() + " after " + limit + " s";
            return false;
        }
        // The lines after it were written as if what it waited for came at the line's time.
        *_start += waited;
    } else if (event.action) {
        // Marked before the press, so notifications posted while the press is handled count for
        // the next until line. The hid and text branches keep the same order.
        _mark = _harness.notificationsRecorded();
        _harness.press(event.action);
    } else if (!event.hid.empty()) {
        _mark = _harness.notificationsRecorded();
        auto system = pf::HIDEventSystem::shared();
        // Without an event system or a fake receiver this is null, and the line fails with its
        // number instead of being skipped.
        auto receiver = system ? system->fakeReceiver() : nullptr;
        std::string where = "line " + std::to_string(event.line) + ": hid:" + event.hid;
        if (!receiver) {
            _failure = where + ": no scripted receiver (VIMMERA_HID=fake)";
            return false;
        }
        if (!receiver->runScriptLine(event.hid)) {
            _failure = where + ": the receiver does not know this line";
            return false;
        }
        // The receiver's events reach their clients through the main loop.
        _harness.runUntilIdle();
    } else {
        _mark = _harness.notificationsRecorded();
        _harness.typeText(event.text);
    }
    return true;
}

// Ends at the first false from playNext, be it the end, a stop or a failure. Only the count is
// returned; a caller that needs the reason uses an EventPlayer and reads failure().
size_t playEventScript(UIHarness& harness, const std::vector<ScriptedEvent>& events,
                       const std::function<bool()>& shouldStop) {
    EventPlayer player(harness, events, shouldStop);
    while (player.playNext()) {
    }
    return player.played();
}

}  // namespace vimmera
