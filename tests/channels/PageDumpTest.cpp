/*
 * Runs the page dump program as a separate process and checks its exit status, its printed text
 * and the pictures it writes. Pages come from a loopback server, from temporary files or from the
 * screens kept beside the tests. Without the controls option the program prints the tree of page
 * elements; with it, the screen controls made from them. Across the cases, status 0 goes with a
 * dump, 1 with a page that gives an error line, and 2 with arguments the program refuses.
 */
#include "tests/channels/ProgramRun.h"
#include "tests/channels/pages/PageElementFixtures.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <tuple>

namespace {

using DumpRun = vtest::ProgramRun;

// Wraps the argument in one pair of single quotes. A caller passes several arguments by closing
// and reopening them inside the string: "--fields' '/a.xml" becomes '--fields' '/a.xml', two
// arguments. Nothing is escaped, so a path that itself holds a single quote would break the
// command.
DumpRun pagedump(const std::string& argument) {
    return vtest::runProgram(std::string(VIMMERA_PAGEDUMP) + " '" + argument + "'");
}

TEST(PageDump, PrintsTheTreeOfAServedPageOrItsError) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        if (request.target == "/page.xml") {
            // The page carries parts that must leave no line in the dump: the head, the header and
            // items wrappers, the Unknown element and the second child of the body. What the
            // wrappers hold is still printed, directly under the scroller.
            reply.body =
                "<krx><head><script>inline()</script></head><body>"
                "<scroller id=\"main\"><styles><color name=\"tint\">#F00</color></styles>"
                "<header><simpleHeader id=\"top\"/></header>"
                "<items><moviePoster id=\"one\"/><Unknown/><label/></items></scroller>"
                "<dialog id=\"ignored\"/></body></krx>";
        } else if (request.target == "/broken.xml") {
            // Well-formed XML, but with two body elements, so the failure is about the page's
            // structure and not about parsing.
            reply.body = "<krx><body><scroller/></body><body/></krx>";
        } else {
            reply.status = 404;
        }
        return reply;
    });

    const DumpRun page = pagedump(server.url("/page.xml"));
    EXPECT_EQ(page.status, 0);
    // The whole output is compared, so an extra line fails as surely as a lost one.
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

TEST(PageDump, FieldsFollowEachElementUnderTheirNames) {
    vtest::TestRoot box;
    const std::string path = box.pathFor("interstitials.xml");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the program reads it.
    std::ofstream(path) << "<krx><body>" << pageElementFixtures().at("interstitials")
                        << "</body></krx>";
    const DumpRun dump = pagedump("--fields' '" + path);
    EXPECT_EQ(dump.status, 0);
    std::string expected;
    // The first pair fixes the element type, which lets the later ones be plain braces. The blocks
    // are joined into one string, so the final search demands all four in this order with nothing
    // between them.
    for (const auto& [start, end] :
         {std::pair{"0", "15"}, {"300", "330"}, {"330", "360"}, {"900", "960"}})
        expected +=
            std::string("  interstitial (KRXFeedInterstitialElement) id=(null)\n    start: ") +
            start + "\n    end: " + end + "\n";
    ASSERT_NE(dump.output.find("  interstitials: [4 elements]\n"), std::string::npos)
        << dump.output;
    EXPECT_NE(dump.output.find(expected), std::string::npos) << dump.output;
}

