#include "tests/channels/ProgramRun.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using DumpRun = vtest::ProgramRun;

// Standard output only: the headless screen writes its font notices to the error stream.
DumpRun lmmldump(const std::string& arguments) { return vtest::runProgram(VIMMERA_LMMLDUMP " " + arguments); }

TEST(KRXAppLmmlDumpControls, PrintsTheControlsAndEachLockupsConfiguration) {
    vtest::TestRoot folder;
    const std::string shelf = folder.pathFor("shelf.xml");
    std::ofstream(shelf) << "<document><stackTemplate><collectionList><shelf rowHeight=\"rh3\"><section>"
                            "<lockup id=\"a\"><title maxLines=\"2\">One</title><subtitle>First</subtitle></lockup>"
                            "</section></shelf></collectionList></stackTemplate></document>";
    struct Case {
        const char* height;
        const char* boundingBox;
    } cases[] = {{"1080", "boundingBox=348 "}, {"720", "boundingBox=232 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        DumpRun run = lmmldump(std::string("--controls --height ") + c.height + " " + shelf);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("GXPosterControl"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("text=\"First\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string("lockup id=a layout=KRXAppLockupLayoutPoster ") + c.boundingBox),
                  std::string::npos)
            << run.output;
    }

    EXPECT_EQ(lmmldump("--controls --height 900 " + shelf).status, 2);
    DumpRun missing = lmmldump("--controls " + folder.pathFor("missing.xml"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output.rfind("error cannot read", 0), 0u) << missing.output;
}

}  // namespace
