#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vimmera {

class UIHarness;

// One line of an events file: at `time` seconds from the start, a press of a remote button (by
// action code) or typed text.
struct ScriptedEvent {
    double time = 0;
    int32_t action = 0;  // 0 for text or a wait
    std::string text;
    std::string hid;     // "<seconds> hid:<line>": a line for the scripted infrared receiver
    bool wait = false;   // "<seconds> wait": only the clock moves
    double pause = 0;    // "<seconds> pause <real seconds>": the clock follows the wall clock
    std::string until;   // "<seconds> until <notification> [count]": real time passes until it came
    int untilCount = 0;  // how many postings of it
    std::string untilScreen;  // "<seconds> until screen <class>": real time passes until it is on top
    std::string dumpPath;        // "<seconds> dump <file>": the screen as it stands, written there
    std::string screenshotPath;  // "<seconds> screenshot <file>": the frame as it stands (PNG)
    int line = 0;
};

// Reads an events file: one event a line, "<seconds> <button>", "<seconds> text:<characters>"
// "<seconds> wait" (the clock moves on to that time, nothing is pressed) or
// "<seconds> pause <real seconds>" (that much real time passes with the clock following it, so
// answers from services and other threads arrive; at most kLongestPause seconds),
// "<seconds> until <notification> [count]" (real time passes with the clock following, as in a
// pause, until the program has posted that notification, count times (1 without one), since the
// last button, text: or hid: line, or since the start before the first; at most kLongestUntil
// seconds, then the play stops naming the line; the lines after it keep their distance from it:
// what it waited is added to their times),
// "<seconds> until screen <class>" (as an until line, but until the shown screen, the top of the
// main controller stack, is of that class, at once if it already is: for an answer that changes
// the screen and posts nothing of its own; after kLongestUntil seconds the play stops naming the
// line and the screen on top),
// "<seconds> hid:<line>" (the line, taken as text: is, goes to the receiver of the "fake" HID
// back end, as a remote in front of the box would make it send: "hid:displayRecovery"),
// "<seconds> dump <file>" and "<seconds> screenshot <file>" (the screen as it stands then, written
// to that file, the run going on),
// times not decreasing; blank lines and lines starting with '#' are skipped, and a '#' after a
// button starts a comment (text runs to the end of its line). Buttons are named
// as in "Menu", "Right", "Select", "PlayPause", or by their full action names
// ("kGXRemoteMenuButton"), in any case. The first bad line makes the whole file fail, with a
// message that names the line; nothing of it is used then.
std::optional<std::vector<ScriptedEvent>> parseEventScript(const std::string& text,
                                                           std::string* message);

// The action code of a button name, or 0.
int32_t remoteActionForName(const std::string& name);
// The short button names, as --help lists them.
std::vector<std::string> remoteButtonNames();

// The longest pause line played: a pause waits for a service on this machine, never for long.
inline constexpr double kLongestPause = 60;

// The longest an until line waits for its notification: a bound against a service that never
// answers, far beyond what a loaded machine takes.
inline constexpr double kLongestUntil = 120;
// The most postings an until line counts.
inline constexpr int kMostUntilCount = 1000;

// The largest events file read; a script written by hand is a few kilobytes.
inline constexpr size_t kLargestEventScript = 16 * 1024 * 1024;

// Reads an events file without waiting on it: only a regular file of at most
// kLargestEventScript bytes is read (a device, a pipe or a folder is refused at once). Nullopt
// with a one-line reason otherwise.
std::optional<std::string> readEventScriptFile(const std::string& path, std::string* message);

// Plays events one at a time at their times on the harness's clock, from its time at the first
// step. Steps may nest: an event whose handling waits (a modal dialog's loop) may have the
// following events played from inside that wait.
class EventPlayer {
public:
    // `shouldStop`, asked before each event, ends the play early.
    EventPlayer(UIHarness& harness, const std::vector<ScriptedEvent>& events,
                std::function<bool()> shouldStop = {});
    // Moves the clock to the next event's time and plays it; false when none is left or the
    // play was stopped.
    bool playNext();
    size_t played() const { return _next; }
    // Why the play stopped before its end (a hid: line without the fake receiver, or one it
    // refused, an until line whose notification or screen did not come), naming the line; empty
    // otherwise.
    const std::string& failure() const { return _failure; }
    // How long an until line waits (kLongestUntil unless set; tests make it short).
    void setLongestUntil(double seconds) { _longestUntil = seconds; }
    // Writes what a dump or screenshot line asks for; false with a reason stops the play.
    using OutputWriter = std::function<bool(const ScriptedEvent& event, std::string* message)>;
    void setOutputWriter(OutputWriter writer) { _writeOutput = std::move(writer); }
    // Asked when every event has been played: appends the next one to the player's events (and
    // may wait for it) or answers false, which ends the play.
    void setSupply(std::function<bool()> supply) { _supply = std::move(supply); }
    // The script's time now: seconds of the harness's clock since the first event was played,
    // less what until lines waited.
    double scriptTime() const;

private:
    UIHarness& _harness;
    const std::vector<ScriptedEvent>& _events;
    std::function<bool()> _shouldStop;
    std::optional<double> _start;
    size_t _next = 0;
    // The harness's count of recorded notifications when the last button, text or receiver
    // line played: an until line counts the postings after it.
    size_t _mark = 0;
    double _longestUntil = kLongestUntil;
    std::string _failure;
    OutputWriter _writeOutput;
    std::function<bool()> _supply;
    // The until screen lines being waited for, innermost last, each with whether its screen has
    // been on top: a modal screen's loop inside the wait plays the lines after it, and one of
    // those may take the screen away again before the wait looks.
    struct ScreenWait {
        const std::string& screen;
        bool seen = false;
    };
    std::vector<ScreenWait*> _screenWaits;

    // The class of the main stack's top screen, "none" without one.
    std::string topScreen() const;

    // Lets real time pass, with the clock following, for at most `limit` seconds or until
    // `done` answers true (asked first); answers the seconds that passed.
    double followWallClock(double limit, const std::function<bool()>& done);
};

// Plays all the events with an EventPlayer; answers how many were played.
size_t playEventScript(UIHarness& harness, const std::vector<ScriptedEvent>& events,
                       const std::function<bool()>& shouldStop = {});

}  // namespace vimmera