TEST(PageDump, ControlsShowTheScreenTheFactoryMakesForThePage) {
    const std::string dialog = std::string(VIMMERA_SOURCE_RESOURCES) + "/../tests/channels/screens/dialog.xml";
    // The width follows from the height at 16:9: 720 * 16 / 9 = 1280 and 1080 * 16 / 9 = 1920.
    for (const auto& [height, frame] : {std::pair{"720", "(0, 0, 1280 x 720)"}, {"1080", "(0, 0, 1920 x 1080)"}}) {
        const DumpRun dump = pagedump(std::string("--controls' '--height' '") + height + "' '" + dialog);
        EXPECT_EQ(dump.status, 0) << height;
        EXPECT_NE(dump.output.find(std::string("GXAlertControl ") + frame), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find("text=\"Nothing to watch\""), std::string::npos) << dump.output;
        EXPECT_NE(dump.output.find("text=\"This channel has no videos yet.\""), std::string::npos) << dump.output;
    }

    // The screen can be drawn into a picture too; only with --controls.
    vtest::TestRoot box;
    const std::string picture = box.pathFor("dialog.png");
    EXPECT_EQ(pagedump("--controls' '--height' '1080' '--screenshot' '" + picture + "' '" + dialog).status, 0);
    std::ifstream png(picture, std::ios::binary);
    // Zeroed so that a missing or short file compares unequal to "PNG" instead of reading
    // indeterminate bytes. The letters are bytes 1 to 3 of a PNG file, after one non-text byte.
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_EQ(pagedump("--screenshot' '" + picture + "' '" + dialog).status, 2);

    // A page none of whose parts can be made makes no screen.
    const std::string path = box.pathFor("scroller.xml");
    std::ofstream(path) << "<krx><body><scroller id=\"s\"><items><label/></items></scroller></body></krx>";
    const DumpRun pending = pagedump("--controls' '" + path);
    EXPECT_EQ(pending.status, 1);
    EXPECT_EQ(pending.output, "error KRXFeedControlFactory 0\n");
    // This same page ended with status 1 above, so 2 here shows that the height itself is refused.
    EXPECT_EQ(pagedump("--controls' '--height' '900' '" + path).status, 2);
}

TEST(PageDump, APageOfCollectionsShowsThemInTheColumnOfItsScrollerScreen) {
    const std::string page = std::string(VIMMERA_SOURCE_RESOURCES) + "/../tests/channels/screens/collections.xml";
    for (const char* height : {"720", "1080"}) {
        const DumpRun dump = pagedump(std::string("--controls' '--height' '") + height + "' '" + page);
        EXPECT_EQ(dump.status, 0) << height;
        size_t at = 0;
        for (const char* view : {"KRXFeedScrollerController (", "GXScrollControl (", "GXGridView (", "GXGridView (",
                                 "GXMediaShelfView (", "KRXCarouselView ("}) {
            // The search resumes from the last match, so a view that appears only before its
            // predecessor is not found. After a miss the position is npos, and the remaining views
            // fail as well.
            at = dump.output.find(view, at);
            EXPECT_NE(at, std::string::npos) << view << " in order in\n" << dump.output;
        }
    }
}

TEST(PageDump, APageOfHeadersShowsThemInItsScrollerScreen) {
    const std::string page = std::string(VIMMERA_SOURCE_RESOURCES) + "/../tests/channels/screens/headers.xml";
    const DumpRun dump = pagedump("--controls' '" + page);
    EXPECT_EQ(dump.status, 0);
    // The names may come in any order here. The spaces before KRXBannerView require it to be
    // indented by at least four, that is, nested under another control.
    for (const char* shown : {"GXHeaderControl", "KRXImageHeaderView", "    KRXBannerView", "GXHorizontalDividerControl",
                              "GXMetadataPreviewControl"})
        EXPECT_NE(dump.output.find(shown), std::string::npos) << shown << "\n" << dump.output;
}

