#pragma once

#include "app/vimmera/EventScript.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vimmera {

class UIHarness;
struct ProgramOptions;

// The program's events run ("--events FILE [--screenshot OUT.png] [--dump OUT.txt]"): the
// framework headless on a manual clock plays the timed remote events of FILE, then the frame
// and the screen's dump are written. A file that cannot be read or has a bad line is reported
// (the line by its number) and nothing is played. SIGINT or SIGTERM ends the run before the next
// event, and then nothing is written.
// The exit status: 0; 1 when an output cannot be written; 2 for a bad events file; 128 plus the
// signal's number when a signal ended it.

// "--events -": the lines come from standard input as they are written, each line's time counting
// from the line before it; a bad line is reported on stderr and skipped, and the run ends with
// the input. A dump or screenshot line prints "vimmera: wrote FILE" once the file is whole, so
// that whoever writes the lines can read the screen after each step.
inline constexpr const char* kEventsFromInput = "-";

// Reads and checks the events file before the run starts; nullopt with a one-line reason
// ("FILE: line 3: unknown button …") for a file that cannot be read or has a bad line.
std::optional<std::vector<ScriptedEvent>> loadEventsFile(const std::string& path, std::string* message);

// Plays them. `startScreens` puts up what the run starts with (nothing but the empty main stack
// without it).
int runEvents(const ProgramOptions& options, const std::vector<ScriptedEvent>& events,
              const std::function<void(UIHarness&)>& startScreens = {});

}  // namespace vimmera
