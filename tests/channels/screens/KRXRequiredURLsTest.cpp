/*
 * Runs two small fixed pages, one XML and one property list, through the code that lists the URLs
 * a page needs, and compares the lists with fixed answers. A page goes in as a parsed document, as
 * raw bytes or as a file given to the page dump command. The text queries are also run by xmllint
 * on the same page, so that two XPath readers must agree. The display height comes from the fake
 * settings object, which has to be set before requiredURLs is called, because the choice among
 * image sources depends on it.
 */
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"

#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The last image has no required attribute and must never be listed. The event group is marked
// required, yet its URL is in none of the expected lists either.
const char* kXMLPage =
    "<krx><body>"
    "<image required=\"true\" src720=\"http://h/a720.png\" src=\"http://h/a.png\"/>"
    "<eventGroup required=\"true\">http://h/e.plist</eventGroup>"
    "<badge required=\"true\" src1080=\"http://h/b1080.png\">http://h/bt.png</badge>"
    "<image src=\"http://h/not-required.png\"/>"
    "</body></krx>";

// A property-list page: a required "url", one that is not, and a default image.
const char* kPlistPage =
    "<plist version=\"1.0\"><dict>"
    "<key>url</key><string>http://h/poster.png</string><key>required</key><true/>"
    "<key>image</key><string>http://h/optional.png</string><key>required</key><false/>"
    "<key>default-image</key><string>http://h/default.png</string>"
    "</dict></plist>";

// A failed parse is recorded with the parser's own message but does not stop the test: the null
// document is still returned, so callers assert on it before they dereference it.
pf::Ref<KRXXMLDocument> parse(const std::string& text) {
    pf::Ref<pf::Error> error;
    auto document = KRXXMLDocument::initWithDataError(text, &error);
    EXPECT_TRUE(document) << (error ? error->description() : "");
    return document;
}

// Makes one shell word in single quotes. A quote inside closes the word, adds an escaped quote and
// opens it again, so a'b becomes 'a'\''b'. XPath needs this for its brackets and quotes.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string run(const std::string& command) {
    // The deleter calls pclose when the function returns, which waits for the command to end. The
    // exit status is dropped, so a failed command shows up just as missing output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

// xmllint ends its answer with a newline.
std::string xmllint(const std::string& expression, const std::string& path) {
    // Error messages are thrown away, so a missing xmllint or a rejected expression yields an
    // empty string, which can't equal the node count it is compared with.
    std::string out = run("xmllint --xpath " + quoted(expression) + " " + path + " 2>/dev/null");
    // Takes off a single newline, so a text that itself ends in one keeps its own.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(KRXFeedImageRequiredURLsTest, XMLPagesListTextsThenImagesForThisDisplay) {
    FakeSettingsFacade settings;
    auto document = parse(kXMLPage);
    ASSERT_TRUE(document);
    settings.displayHeight = "720";
    // The badge's text comes first, from the pass over texts. Then come the images: a720.png for
    // the image, and the badge's text again, because the badge has no source for 720.
    EXPECT_EQ(requiredURLs(*document),
              (std::vector<std::string>{"http://h/bt.png", "http://h/a720.png", "http://h/bt.png"}));
    // The same parsed document is asked again, so the height must be read at the time of the call
    // and not while parsing.
    settings.displayHeight = "1080";
    // At 1080 the badge's src1080 replaces its text in the image part. The image has no src1080
    // and still gives src720, ahead of its plain src.
    EXPECT_EQ(requiredURLs(*document),
              (std::vector<std::string>{"http://h/bt.png", "http://h/a720.png", "http://h/b1080.png"}));
}

TEST(KRXFeedImageRequiredURLsTest, PropertyListPagesListRequiredURLsAndTheDefaultImage) {
    FakeSettingsFacade settings;
    auto document = parse(kPlistPage);
    ASSERT_TRUE(document);
    // poster.png is followed by a true required key and optional.png by a false one. default.png
    // has no such key and is listed all the same.
    EXPECT_EQ(requiredURLs(*document), (std::vector<std::string>{"http://h/poster.png", "http://h/default.png"}));
    KRXRequiredURLsOfPages pages;
    const std::string text = kPlistPage;
    EXPECT_EQ(pages.requiredURLsForContent(pf::Bytes(text.begin(), text.end())).size(), 2u);
    EXPECT_TRUE(pages.requiredURLsForContent(pf::Bytes{'{', '}'}).empty()) << "no XML, no URLs";
}

