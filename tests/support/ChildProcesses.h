#pragma once

#include "platform/base/Value.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtest {

// The program's full path from $PATH (and the system folders, where daemons live); empty when
// there is none the test may run.
std::string findProgram(const std::string& name);

// A command line run by the shell to its end, its standard error joined to its output; `status`
// is its exit code, -1 when it did not exit on its own (or could not start).
struct CommandRun {
    int status = -1;
    std::string output;
};
CommandRun runCommand(const std::string& commandLine);

// Ends a child the test started: SIGTERM, then SIGKILL when it has not gone 2 s later; reaps it
// either way and sets `pid` to -1. Nothing for a pid of 0 or below.
void endChild(pid_t& pid);

// Starts a stand-in service, `python3 SCRIPT --dir FOLDER ARGUMENTS…`, with its output in
// FOLDER/service.log and its end tied to the test program's; -1 when it cannot start.
pid_t startStandIn(const std::string& script, const std::string& folder, const std::vector<std::string>& arguments = {});
// Waits for the stand-in to write FOLDER/port (for up to a minute: making certificates takes a
// moment) and answers the ports it holds; none when the service ended first (`pid` becomes -1).
std::vector<int> waitForStandInPorts(pid_t& pid, const std::string& folder);
// The requests a stand-in wrote to FOLDER/requests.log (or another journal of FOLDER), one JSON
// object a line, in order; lines that do not read as JSON are skipped.
std::vector<pf::Value> standInJournal(const std::string& folder, const std::string& journal = "requests.log");

}  // namespace vtest
