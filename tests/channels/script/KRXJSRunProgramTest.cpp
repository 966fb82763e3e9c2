#include "tests/channels/ProgramRun.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "VimmeraBuildPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

using namespace vtest;

namespace {

// jsrun in a process of its own, under the test's box root.
ProgramRun jsrun(const std::string& arguments) { return runProgram(std::string(VIMMERA_JSRUN) + " " + arguments); }

class KRXJSRunProgramTest : public ScriptContextTest {
protected:
    std::string script(const std::string& name, const std::string& text) {
        const std::string path = root.pathFor(name);
        std::ofstream(path) << text;
        return path;
    }
};

}  // namespace

TEST_F(KRXJSRunProgramTest, PrintsTheLogLinesAndFailsWithTheEvaluation) {
    ProgramRun ran = jsrun(script("ok.js", "krx.setTimeout(function() { throw new Error('from a timer'); }, 50);"));
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.output, "Exception calling back timer Error: from a timer\n");
    ran = jsrun("--configuration 3 " + script("bad.js", "if (typeof krx.loadXML === 'undefined') throw new Error('no loadXML');"));
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.output, "Error: no loadXML\n");
    EXPECT_EQ(jsrun("--configuration 7 x.js").status, 2);
    EXPECT_EQ(jsrun(root.pathFor("missing.js")).status, 2);
}

TEST_F(KRXJSRunProgramTest, ASecondProcessReadsWhatLocalStorageKept) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.localStorage.k = 5;"));
    // The value reaches the file on the store's own write queue, after the script has finished:
    // the other process can read it only once it is there.
    ASSERT_TRUE(merchant->synchronizeFeedResources());
    ProgramRun ran = jsrun("--merchant m " + script("read.js", "if (krx.localStorage.getItem('k') !== 5) throw new Error('read ' + krx.localStorage.k);"));
    EXPECT_EQ(ran.status, 0) << ran.output;
    ran = jsrun("--merchant other " + script("other.js", "if (krx.localStorage.k !== undefined) throw new Error('shared');"));
    EXPECT_EQ(ran.status, 0) << ran.output;
}

TEST_F(KRXJSRunProgramTest, AScriptFetchesWithXMLHttpRequest) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.body = "served body";
        return reply;
    });
    ProgramRun ran = jsrun(script("fetch.js", "var x = new XMLHttpRequest(); x.open('GET', '" + server.url("/") +
                                                  "', false); x.send();"
                                                  "krx.setTimeout(function() { throw new Error('status ' + x.status + ', ' + x.responseText); }, 0);"));
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "Exception calling back timer Error: status 200, served body\n");
}

// A script that edits its page runs by hand as it runs in the box: jsrun installs what the
// channel runtime installs, the DOM and page updates and the player objects with the networking.
TEST_F(KRXJSRunProgramTest, AScriptEditsItsPageWithTheRuntimesDOM) {
    ProgramRun ran = jsrun(script("edit.js",
        "var d = krx.parseXML('<krx><body><list id=\"l\"/></body></krx>');"
        "d.getElementById('l').appendChild(d.makeElementNamed('item'));"
        "if (d.serializeToString().indexOf('<item/>') < 0) throw new Error('not edited: ' + d.serializeToString());"
        "if (!krx.DOMView || !krx.ProxyDocument) throw new Error('no DOMView');"
        "if (!krx.player) throw new Error('no player');"));
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "");
}