TEST(KRXFeedImageRequiredURLsTest, PropertyListPagesWithTheirDoctypeAreReadWithoutTheDTD) {
    FakeSettingsFacade settings;
    // A DTD on the loopback address: reading the page must never ask for it.
    vtest::LoopbackHTTPServer dtdServer([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
    // The DOCTYPE points at the test's own server, so an attempt to load the DTD would raise the
    // request count checked at the end.
    const std::string doctype = "<!DOCTYPE plist SYSTEM \"" + dtdServer.url("/plist.dtd") + "\">";
    const std::string body = std::string(kPlistPage);
    auto bytes = [](const std::string& text) { return pf::Bytes(text.begin(), text.end()); };
    KRXRequiredURLsOfPages pages;
    const std::vector<std::string> expected = {"http://h/poster.png", "http://h/default.png"};

    const std::string withDoctype = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "\n" + body;
    EXPECT_EQ(pages.requiredURLsForContent(bytes(withDoctype)), expected);
    pf::Ref<pf::Error> error;
    // Parsing on its own must accept the page too, so a failure here tells a parsing fault from
    // one in the byte-level call above.
    auto document = KRXXMLDocumentForPageData(withDoctype, &error);
    ASSERT_TRUE(document) << (error ? error->description() : "");
    EXPECT_EQ(requiredURLs(*document), expected);

    struct Refused {
        const char* name;
        std::string text;
    };
    // The bodies are pages that parse without a DOCTYPE, so what gets them refused is the DOCTYPE
    // in front: its internal subset, its repetition, or a root name other than plist.
    const Refused refused[] = {
        {"an internal subset", "<!DOCTYPE plist [<!ENTITY u \"http://h/poster.png\">]>" + body},
        {"a second DOCTYPE", doctype + doctype + body},
        {"a page that is no property list", "<!DOCTYPE krx>" + std::string(kXMLPage)},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // A refusal has to look alike from both entries: an empty list here, and a null document
        // with an error set below.
        EXPECT_TRUE(pages.requiredURLsForContent(bytes(r.text)).empty());
        pf::Ref<pf::Error> why;
        EXPECT_FALSE(KRXXMLDocumentForPageData(r.text, &why));
        EXPECT_TRUE(why);
    }
    // Checked last so that it covers the accepted page as well as the refused one whose two
    // DOCTYPEs name this server.
    EXPECT_EQ(dtdServer.requestCount(), 0u);
}

TEST(KRXFeedImageRequiredURLsTest, TextQueriesAgreeWithXmllint) {
    vtest::TestRoot root;
    for (const char* page : {kXMLPage, kPlistPage}) {
        const std::string path = root.pathFor("page.xml");
        ASSERT_TRUE(pf::writeFileAtomically(path, pf::Bytes(page, page + std::strlen(page))));
        auto document = parse(page);
        ASSERT_TRUE(document);
        for (const std::string& query : KRXRequiredURLsTextQueries()) {
            auto nodes = document->nodesForXPathError(query, nullptr);
            ASSERT_TRUE(nodes) << query;
            // The counts are compared first and a mismatch ends the test, so the loop below walks
            // the same number of nodes on both sides.
            const std::string count = xmllint("count(" + query + ")", path);
            ASSERT_EQ(count, std::to_string(nodes->size())) << query;
            for (size_t i = 0; i < nodes->size(); ++i) {
                // The parentheses make the index apply to the whole result: //b[1] picks the first
                // b under every parent, (//b)[1] a single node. XPath counts from 1, hence i + 1.
                const std::string text =
                    xmllint("string((" + query + ")[" + std::to_string(i + 1) + "])", path);
                EXPECT_EQ(text, (*nodes)[i]->textContent()) << query << " #" << i;
            }
        }
    }
}

TEST(KRXFeedImageRequiredURLsTest, XPathFromANodeAndMalformedExpressions) {
    auto document = parse("<a><b x=\"1\">one</b><c><b>two</b></c></a>");
    ASSERT_TRUE(document);
    auto c = document->rootElement()->childElementByName("c");
    ASSERT_TRUE(c);
    // The leading dot keeps the search below c. Without it, //b would start at the document root
    // and also find "one".
    auto below = c->nodesForXPathError(".//b", nullptr);
    ASSERT_TRUE(below);
    ASSERT_EQ(below->size(), 1u);
    EXPECT_EQ((*below)[0]->textContent(), "two");
    auto attribute = document->nodesForXPathError("//b/@x", nullptr);
    ASSERT_TRUE(attribute);
    ASSERT_EQ(attribute->size(), 1u);
    EXPECT_EQ((*attribute)[0]->textContent(), "1");
    // count() yields a number, not nodes. That is a valid query, so the answer is an empty list
    // and not null, which stands for failure.
    auto number = document->nodesForXPathError("count(//b)", nullptr);
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->empty()) << "no node set, no nodes";

    testing::internal::CaptureStderr();
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(document->nodesForXPathError("//b[", &error));
    // The capture is ended before the next assertion, since a failing ASSERT leaves the test at
    // once and would leave stderr captured.
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), KRXXMLErrorDomain);
    EXPECT_EQ(error->code(), kKRXXMLErrorXPathFailed);
    EXPECT_FALSE(error->userInfo().objectForKey(pf::PFLocalizedDescriptionKey).stringValue().empty());
    EXPECT_EQ(printed, "") << "messages stay out of stderr";
}

TEST(KRXFeedImageRequiredURLsTest, PagedumpPrintsOneURLALine) {
    vtest::TestRoot root;
    const std::string path = root.pathFor("page.xml");
    ASSERT_TRUE(pf::writeFileAtomically(path, pf::Bytes(kXMLPage, kXMLPage + std::strlen(kXMLPage))));
    // With no height given, the command prints the same list as the 720 case above.
    EXPECT_EQ(run(std::string(VIMMERA_PAGEDUMP) + " --required-urls " + path),
              "http://h/bt.png\nhttp://h/a720.png\nhttp://h/bt.png\n");
    EXPECT_EQ(run(std::string(VIMMERA_PAGEDUMP) + " --required-urls --height 1080 " + path),
              "http://h/bt.png\nhttp://h/a720.png\nhttp://h/b1080.png\n");
    const std::string plist = root.pathFor("page.plist");
    // The DTD named here is never created by the test, so the page has to be read without it.
    ASSERT_TRUE(pf::writeFileAtomically(plist, "<!DOCTYPE plist SYSTEM \"file:///nowhere.dtd\">" + std::string(kPlistPage)));
    EXPECT_EQ(run(std::string(VIMMERA_PAGEDUMP) + " --required-urls " + plist), "http://h/poster.png\nhttp://h/default.png\n");
}

}  // namespace
