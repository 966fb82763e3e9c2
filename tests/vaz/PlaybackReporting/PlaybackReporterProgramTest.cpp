#include "tests/vaz/support/LibraryFixture.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>

namespace {

using PlaybackReporterProgram = vaztest::LibraryFixture;

int run(const std::string& arguments) {
    const int status = std::system((std::string(VAZ_REPORTER_PROGRAM) + " " + arguments).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(PlaybackReporterProgram, PlaysAScriptIntoALogFile) {
    const std::string script = root.pathFor("play.txt"), log = root.pathFor("out.log");
    std::ofstream(script) << "userPlay 0\nbuffering 100 400\npts 0\npts 1000   # moving\ncdn 20 15 4000\n"
                             "stream 0 0 4000\nplay 2000\nstop eos 2000\n";
    ASSERT_EQ(run(script + " " + log), 0);
    const std::string content = readFile(log);
    // The record's name after the area, then one key a line indented by four blanks, then an
    // empty line.
    const std::regex start(R"( MEDIACONTROL: startplay\n(    [a-z]+: [^\n]*\n)+\n)");
    EXPECT_TRUE(std::regex_search(content, start)) << content;
    EXPECT_NE(content.find("\n    playdelay: 400\n"), std::string::npos) << content;
    EXPECT_NE(content.find(" MEDIACONTROL: cdnsel\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\n    endreason: ended\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\n    totaltime: 2\n"), std::string::npos) << content;
}

TEST_F(PlaybackReporterProgram, RefusesWhatItCannotPlay) {
    const std::string script = root.pathFor("play.txt"), log = root.pathFor("out.log");
    const std::string errors = root.pathFor("errors.txt"), manifest = root.pathFor("manifest.json");
    std::ofstream(script) << "userPlay 0\njump 5\n";
    EXPECT_EQ(run(script + " " + log + " 2> " + errors), 2);
    EXPECT_NE(readFile(errors).find("play.txt:2: not an event: jump 5"), std::string::npos) << readFile(errors);
    std::ofstream(manifest) << R"({"tracks": [{"type": 1, "streams": [{"key": "v1", "kbps": 1}]}]})";
    EXPECT_EQ(run(script + " " + log + " " + manifest + " 2> " + errors), 2);
    EXPECT_NE(readFile(errors).find("stream key"), std::string::npos) << readFile(errors);
    EXPECT_EQ(run(root.pathFor("missing.txt") + " " + log + " 2> " + errors), 2);
}
