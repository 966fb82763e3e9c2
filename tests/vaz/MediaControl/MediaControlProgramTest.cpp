// The by-hand program vaz_media against the control stand-in and three nginx CDNs serving an
// ffmpeg-made title.
#include "platform/foundation/JSON.h"
#include "tests/support/TestRoot.h"
#include "tests/vaz/support/LoopbackTitle.h"
#include "tests/vaz/support/ToolStub.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

// The program beside the test program.
std::string program() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vaz_media"; }

// Each test runs the real program as a child process, so all it can check is the exit status and
// the printed text. SetUp starts the servers the program talks to, a test scripts the stub's
// answer, and run() then starts the program and waits for it to end.
class MediaControlProgram : public testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        cdns = vaztest::startLoopbackTitle(root.path(), failure);
        // A fatal failure here keeps the test body from running, so the tests may use cdns and
        // stub without a null check.
        ASSERT_TRUE(cdns) << failure;
        std::filesystem::create_directories(root.pathFor("stub"));
        stub = vaztest::startToolStub(root.pathFor("stub"), "vaz_media test");
        ASSERT_TRUE(stub);
        // The program takes one trust file but meets both the stub and the CDNs, so their CA
        // certificates are joined into one.
        vaztest::joinTrust(root.pathFor("trust.pem"), {root.pathFor("stub/ca.pem"), cdns->caFile()});
    }
    // The program's exit status and what it printed.
    std::pair<int, std::string> run(const std::string& script, const std::string& base = "-") {
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the script before the program reads it.
        std::ofstream(root.pathFor("script.txt")) << script;
        const std::string out = root.pathFor("out.txt");
        const int status = std::system((program() + " " + stub->url("") + " '" + root.pathFor("trust.pem") + "' '" +
                                        base + "' 42 '" + root.pathFor("script.txt") + "' >'" + out + "' 2>&1")
                                           .c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        // std::system gives a wait status, not an exit code. An abnormal end becomes -1, which no
        // exit code from 0 to 255 can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }
    static size_t at(const std::string& text, const std::string& line) { return text.find(line); }

    // Declared first and so destroyed last: the directory outlives the servers that were started
    // in it.
    vtest::TestRoot root;
    std::unique_ptr<vaztest::NginxCdns> cdns;
    std::unique_ptr<vaztest::ZadoStub> stub;
};

TEST_F(MediaControlProgram, OpensPlaysAndClosesATitleAndPrintsWhatItSaw) {
    // The title number must be the 42 that run() passes.
    stub->script("authorization", {*pf::JSONObjectWithData(vaztest::loopbackTitleAnswer(*cdns, 42))});
    const auto [status, text] = run("duration 6000\npts 1000\nbuffering 0 0\ncomplete\npts 5000\nstop 6000\n",
                                    "http://127.0.0.1:8080/");
    EXPECT_EQ(status, 0) << text;
    // The listener's calls, the details, the tracks and the records in their order.
    size_t last = 0;
    for (const char* line : {"event stateChanged 0\n", "event audioTrackChanged 0\n", "event stateChanged 3\n",
                             "event openComplete details\n", "master\n#EXTM3U\n",
                             "\nhttp://127.0.0.1:8080/video_1500000_202.m3u8\n",
                             "detail url http://127.0.0.1:8080/index.m3u8\n", "audio en \"English\"",
                             "event stateChanged 1\n", "play: DZErr_OK\n", "event updatePts 1000/1\n",
                             "event bufferingComplete\n", "event updatePts 5000/1\n", "event stateChanged 3\n",
                             "stop 6000: DZErr_OK\n", "event stateChanged 4\n", "record "}) {
        const size_t found = text.find(line, last);
        // It has to stop here, since npos as the next starting point would make every later search
        // fail too.
        ASSERT_NE(found, std::string::npos) << line << "\n" << text;
        // The next search starts at this match, not after it, so neighbours may share a newline
        // but must differ. "event stateChanged 3" is listed twice, and the entries between force
        // the second match to be a later one, printed before the stop's result.
        last = found;
    }
    EXPECT_EQ(at(text, "dzhls://"), std::string::npos) << "the base stands in the local scheme's place";
    // The playback's records reach the log file, free text does not: the CDN chosen, the start on
    // it and the end.
    for (const char* line : {" MEDIACONTROL: cdnsel\nrecord     cdnbwdata: [{\"id\":20,", "record     selcdnid: 20\n",
                             " MEDIACONTROL: startplay\n", "record     cdnname: twenty\n", " MEDIACONTROL: endplay\n",
                             "record     endreason: stopped\n"})
        EXPECT_NE(at(text, line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(at(text, "<zado:"), std::string::npos) << text;
}

TEST_F(MediaControlProgram, ARefusedTitleEndsWithTheOpensErrorAndABadCallWithTwo) {
    stub->script("authorization", {*pf::JSONObjectWithData(R"({"error": {"code": 556, "description": "d", "actionid": 3}})")});
    // The script is empty because the refusal comes during the open, before any playback step.
    const auto [status, text] = run("");
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(at(text, "event error 0xf0010002\n"), std::string::npos) << text;
    EXPECT_EQ(at(text, "openComplete"), std::string::npos) << text;

    // Four arguments where run() passes five, with "x" in the title's place. Status 2 tells a bad
    // call from the 1 of a failed open.
    EXPECT_EQ(WEXITSTATUS(std::system((program() + " https://127.0.0.1:1 ca.pem - x >/dev/null 2>&1").c_str())), 2);
}

}  // namespace
