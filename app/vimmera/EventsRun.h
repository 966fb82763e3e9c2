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

// Reads and checks the events file before the run starts; nullopt with a one-line reason
// ("FILE: line 3: unknown button …") for a file that cannot be read or has a bad line.
std::optional<std::vector<ScriptedEvent>> loadEventsFile(const std::string& path, std::string* message);

// Plays them. `startScreens` puts up what the run starts with (nothing but the empty main stack
// without it).
int runEvents(const ProgramOptions& options, const std::vector<ScriptedEvent>& events,
              const std::function<void(UIHarness&)>& startScreens = {});

}  // namespace vimmera
