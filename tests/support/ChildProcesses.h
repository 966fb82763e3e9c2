#pragma once

#include <sys/types.h>

#include <string>

namespace vtest {

// The program's full path from $PATH (and the system folders, where daemons live); empty when
// there is none the test may run.
std::string findProgram(const std::string& name);

// Ends a child the test started: SIGTERM, then SIGKILL when it has not gone 2 s later; reaps it
// either way and sets `pid` to -1. Nothing for a pid of 0 or below.
void endChild(pid_t& pid);

}  // namespace vtest
