#pragma once

#include "tests/support/ChildProcesses.h"

#include <fstream>
#include <string>

// A by-hand tool run as its user runs it: its exit status and everything it printed.
namespace phototest {

using ToolRun = vtest::CommandRun;

inline ToolRun runTool(const std::string& program, const std::string& arguments) {
    return vtest::runCommand(program + " " + arguments);
}

inline bool isPNG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic + 1, 3) == "PNG";
}

}  // namespace phototest
