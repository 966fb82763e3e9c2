#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct DumpRun {
    std::string output;
    int status;
};

DumpRun pagedump(const std::string& argument) {
    const std::string command = std::string(VIMMERA_PAGEDUMP) + " '" + argument + "' 2>/dev/null";
    DumpRun run{{}, -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PageDump, PrintsTheTreeOfAServedPageOrItsError) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        if (request.target == "/page.xml") {
            reply.body =
                "<krx><head><script>inline()</script></head><body>"
                "<scroller id=\"main\"><styles><color name=\"tint\">#F00</color></styles>"
                "<header><simpleHeader id=\"top\"/></header>"
                "<items><moviePoster id=\"one\"/><Unknown/><label/></items></scroller>"
                "<dialog id=\"ignored\"/></body></krx>";
        } else if (request.target == "/broken.xml") {
            reply.body = "<krx><body><scroller/></body><body/></krx>";
        } else {
            reply.status = 404;
        }
        return reply;
    });

    const DumpRun page = pagedump(server.url("/page.xml"));
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.output,
              "scroller (KRXFeedScrollerElement) id=main\n"
              "  styles (KRXFeedStylesElement) id=(null)\n"
              "  simpleHeader (KRXFeedHeaderElement) id=top\n"
              "  moviePoster (KRXFeedPosterElement) id=one\n"
              "  label (KRXFeedLabelElement) id=(null)\n");

    const DumpRun broken = pagedump(server.url("/broken.xml"));
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.output, "error KRXFeedDocumentErrorDomain 2\n");

    const DumpRun missing = pagedump(server.url("/missing.xml"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "error HTTP 404\n");

    EXPECT_EQ(pagedump("http://192.0.2.1/page.xml").status, 2) << "only the loopback host";
}

}  // namespace
