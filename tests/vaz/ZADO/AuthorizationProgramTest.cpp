#include "tests/vaz/support/LibraryFixture.h"
#include "tests/support/media/TestMedia.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using AuthorizationProgram = vaztest::LibraryFixture;

const std::string kTitle = std::string(VAZ_ZADO_FIXTURES) + "/authorization-title.json";

}  // namespace

// The program starts the stand-in with an answer, authorizes title 42 and prints the manifest, or
// the result's name, or refuses a call it cannot make.
TEST_F(AuthorizationProgram, PrintsTheManifestOrTheResult) {
    const std::string refused = root.pathFor("refused.json");
    std::ofstream(refused) << R"({"error": {"code": 5, "description": "d", "actionid": 3}})";
    const struct {
        const char* what;
        std::string arguments;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"the title", "--stub " + kTitle + " 42 heaac-2-dash", 0,
         {"movie 42\ntrack video",
          "  stream \"7 v1000\" video/x-zide-mp4 1000 kbit/s\n    cdn 20 http://c20/v1000?token=secret\n"
          "    cdn 30 http://c30/v1000?token=secret\n    cdn 10 http://c10/v1000?token=secret\n"
          "  stream \"7 v3000\"",
          "track audio id \"a1\" kind 1", "  stream \"24585 a192\" audio/mp4 192 kbit/s channels 2\n",
          "  stream \"24591 a384\" audio/mp4 384 kbit/s channels 6\n",
          "track text id \"t1\" kind 3", "  stream \"49156 s1\" text/webvtt-lssdh-velorn8"}},
        {"a refusal", "--stub " + refused + " 42", 1, {"DZErr_ZADOResponseFailed (0xF0000021)\n"}},
        {"movie 0", "--stub " + kTitle + " 0", 1, {"DZErr_BadParameter (0xF0000005)\n"}},
        {"an unknown profile", "--stub " + kTitle + " 42 bogus", 2, {}},
        {"a missing answer", "--stub " + root.pathFor("missing.json") + " 42", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = root.pathFor("out.txt");
        const int status =
            std::system((std::string(VAZ_AUTHORIZE_PROGRAM) + " " + c.arguments + " >" + out + " 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string text = readFile(out);
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        if (c.status == 2) {
            EXPECT_EQ(text, "");
        }
    }
}

// With a media file the program serves it from three loopback CDNs and prints what each stream's
// header download found.
TEST_F(AuthorizationProgram, DownloadsTheHeadersFromLoopbackCdns) {
    const std::string media = root.pathFor("title.mp4");
    std::string output;
    ASSERT_TRUE(vtest::TestMedia::run("ffmpeg -y -loglevel error -f lavfi -i testsrc=duration=6:size=320x240:rate=25 "
                                      "-c:v mpeg4 -b:v 400k -g 25 "
                                      "-movflags +frag_keyframe+empty_moov+global_sidx+skip_trailer -f mp4 '" + media + "'",
                                      &output))
        << output;
    const std::string out = root.pathFor("out.txt");
    const int status = std::system((std::string(VAZ_AUTHORIZE_PROGRAM) + " --stub " VAZ_ZADO_FIXTURES
                                    "/authorization-download.json --download '" + media + "' 42 >" + out +
                                    " 2>/dev/null")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = readFile(out);
    for (const char* line : {"selected cdn 20 (fastselection)", "downloadable 101 audio-", "downloadable 201 video-1000000: cdn 20 https://127.0.0.1:",
                             "downloadable 202 video-3000000: cdn 20 ", ", 2 index entries, longest segment 5 s"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}
