/*
 * Runs and ends the outside programs a test needs. A service's life goes through startStandIn(),
 * which forks it, waitForStandInPorts(), which polls the folder for its port file, and endChild(),
 * which reaps it. The pid variable tells the last two whether there is still a child: both set it
 * to -1 once it is reaped, so a second call does nothing.
 */
#include "tests/support/ChildProcesses.h"

#include "platform/foundation/JSON.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vtest {

CommandRun runCommand(const std::string& commandLine) {
    CommandRun run;
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command ended by a signal has no exit code and keeps -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string findProgram(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

void endChild(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int status = 0;
    // Zero means the child still runs; its pid (now reaped) or an error ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid = -1;
}

pid_t startStandIn(const std::string& script, const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"python3", script, "--dir", folder};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into `words`, which must not change until execvp has used them. The list
    // is built before the fork, leaving the child little but system calls.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string logPath = folder + "/service.log";
    pid_t pid = fork();
    if (pid == 0) {
        // The service ends with the test program, and keeps its output out of the test's pipes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The descriptors dup2 makes do not inherit close-on-exec, so the program keeps its output
        // and error while `log` itself closes.
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execvp("python3", argv.data());
        // Reached only when execvp fails; _exit leaves without running the parent's exit handlers
        // or flushing its copied buffers.
        _exit(127);
    }
    return pid;
}

std::vector<int> waitForStandInPorts(pid_t& pid, const std::string& folder) {
    // 600 rounds of 100 ms make the minute. A port file that is missing or holds no number yet
    // counts as not ready.
    for (int i = 0; i < 600 && pid > 0; ++i) {
        std::vector<int> ports;
        std::ifstream in(folder + "/port");
        for (int port; in >> port;) ports.push_back(port);
        if (!ports.empty()) return ports;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

std::vector<pf::Value> standInJournal(const std::string& folder, const std::string& journal) {
    std::vector<pf::Value> entries;
    std::ifstream in(folder + "/" + journal);
    std::string line;
    while (std::getline(in, line))
        if (auto entry = pf::JSONObjectWithData(line)) entries.push_back(*entry);
    return entries;
}

}  // namespace vtest
