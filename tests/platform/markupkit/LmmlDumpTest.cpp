#include "tests/platform/markupkit/AppContextDoubles.h"
#include "tests/support/ChildProcesses.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>


#include <fstream>

namespace {

vtest::CommandRun lmmldump(const std::string& arguments, const std::string& environment = "") {
    return vtest::runCommand(environment + " " VIMMERA_LMMLDUMP " " + arguments);
}

TEST(LKLmmlDump, PrintsTheElementTreeOrTheError) {
    vtest::TestRoot root;
    const std::string good = root.pathFor("good.xml");
    std::ofstream(good) << "<document><stackTemplate id=\"s\"><collectionList><shelf><lockup id=\"l\">"
                           "<marquee/></lockup></shelf></collectionList></stackTemplate></document>";
    vtest::CommandRun run = lmmldump(good);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "stackTemplate (130) id=s\n  collectionList (20) id=\n    shelf (117) id=\n"
                          "      lockup (66) id=l\n        marquee (0) id=\n");

    const std::string bad = root.pathFor("bad.xml");
    std::ofstream(bad) << "<document><stackTemplate/><listTemplate/></document>";
    run = lmmldump(bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("error LKAppDocumentErrorDomain 2", 0), 0u) << run.output;
}

TEST(LKLmmlDump, RunsAnApplicationAndPrintsItsNavigation) {
    vtest::TestRoot root;
    vtest::ScriptServer server(root);
    server.serve("/app.js",
                 "kit.onStart = function () {"
                 "  var a = kit.parse('<document><listTemplate id=\"a\"><list/></listTemplate></document>');"
                 "  kit.navigation.push(a); kit.navigation.pop(); };");
    vtest::CommandRun run = lmmldump("--app " + server.url("/app.js"), "LMMLDUMP_CA_FILE=" + server.certificate());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "push\n  listTemplate (64) id=a\n    list (62) id=\npop\n");

    run = lmmldump("--app " + server.url("/missing.js"), "LMMLDUMP_CA_FILE=" + server.certificate());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("error LKAppContextErrorDomain 3", 0), 0u) << run.output;
}

}  // namespace
