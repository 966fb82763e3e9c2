#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string runAndCapture(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

// Waits (bounded) until `path` exists and contains `needle`.
bool waitForText(const std::string& path, const std::string& needle) {
    for (int i = 0; i < 200; ++i) {
        auto text = pf::readTextFile(path);
        if (text && text->find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

pid_t startVimmera(const std::string& root) {
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execl(VIMMERA_BINARY, VIMMERA_BINARY, "--root", root.c_str(), nullptr);
        _exit(127);
    }
    return pid;
}

}  // namespace

TEST(VimmeraProgram, PrintsItsVersion) {
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("vimmera ", 0), 0u) << out;
}

TEST(VimmeraProgram, RefusesUnknownOptions) {
    int status = -1;
    runAndCapture(std::string(VIMMERA_BINARY) + " --no-such-option 2>/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(VimmeraProgram, TerminationSignalsEndTheRunLoopAndExitCleanly) {
    for (int signal : {SIGINT, SIGTERM}) {
        vtest::TestRoot root;
        pid_t pid = startVimmera(root.path());
        ASSERT_GT(pid, 0);
        std::string log = root.pathFor("var/mobile/Library/Logs/com.zelto.dorvane.log");
        ASSERT_TRUE(waitForText(log, "starting, root " + root.path()));
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
        EXPECT_TRUE(waitForText(log, "vimmera stopped"));
        // Temporary files stay inside the box root.
        EXPECT_TRUE(pf::fileExists(root.pathFor("var/tmp")));
    }
}
