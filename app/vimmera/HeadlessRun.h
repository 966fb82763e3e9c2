#pragma once

#include <functional>
#include <string>

namespace vtest {
class UIHarness;
}

// The scripted run of the program: "--headless --events FILE [--screenshot OUT.png]
// [--dump OUT.txt]" starts the screens headless on a manual clock, plays the timed remote events
// of FILE, writes the frame and the screen's dump and exits. A bad line in FILE is reported with
// its number, and then nothing is played.

// Options of the scripted run that take a value, so that the program's own parser skips them.
bool isScriptedRunOptionWithValue(const std::string& argument);
// Whether the arguments ask for a scripted run.
bool wantsScriptedRun(int argc, char** argv);
// Runs it; the exit status: 0, 1 when an output cannot be written, 2 for a bad events file.
// `startScreens` puts up what the run starts with (nothing but the empty main stack without it).
int runScriptedEvents(int argc, char** argv,
                      const std::function<void(vtest::UIHarness&)>& startScreens = {});
