// The by-hand slideshow tool, run as its user runs it.
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/photos/ToolRuns.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using phototest::isPNG;
using phototest::ToolRun;

// The arguments travel as one string that runTool() joins to the tool's path with a space, so a
// caller putting pieces together supplies the spaces between them.
ToolRun run(const std::string& arguments) { return phototest::runTool(SLIDESHOW_RUN_PATH, arguments); }

// GoogleTest builds a new fixture for each test, so the folder below is filled afresh and no test
// sees another's screenshots or event files.
class SlideshowRunTool : public testing::Test {
protected:
    void SetUp() override {
        photos = root.path() + "/photos";
        std::filesystem::create_directories(photos);
        // The count is tied to the "first batch of 3" expected below; change both together.
        for (int i = 0; i < 3; ++i) {
            auto jpeg = vtest::markedJPEG(320, 180);
            // The stream is a temporary, closed at the end of the statement, so the bytes are in
            // the file before a tool is started.
            std::ofstream(photos + "/p" + std::to_string(i) + ".jpg", std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        }
        // Were this file taken for a photo, the first batch would be 4 and the playing test would
        // fail.
        std::ofstream(photos + "/notes.txt") << "not a photo";
    }
    vtest::TestRoot root;
    std::string photos;
};

}  // namespace


TEST_F(SlideshowRunTool, PlaysAFoldersPhotosLocallyAndOverLoopbackAndDrawsThem) {
    for (const char* remote : {"", " --remote"}) {
        SCOPED_TRACE(remote);
        // *remote reads the option's first character; for " --remote" that is a space, which
        // counts as true and picks remote.png. The two passes write different files, so the second
        // cannot pass on the first one's screenshot.
        std::string shot = root.path() + (*remote ? "/remote.png" : "/local.png");
        vtest::CommandRun result = run("--photos " + photos + " --theme Classic --seconds 5" + remote + " --screenshot " + shot);
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("state playing"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("started: theme Classic, first batch of 3"), std::string::npos) << result.output;
        if (*remote) {
            EXPECT_NE(result.output.find("cached slideshow-run-2"), std::string::npos) << result.output;
        }
        EXPECT_TRUE(isPNG(shot));
    }
}

TEST_F(SlideshowRunTool, PushesTheSettingsScreenAndPlaysItsPresses) {
    std::string events = root.path() + "/events.txt";
    // A wait line counts as an event, hence "played 2 events" for one press and one wait.
    std::ofstream(events) << "0 Select\n1 wait\n";
    std::string shot = root.path() + "/settings.png";
    vtest::CommandRun result = run("--photos " + photos + " --settings --events " + events + " --screenshot " + shot);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("play chosen"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("played 2 events"), std::string::npos) << result.output;
    EXPECT_TRUE(isPNG(shot));
}

TEST_F(SlideshowRunTool, ChoosingTheComputersMusicShowsThePlaylistScreensWaitPromptThenThePlaylists) {
    std::string events = root.path() + "/music.txt";
    // Down to Music, into the libraries, down to Den; its library connects 2 s later.
    std::ofstream(events) << "0 Down\n0.5 Down\n1 Down\n1.5 Select\n2.5 Down\n3.5 Select\n4 wait\n7 wait\n";
    vtest::CommandRun result = run("--photos " + photos + " --settings --events " + events + " --screenshot " +
                         root.path() + "/music.png");
    EXPECT_EQ(result.status, 0) << result.output;
    // The closing newline in these texts pins the end of the line: a menu with a further entry
    // after Den would not match.
    size_t libraries = result.output.find("GXOstrelMenuView: None, Den\n");
    size_t waiting = result.output.find("screen KRXSlideshowPlaylistController GXWaitPromptControl\n");
    size_t playlists = result.output.find("GXOstrelMenuView: All Songs, Road, Empty\n");
    // A text that is not found gives npos, the largest size_t. With playlists known to be found, a
    // missing wait prompt fails the second comparison below and a missing library list fails the
    // first.
    ASSERT_NE(playlists, std::string::npos) << result.output;
    EXPECT_LT(libraries, waiting) << result.output;
    EXPECT_LT(waiting, playlists) << result.output;
}

TEST_F(SlideshowRunTool, BadCallsAreRefusedAndNothingIsWritten) {
    std::string shot = root.path() + "/none.png";
    // The second time is earlier than the first, which is what the last row relies on.
    std::ofstream(root.path() + "/bad-events.txt") << "1 Select\n0 Select\n";
    struct Row {
        std::string arguments;
        int status;
    };
    // Status 2 goes with arguments that do not make a usable call, status 1 with a folder or
    // events file that turns out unusable.
    const Row rows[] = {
        {"--photos " + photos, 2},
        {"--photos " + photos + " --seconds -1 --screenshot " + shot, 2},
        {"--photos " + photos + " --events x --screenshot " + shot, 2},
        {"--photos " + root.path() + "/missing --screenshot " + shot, 1},
        {"--photos " + photos + " --settings --events " + root.path() + "/bad-events.txt --screenshot " + shot, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments);
        vtest::CommandRun result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << result.output;
        // The rows share one path, so a file left by one row would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(shot));
    }
}