// A page with a poster of every kind a page can name, and a super-showcase poster with its
// adornment and snipe: each is made as its poster control at either height, and drawn.
TEST(PageDump, APageOfPostersShowsEachKindAndTheAdornedPoster) {
    const std::string page = std::string(VIMMERA_SOURCE_RESOURCES) + "/../tests/channels/screens/posters.xml";
    vtest::TestRoot box;
    for (const char* height : {"720", "1080"}) {
        SCOPED_TRACE(height);
        // The height is part of the name, so the second run can't pass on the picture left by the
        // first.
        const std::string picture = box.pathFor(std::string("posters-") + height + ".png");
        const DumpRun dump =
            pagedump(std::string("--controls' '--height' '") + height + "' '--screenshot' '" + picture + "' '" + page);
        ASSERT_EQ(dump.status, 0) << dump.output;
        // The pattern skips the frame in parentheses and wants the title right after it, so a
        // title printed on some other control's line doesn't count.
        for (const char* title : {"Movie", "Square", "Wide", "Four by three", "Golden", "Showcase"})
            EXPECT_TRUE(std::regex_search(dump.output, std::regex(std::string("\\bGXPosterControl \\([^)]*\\) text=\"") +
                                                                    title + "\"")))
                << title << "\n" << dump.output;
        const size_t adorned = dump.output.find("GXAdornedPosterControl (");
        ASSERT_NE(adorned, std::string::npos) << dump.output;
        // Cuts out the text from the adorned poster up to the next plain poster, so that the texts
        // below must belong to that stretch. The adorned name doesn't contain "GXPosterControl (",
        // so the search can't stop at its own start. If no plain poster follows, the huge count
        // from npos is clamped and the slice runs to the end.
        const std::string adornment = dump.output.substr(adorned, dump.output.find("GXPosterControl (", adorned) - adorned);
        for (const char* text : {"text=\"NEW\"", "text=\"A body line.\"", "text=\"Watch now\"", "text=\"4K\""})
            EXPECT_NE(adornment.find(text), std::string::npos) << text << "\n" << adornment;
        std::ifstream png(picture, std::ios::binary);
        char signature[8] = {};
        png.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
}

// The frame a dumped control line shows for the first control of that class after `from`.
struct DumpedFrame {
    // Stays negative when no frame was read, which a real width or height can't be mistaken for.
    double x = -1, y = -1, width = -1, height = -1;
    size_t at = std::string::npos;
};

// Callers must check `at` before using it: npos means the control wasn't found, and the frame then
// holds its defaults.
DumpedFrame dumpedFrame(const std::string& dump, const std::string& control, size_t from = 0) {
    DumpedFrame frame;
    frame.at = dump.find(control + " (", from);
    if (frame.at == std::string::npos) return frame;
    // Scanning starts just past the class name, so " (0, 0, 1280 x 720)" gives x 0, y 0, width
    // 1280 and height 720.
    std::sscanf(dump.c_str() + frame.at + control.size(), " (%lf, %lf, %lf x %lf)", &frame.x, &frame.y, &frame.width,
                &frame.height);
    return frame;
}

// An option dialog page is dumped as its own screen, the dialog over the header's title, at
// either height.
TEST(PageDump, AnOptionDialogPageShowsItsOwnScreen) {
    vtest::TestRoot box;
    const std::string path = box.pathFor("list.xml");
    std::ofstream(path) << "<krx><body><optionDialog id=\"l\"><header><simpleHeader><title>Films</title>"
                           "</simpleHeader></header><preview><keyedPreview/></preview><menu><sections/></menu>"
                           "</optionDialog></body></krx>";
    for (const char* height : {"720", "1080"}) {
        const DumpRun dump = pagedump(std::string("--controls' '--height' '") + height + "' '" + path);
        ASSERT_EQ(dump.status, 0) << height;
        EXPECT_EQ(dump.output.find("no screen for"), std::string::npos) << dump.output;
        const DumpedFrame dialog = dumpedFrame(dump.output, "KRXFeedOptionDialogController");
        ASSERT_NE(dialog.at, std::string::npos) << dump.output;
        EXPECT_EQ(dialog.height, std::stod(height)) << "the dialog fills the screen";
        // Searching from the dialog's own line means a title printed before it wouldn't satisfy
        // the check.
        EXPECT_NE(dump.output.find("text=\"Films\"", dialog.at), std::string::npos) << dump.output;
    }
}

}  // namespace
