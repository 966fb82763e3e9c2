// The by-hand full-screen browser tool, run as its user runs it: over the stand-in cloud service's
// personal stream, with a script of presses.
#include "tests/photos/HalvernTestSupport.h"
#include "tests/photos/ToolRuns.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "VimmeraBuildPaths.h"

#include "platform/base/Digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Keeps the first 16 hex digits, which are 8 bytes of the digest. The result must be the same for
// the same name, since it links a photo's file to its asset.
std::string hashOf(const std::string& name) { return pf::hexString(pf::sha256(name)).substr(0, 16); }

phototest::ToolRun run(const std::string& arguments) { return phototest::runTool(PHOTO_FULLSCREEN_PATH, arguments); }

TEST(PhotoFullScreenTool, BrowsesTheStreamIntoCommentsAndBackAndWritesTheScreen) {
    vtest::FakeCloud cloud;
    ASSERT_TRUE(cloud.isRunning());
    pf::Value stream = pf::Value::array();
    // The date is built with a fixed "0" before the day, so this loop can't go past 9 without
    // making a malformed date.
    for (int i = 1; i <= 3; ++i) {
        const std::string id = "p" + std::to_string(i);
        // The file is named by the same hash that the asset below carries; with differing names
        // the listing would point at a picture that isn't there.
        cloud.writeFile(hashOf(id) + ".jpg", vtest::markedJPEG(64, 48));
        stream.append(vtest::fixtureCollection(
            id, vtest::fixtureAsset(hashOf(id), 64, 48, 1000, "2013-05-0" + std::to_string(i) + "T08:00:00Z")));
    }
    cloud.setFixture(pf::Value::dictionary({{"collections", stream}}));
    vtest::TestRoot root;
    const std::string events = root.path() + "/presses.events";
    // Right moves from photo 1 to 2, Select opens that photo's comments and Menu leaves them,
    // hence "photo 2 of 3" in both checks below.
    std::ofstream(events) << "0.5 Right\n1 Select\n3 Menu\n";
    const std::string screenshot = root.path() + "/screen.png";

    const phototest::ToolRun result = run("--root " + root.path() + "/box --url " + cloud.url("") + " --events " + events +
                               " --screenshot " + screenshot);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("3 photos"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("comments photo 2 of 3"), std::string::npos) << result.output;
    // This position is the anchor for the checks below: the backward search starts from it, so
    // later output can't be mistaken for the final state.
    const size_t played = result.output.find("played 3 events");
    ASSERT_NE(played, std::string::npos) << result.output;
    // Menu left the comments: the state once the last change ran its course.
    const size_t last = result.output.rfind("full screen photo 2 of 3", played);
    ASSERT_NE(last, std::string::npos) << result.output;
    // The state must be on the line directly before the summary. If its newline is at offset 230,
    // the summary has to start at 231; another line between them fails the test.
    EXPECT_EQ(result.output.find('\n', last) + 1, played) << result.output;
    EXPECT_TRUE(phototest::isPNG(screenshot)) << result.output;
}

TEST(PhotoFullScreenTool, RefusesAMissingScreenshotAndAnUnknownType) {
    // The first set lacks a screenshot; the second has one but an unknown type. The two adjacent
    // literals join into that single second element. No cloud is started, as both runs should end
    // at the usage text.
    for (const char* arguments : {"--root /tmp/x --url http://127.0.0.1:1", "--root /tmp/x --url http://127.0.0.1:1 "
                                                                             "--type 7 --screenshot /tmp/x.png"}) {
        const phototest::ToolRun result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_NE(result.output.find("usage: photo-fullscreen"), std::string::npos) << result.output;
    }
}

}  // namespace
