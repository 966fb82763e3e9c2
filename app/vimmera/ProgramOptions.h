#pragma once

#include "platform/graphics/Output.h"

#include <optional>
#include <string>

namespace vimmera {

// The program's command line. With none the program starts as the box starts it; the options
// are for developers.
struct ProgramOptions {
    std::string root;  // --root DIR; empty keeps the default box root
    bool showVersion = false;
    bool showHelp = false;
    pf::OutputOptions output;  // --headless, --screenshot FILE, --after SECONDS
    std::string eventsPath;    // --events FILE
    std::string dumpPath;      // --dump FILE
    std::string launchURL;     // --launch-url URL: handed to the shell as its launch URL once start-up is done
    std::string extrasURL;     // --extras-url URL: an application of the store, opened at start
    bool systemServices = false;  // --system-services: changes of networks, Bluetooth, VPN and zone reach the machine
    std::optional<bool> screenReader;  // --screen-reader on|off: stored as the reader's switch before start-up
    std::string runTest;       // --run-test NAME: the application's performance test, run once the menu is up

    bool playsEvents() const { return !eventsPath.empty(); }
};

// Reads every option; nullopt with a one-line reason when the command line is malformed or asks
// for something that would do nothing. A malformed command line exits with status 2.
std::optional<ProgramOptions> parseProgramOptions(int argc, const char* const* argv,
                                                  std::string* message);

// What --help prints: every option, and the buttons an events file may name.
std::string programUsage();

// Checks what the run will write before anything is: the box root (created when missing) and the
// files of --screenshot and --dump. False with a one-line reason, the system's where it has one.
[[nodiscard]] bool prepareOutputs(const ProgramOptions& options, std::string* message);

// Checks $VIMMERA_DISPLAY_MODES before the display first reads it. A malformed list is removed,
// so that the display offers its default modes, and answers the warning to print; else "".
std::string checkDisplayModesVariable();

}  // namespace vimmera
