#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/channels/ProgramRun.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "VimmeraBuildPaths.h"

#include <string>

using namespace vtest;

namespace {

// channelrun in a process of its own, under the test's box root.
ProgramRun channelrun(const std::string& arguments) {
    return runProgram(std::string(VIMMERA_CHANNELRUN) + " " + arguments);
}

class KRXFeedChannelRunProgramTest : public testing::Test {
protected:
    std::string bag(const std::string& name, pf::Value dictionary) {
        dictionary.setObjectForKey(pf::Value("demo"), "merchant");
        const std::string path = root.pathFor(name);
        EXPECT_TRUE(pf::writePropertyListToFile(dictionary, path, pf::PropertyListFormat::XML));
        return path;
    }
    std::string trust() const { return " --trust " + root.pathFor("script-ca.pem"); }

    TestRoot root;
    ScriptServers servers{root};
};

}  // namespace

TEST_F(KRXFeedChannelRunProgramTest, StartsTheChannelHeadlessAndReportsItsStart) {
    servers.serve("/ok.js", 200,
                  "krx.onAppEntry = function() { krx.setTimeout(function() { throw new Error('ran'); }, 10); };"
                  "krx.config = {doesJavaScriptLoadRoot: true};");
    servers.serve("/bad.js", 200, "krx.onAppEntry = function() { throw new Error('entry broke'); };");

    const std::string png = root.pathFor("out.png");
    const std::string txt = root.pathFor("out.txt");
    ProgramRun ok = channelrun(bag("ok.plist", pf::Value::dictionary({{"javascript-url", servers.https("/ok.js")}})) +
                               " --after 2.5 --screenshot " + png + " --dump " + txt + trust());
    EXPECT_EQ(ok.status, 0) << ok.output;
    EXPECT_NE(ok.output.find("JavaScript"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("ran"), std::string::npos) << ok.output;
    std::optional<pf::Bytes> picture = pf::readFile(png);
    ASSERT_TRUE(picture && picture->size() > 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->data()) + 1, 3), "PNG");
    EXPECT_NE(pf::readTextFile(txt).value_or("").find("KRXFeedRootController"), std::string::npos);

    ProgramRun broken = channelrun(bag("bad.plist", pf::Value::dictionary({{"javascript-url", servers.https("/bad.js")}})) +
                                   " --after 0.5" + trust());
    EXPECT_EQ(broken.status, 1) << broken.output;
    EXPECT_NE(broken.output.find("entry broke"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("FEED_PARSER 3 Error starting application. Likely cause is bootstrap install failure"),
              std::string::npos)
        << broken.output;

    ProgramRun nothing = channelrun(bag("empty.plist", pf::Value::dictionary()) + " --after 0.2");
    EXPECT_EQ(nothing.status, 1) << "no script and no root URL";
    EXPECT_NE(nothing.output.find("Root URL not specified"), std::string::npos) << nothing.output;

    EXPECT_EQ(channelrun(root.pathFor("missing.plist")).status, 2);
    EXPECT_EQ(channelrun(bag("x.plist", pf::Value::dictionary()) + " --after soon").status, 2);
}
