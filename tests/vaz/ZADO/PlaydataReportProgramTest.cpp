#include "tests/vaz/support/LibraryFixture.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using PlaydataReportProgram = vaztest::LibraryFixture;

int run(const std::string& arguments, const std::string& out) {
    const int status = std::system((std::string(VAZ_REPORT_PROGRAM) + " " + arguments + " >" + out + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The program plays one report against the stand-in it starts and prints what the service got:
// the suspend and the resume heartbeat, the final report, the log lines, and nothing stored.
TEST_F(PlaydataReportProgram, PrintsTheHeartbeatsTheReportAndTheLogAndLeavesNothingStored) {
    const std::string out = root.pathFor("out.txt");
    ASSERT_EQ(run("--stub", out), 0) << readFile(out);
    const std::string text = readFile(out);
    size_t at = 0;
    for (const std::string& part : std::vector<std::string>{
             "post heartbeat\n  <zado:heartbeatdata><zado:movieid>42</zado:movieid>",
             "<zado:heartbeattype>suspend</zado:heartbeattype>",
             "post heartbeat\n  <zado:heartbeatdata>",
             "<zado:playbackcurrent><zado:position>4</zado:position>",
             "<zado:heartbeattype>resume</zado:heartbeattype>",
             "post playdata\n  <zado:playdata><zado:movieid>42</zado:movieid>",
             "<zado:playdatatype>final</zado:playdatatype><zado:playbacktime><zado:total>4</zado:total>",
             "post logblob\n",
             "\"msg=playdata: id 42 playtime 4 stopPosition 4\"",
             "\"type=securestore\"",
             "PD: \nPDQ: \n",
         }) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\nafter " << at << " in\n" << text;
        at = found + part.size();
    }
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(run("--bogus one two", out), 2);
    EXPECT_EQ(readFile(out), "");
}
