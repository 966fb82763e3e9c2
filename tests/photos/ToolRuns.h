#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

// A by-hand tool run as its user runs it: its exit status and everything it printed.
namespace phototest {

struct ToolRun {
    int status = -1;
    std::string output;
};

inline ToolRun runTool(const std::string& program, const std::string& arguments) {
    ToolRun result;
    const std::string command = program + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool isPNG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic + 1, 3) == "PNG";
}

}  // namespace phototest
