#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vtest {

// What a developer program printed on standard output, and its exit status (-1 when it did not
// exit normally or could not be started).
struct ProgramRun {
    std::string output;
    int status;
};

// Runs the command line through the shell, standard error discarded, under the test's box root.
inline ProgramRun runProgram(const std::string& commandLine) {
    const std::string command = commandLine + " 2>/dev/null";
    ProgramRun run{{}, -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace vtest
