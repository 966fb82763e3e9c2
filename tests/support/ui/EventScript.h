#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtest {

class UIHarness;

// One line of an events file: at `time` seconds from the start, a press of a remote button (by
// action code) or typed text.
struct ScriptedEvent {
    double time = 0;
    int32_t action = 0;  // 0 for text
    std::string text;
    int line = 0;
};

// Reads an events file: one event a line, "<seconds> <button>" or "<seconds> text:<characters>",
// times not decreasing; blank lines and lines starting with '#' are skipped. Buttons are named
// as in "Menu", "Right", "Select", "PlayPause", or by their full action names
// ("kGXRemoteMenuButton"), in any case. The first bad line makes the whole file fail, with a
// message that names the line; nothing of it is used then.
std::optional<std::vector<ScriptedEvent>> parseEventScript(const std::string& text,
                                                           std::string* message);

// The action code of a button name, or 0.
int32_t remoteActionForName(const std::string& name);

// Plays the events at their times on the harness's clock, from its present time.
void playEventScript(UIHarness& harness, const std::vector<ScriptedEvent>& events);

}  // namespace vtest
