#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"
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

TEST(VimmeraProgram, PlaysAnEventsFileHeadlessAndWritesTheFrameAndTheDump) {
    vtest::TestRoot root;
    std::string events = root.pathFor("walk.events");
    ASSERT_TRUE(pf::writeFileAtomically(events, "# along the screen and back\n0 Right\n0.5 Right\n1 text:abc\n2 Menu\n"));
    std::string png = root.pathFor("frame.png"), dump = root.pathFor("screen.txt");
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                        " --headless --events " + events + " --screenshot " + png +
                                        " --dump " + dump + " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("played 4 events"), std::string::npos) << out;
    auto image = pf::Image::imageWithContentsOfFile(png);
    ASSERT_TRUE(image) << out;
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 720);
    auto text = pf::readTextFile(dump);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("GXKeyCommandControl (0, 0, 1280 x 720)"), std::string::npos) << *text;
    EXPECT_NE(text->find("GXControllerStack \"stack\""), std::string::npos) << *text;
}

TEST(VimmeraProgram, RefusesAMalformedEventsFileNamingItsLineAndPlaysNothing) {
    vtest::TestRoot root;
    std::string events = root.pathFor("bad.events");
    ASSERT_TRUE(pf::writeFileAtomically(events, "0 Right\n\n1.5 Sideways\n2 Menu\n"));
    std::string png = root.pathFor("frame.png");
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                        " --headless --events " + events + " --screenshot " + png +
                                        " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find(events + ": line 3: unknown button \"Sideways\""), std::string::npos) << out;
    EXPECT_EQ(out.find("played"), std::string::npos) << out;
    EXPECT_FALSE(pf::fileExists(png));
}
