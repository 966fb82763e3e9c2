// The by-hand batch browser tool, run as its user runs it, against the stand-in cloud service.
#include "platform/services/KRXDataObject.h"
#include "tests/photos/HalvernDataClientFixture.h"
#include "tests/photos/ToolRuns.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using phototest::isPNG;

phototest::ToolRun runTool(const std::string& arguments) { return phototest::runTool(PHOTO_BATCHES_PATH, arguments); }

// The cloud and root used below are inherited from the base fixture, so the tests start neither
// themselves.
class PhotoBatchesTool : public vtest::HalvernDataClientTest {};

}  // namespace

TEST_F(PhotoBatchesTool, BrowsesAnAlbumsBatchesOpensAPhotoAndComesBack) {
    const std::string events = root.path() + "/events.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool is started to read it.
    std::ofstream(events) << "0 Right\n0.5 Right\n1 Select\n2.5 Menu\n";
    const std::string shot = root.path() + "/album.png";
    phototest::ToolRun result = runTool("--root " + root.path() + "/box --url " + cloud.url("") + " --album A --events " + events +
                         " --screenshot " + shot);
    ASSERT_EQ(0, result.status) << result.output;
    // The album's two batches, the later first, under its buttons.
    EXPECT_NE(std::string::npos, result.output.find("collection Trip")) << result.output;
    // One literal spans the total and both batch lines, so their order and adjacency are checked
    // too: 2 + 3 photos make the 5.
    EXPECT_NE(std::string::npos, result.output.find("2 batches of 5 photos\n  bA2: 2\n  bA1: 3\n")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("[Slideshow] [Use as Screen Saver]")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("batch 1 of 2 (bA2): photo 1 of 2")) << result.output;
    // Right walks the batch, then into the next; Select opens that photo; Menu comes back to it.
    EXPECT_NE(std::string::npos, result.output.find("batch 2 of 2 (bA1): photo 1 of 3")) << result.output;
    // The full-screen number counts across batches: the two photos of bA2 come first, so photo 1
    // of bA1 is 2 + 1 = 3.
    EXPECT_NE(std::string::npos, result.output.find("full screen: photo 3 of 5")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("played 4 events")) << result.output;
    // The same text was already printed before Select, so the last occurrence is needed to see the
    // return. A failed rfind would give npos and pass the comparison below; the earlier check for
    // this text rules that out.
    const size_t back = result.output.rfind("batch 2 of 2 (bA1): photo 1 of 3");
    EXPECT_GT(back, result.output.find("full screen: photo 3 of 5")) << result.output;
    EXPECT_TRUE(isPNG(shot));
}

TEST_F(PhotoBatchesTool, ThePersonalStreamAndUnknownCollections) {
    const std::string shot = root.path() + "/stream.png";
    phototest::ToolRun stream = runTool("--root " + root.path() + "/box --url " + cloud.url("") + " --screenshot " + shot);
    ASSERT_EQ(0, stream.status) << stream.output;
    // Only the end of the total is matched, which leaves the number of batches open.
    EXPECT_NE(std::string::npos, stream.output.find("of 5 photos")) << stream.output;
    EXPECT_TRUE(isPNG(shot));

    // The screenshot path still holds the first run's picture, so its presence would prove nothing
    // here.
    phototest::ToolRun unknown = runTool("--root " + root.path() + "/box2 --url " + cloud.url("") + " --album nope --screenshot " + shot);
    EXPECT_EQ(1, unknown.status);
    EXPECT_NE(std::string::npos, unknown.output.find("no collection nope")) << unknown.output;
    // Missing arguments end with status 2, apart from the 1 for a collection that isn't found.
    EXPECT_EQ(2, runTool("--url " + cloud.url("")).status);
}
