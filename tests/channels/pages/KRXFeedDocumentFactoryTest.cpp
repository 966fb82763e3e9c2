/*
 * Builds channel pages from XML and checks both what comes back and what is refused, with the
 * error domain and code of each refusal. Most tests go through the fixture's build helper, which
 * parses text, checks it against the schema and turns the first body element into the page's root.
 * The main bundle path, the cached schema and the log settings are process-wide, so the fixture
 * sets them up and resets them around each test. Later tests cover lifetime: which object ends a
 * script context, and how an XML document finds its page. Builds whose head scripts should run
 * must go through offMainThread.
 */
#include "channels/pages/KRXFeedDocumentFactory.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSDocument.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLSchema.h"
#include "merchants/KRXURLDocument.h"
#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXController.h"
#include "tests/support/TestRoot.h"
#include "ui/controllers/GXController.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// The scroller comes first and the dialog second, so a test can tell that the first body element
// became the root. The single label gives the scroller exactly one item to count.
constexpr const char* kPage =
    "<krx><body><scroller id=\"page\"><items><label id=\"item\"/></items></scroller>"
    "<dialog id=\"second\"/></body></krx>";

// GoogleTest makes a new fixture object for each test, so the temporary root and the merchant are
// not shared between tests, unlike the static state handled in SetUp and TearDown.
class KRXFeedDocumentFactoryTest : public testing::Test {
protected:
    // The bundle path is set before the schema is reset, so the next build looks the schema up in
    // the source resources and not in whatever bundle an earlier test left behind.
    void SetUp() override {
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXInstallScriptDOM();  // as the channel runtime does: pages get a script document
    }
    void TearDown() override {
        // A test may end with the main bundle pointing at an empty directory, and the result of
        // that lookup must not reach the next test. Log state needs the same care: one test
        // enables a component and another ends with its sink still installed.
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXLogResetForTesting();
    }

    // Uses EXPECT because an ASSERT can't return from a function with a result. Text that doesn't
    // parse therefore records a failure and still hands a null reference to the caller.
    static pf::Ref<KRXXMLDocument> xml(const std::string& text) {
        auto document = KRXXMLDocument::initWithDataError(text, nullptr);
        EXPECT_TRUE(document) << text;
        return document;
    }

    // Both optional arguments may be left out: a null error pointer means the caller doesn't want
    // the reason, and no source means the root element gets no original URL.
    pf::Ref<KRXFeedDocument> build(const std::string& text, pf::Ref<pf::Error>* error = nullptr,
                                   std::optional<pf::URL> source = std::nullopt) {
        return KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
            text, merchant, source, error);
    }

    // Pages with head scripts wait for them, which the main thread may not do.
    static void offMainThread(const std::function<void()>& block) { vtest::offMainThread(block); }

    vtest::TestRoot root;
    // Tests compare this reference with the one the built elements report, so the very same
    // merchant has to travel through the factory.
    pf::Ref<KRXFeedMerchant> merchant = vtest::makeScriptMerchant("m");
};

// Gives the exit status of the external tool as std::system reports it: 0 means the page is valid
// against krx.xsd. Other values also cover a tool that can't be run, and since stderr is discarded
// the reason is not shown.
int xmllintVerdict(const std::string& page) {
    vtest::TestRoot root;
    const std::string path = root.pathFor("page.xml");
    // The stream is a temporary, destroyed at the end of this statement, so the page is flushed
    // and closed before the command below reads the file.
    std::ofstream(path) << page;
    // The resource path joins its neighbours by string literal concatenation, so the macro has to
    // expand to a literal.
    const std::string command = std::string("xmllint --noout --schema ") +
                                VIMMERA_SOURCE_RESOURCES "/krx.xsd " + path + " 2>/dev/null";
    return std::system(command.c_str());
}

// Holds the factory's own validation against an independent validator on the same schema file, so
// a page must get the same verdict from both and from the table.
TEST_F(KRXFeedDocumentFactoryTest, SchemaVerdictsAgreeWithXmllint) {
    struct Case {
        const char* what;
        const char* page;
        bool valid;
    };
    // The valid page with a head names a script on a reserved .test host, yet a document is
    // expected, so a script that can't be loaded doesn't stop the page. The invalid rows break the
    // structure in one way each: root name, body count, empty body, stray text, head content or
    // order.
    const Case cases[] = {
        {"a scroller", "<krx><body><scroller/></body></krx>", true},
        {"with a head",
         "<krx><head><script src=\"https://a.test/a.js\"/><script>x()</script></head>"
         "<body><scroller/></body></krx>",
         true},
        {"root page", "<page><body><scroller/></body></page>", false},
        {"two bodies", "<krx><body><scroller/></body><body><scroller/></body></krx>", false},
        {"empty body", "<krx><body/></krx>", false},
        {"text in body", "<krx><body>text<scroller/></body></krx>", false},
        {"link in head", "<krx><head><link/></head><body><scroller/></body></krx>", false},
        {"head after body", "<krx><body><scroller/></body><head/></krx>", false},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        pf::Ref<KRXFeedDocument> document;
        // One of the pages has head scripts, which the factory refuses to wait for on the main
        // thread, so the whole table is built on another one.
        offMainThread([&] { document = build(c.page, &error); });
        EXPECT_EQ(xmllintVerdict(c.page) == 0, c.valid) << c.what << ": xmllint disagrees";
        EXPECT_EQ(bool(document), c.valid) << c.what;
        // What follows looks at the error, which is only expected for refused pages.
        if (c.valid) continue;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), KRXFeedDocumentErrorDomain);
        EXPECT_EQ(error->code(), kKRXFeedDocumentErrorValidation) << c.what;
        EXPECT_FALSE(error->localizedDescription().empty());
    }
}

// Errors from the XML parser reach page callers in the page error domain, with their codes
// translated. The first half checks this with real input, the second with hand-made errors.
TEST_F(KRXFeedDocumentFactoryTest, XMLLayerFailuresBecomePageCodes) {
    // The 300 start tags are matched by 300 end tags, so the text is well formed and the refusal
    // comes from the depth, not from a missing end tag.
    std::string nested;
    for (int i = 0; i < 300; ++i) nested += "<a>";
    for (int i = 0; i < 300; ++i) nested += "</a>";
    struct Case {
        const char* what;
        std::string page;
        int64_t code;
    };
    // The oversized page is one byte past the limit. Codes are written as plain numbers here, so
    // renumbering the constants would show up as a failure.
    const Case cases[] = {
        {"unclosed", "<krx><body>", 1},
        {"DOCTYPE", "<!DOCTYPE krx SYSTEM \"file:///etc/passwd\"><krx/>", 4},
        {"too large", std::string(kKRXXMLMaximumDocumentSize + 1, ' '), 4},
        {"too deep", nested, 1},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(build(c.page, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), KRXFeedDocumentErrorDomain) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
    }

    // The user info must come through the translation unchanged, so that a caller can still read
    // the line of the XML error.
    const pf::Value info = pf::Value::dictionary({{"KRXXMLErrorLine", pf::Value(3)}});
    // Each pair is the XML code and the page code expected for it: 1 and 2 keep their value, while
    // 3, 5 and 7 all end up as 4.
    for (auto [from, to] : {std::pair{1, 1}, {2, 2}, {3, 4}, {7, 4}, {5, 4}}) {
        auto xmlError = pf::Error::errorWithDomainCodeUserInfo(KRXXMLErrorDomain, from, info);
        auto mapped = KRXBaseFeedDocumentFactory::_feedDocumentErrorFromXMLError(*xmlError);
        EXPECT_EQ(mapped->domain(), KRXFeedDocumentErrorDomain);
        EXPECT_EQ(mapped->code(), to) << from;
        EXPECT_TRUE(mapped->userInfo() == info) << from;
    }
}

// The schema is the main bundle's of the moment: one read from a bundle without it fails every
// page only until another bundle takes that one's place.
TEST_F(KRXFeedDocumentFactoryTest, TheSchemaFollowsTheMainBundle) {
    EXPECT_TRUE(build(kPage));
    const std::string empty = root.pathFor("EmptyBundle");
    std::filesystem::create_directories(empty);
    // The schema is deliberately not reset here: the change of bundle path alone has to make the
    // factory drop the schema that the first build loaded.
    pf::Bundle::setMainBundlePath(empty);
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(build(kPage, &error));
    ASSERT_TRUE(error);
    // The page itself is valid, so a missing schema is reported as Other and not as a validation
    // error.
    EXPECT_EQ(error->code(), kKRXFeedDocumentErrorOther);
    EXPECT_FALSE(KRXBaseFeedDocumentFactory::krxSchema());
    // Going back to the first path must also undo the failed lookup, otherwise one bad bundle
    // would block pages for the rest of the process.
    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
    EXPECT_TRUE(KRXBaseFeedDocumentFactory::krxSchema());
    EXPECT_TRUE(build(kPage));
}

TEST_F(KRXFeedDocumentFactoryTest, TheFirstBodyElementBecomesTheRootOfTheDocument) {
    const auto source = pf::URL::URLWithString("https://channel.test/pages/main.xml");
    auto document = build(kPage, nullptr, source);
    ASSERT_TRUE(document);
    // The cast gives null for another class, so this also proves that the scroller was chosen and
    // not the dialog after it.
    auto scroller = pf::dynamicCast<KRXFeedScrollerElement>(document->rootElement());
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->identifier(), "page");
    ASSERT_TRUE(scroller->originalURL());
    EXPECT_EQ(scroller->originalURL()->absoluteString(), source.absoluteString());
    // The root and the item nested in it both have to report the page as their owner, so ownership
    // reaches down the tree.
    EXPECT_EQ(scroller->ownerDocument(), document);
    ASSERT_EQ(scroller->scrollerItems().size(), 1u);
    EXPECT_EQ(scroller->scrollerItems()[0]->ownerDocument(), document);
    EXPECT_EQ(scroller->merchant(), merchant);

    // Without a source URL the root has no original URL, rather than an empty one.
    EXPECT_FALSE(build(kPage)->rootElement()->originalURL());
}

TEST_F(KRXFeedDocumentFactoryTest, AnEventGroupPageAnswersTheMediaModelThroughItsInterface) {
    auto document = build("<krx><body><eventGroup refreshInterval=\"30\"/></body></krx>");
    ASSERT_TRUE(document);
    auto group = pf::dynamicCast<KRXFeedEventGroupElement>(document->rootElement());
    ASSERT_TRUE(group);
    // Reading through a const reference to the interface means that the answers come from its own
    // const methods and not from members of the concrete element.
    const KRXFeedEventGroupElementInterface& seen = *group;
    EXPECT_EQ(seen.ownerDocumentObject(), pf::Ref<pf::Object>(document));
    // The page sets only refreshInterval, so the two true flags are defaults and the empty event
    // list comes from having no children.
    EXPECT_TRUE(seen.showChapterMarkers());
    EXPECT_TRUE(seen.showDescriptionOnChapterSkip());
    EXPECT_TRUE(seen.events().empty());
}

TEST_F(KRXFeedDocumentFactoryTest, PagesWithoutAUsableRootOrMerchantGiveNothing) {
    struct Case {
        const char* what;
        const char* page;
    };
    // The first body element alone decides. In both pages a usable scroller stands second and is
    // not taken as a fallback. The first name differs from it only in case; the second is a known
    // element that can't be a page root. The code is Other, so the schema lets both through.
    const Case noRoot[] = {
        {"unknown first element", "<krx><body><Scroller/><scroller/></body></krx>"},
        {"not a page root first", "<krx><body><label/><scroller/></body></krx>"},
    };
    for (const auto& c : noRoot) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(build(c.page, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), kKRXFeedDocumentErrorOther) << c.what;
    }

    pf::Ref<pf::Error> error;
    // A merchant that is not a feed merchant gives null and leaves the error empty, so callers
    // must not take a null document as proof that an error was set.
    auto storeMerchant = pf::make<GXMerchant>();
    EXPECT_FALSE(KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        kPage, storeMerchant, std::nullopt, &error));
    EXPECT_FALSE(error) << "a response of another merchant is simply not a channel page";

    // The response carries a property list as well as valid page content. The property list wins:
    // no page is built and, as above, no error is set.
    auto plist = pf::make<KRXURLDocument>(merchant);
    plist->setPropertyList(pf::Value::dictionary({{"type", pf::Value("page")}}));
    // The pointer pair stops at strlen, which keeps the terminating zero byte out of the content.
    plist->setContent(pf::Bytes(kPage, kPage + strlen(kPage)));
    EXPECT_FALSE(KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*plist, &error));
    EXPECT_FALSE(error);
}

TEST_F(KRXFeedDocumentFactoryTest, AURLDocumentGivesItsMerchantAndOriginalURL) {
    auto response = pf::make<KRXURLDocument>(merchant);
    response->setContent(pf::Bytes(kPage, kPage + strlen(kPage)));
    // No source URL is passed in this path. The factory takes it from the response's metadata
    // under this key, and the root must report it as its original URL.
    response->setMetadataForKey(pf::Value("https://channel.test/original.xml"),
                                "catalogagent.internal.original-url");
    pf::Ref<pf::Error> error;
    auto document = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*response, &error);
    ASSERT_TRUE(document) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(document->rootElement()->merchant(), merchant);
    ASSERT_TRUE(document->rootElement()->originalURL());
    EXPECT_EQ(document->rootElement()->originalURL()->absoluteString(),
              "https://channel.test/original.xml");
}

TEST_F(KRXFeedDocumentFactoryTest, HeadScriptsRunOneAfterAnotherOverHTTPSOnly) {
    std::vector<std::string> logged;
    KRXLogEnableComponent("FEED_PARSER");
    // The sink refers to a local vector, so it is removed at the end of the test before the vector
    // goes away.
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.component == "FEED_PARSER") logged.push_back(line.message);
    });
    vtest::ScriptServers servers(root);
    // The first script records typeof document before pushing 1, which shows that the page's
    // document was already in place when it ran. The later script needs the order variable, so
    // running it first would not give the expected array.
    servers.serve("/1.js", 200, "var order = [typeof document]; order.push(1);");
    servers.serve("/3.js", 200, "order.push(3);");
    // Five scripts in order: HTTPS, inline, plain HTTP, a URL with a space in its host, and HTTPS
    // again. Only the first and last may run; the ones between must be skipped without stopping
    // the queue.
    const std::string page =
        "<krx><head><script src=\"" + servers.https("/1.js") + "\"/><script>inline()</script>"
        "<script src=\"http://b.test/insecure.js?token=secret\"/><script src=\"https://a b/\"/>"
        "<script src=\"" + servers.https("/3.js") + "\"/></head><body><scroller/></body></krx>";
    pf::Ref<KRXFeedDocument> document;
    offMainThread([&] { document = build(page); });
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->javaScriptContext());
    // The first script leaves ["object",1] and the last one adds 3.
    EXPECT_EQ(vtest::scriptJSON(document->javaScriptContext(), "order"), R"(["object",1,3])");
    // Exactly one message is expected under this component, for the plain HTTP script, and its URL
    // is logged without the query string. The inline script and the malformed URL add none.
    EXPECT_EQ(logged, std::vector<std::string>{
                          "Can't load an unsecure JavaScript URL: http://b.test/insecure.js"});
    KRXLogSetTestSink(nullptr);
}

TEST_F(KRXFeedDocumentFactoryTest, APageMadeContextBelongsToThePage) {
    pf::Ref<KRXFeedDocument> document = build(kPage);
    ASSERT_TRUE(document);
    pf::Ref<KRXJSContext> context = document->javaScriptContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(context->configuration(), KRXJSContext::kKRXJSContextConfigurationPage);
    EXPECT_EQ(context->merchant(), merchant);
    EXPECT_TRUE(document->ownsJavascriptContext());
    // In JavaScript, delete answers false for a property that can't be removed, so page scripts
    // can't take their document away.
    EXPECT_EQ(vtest::scriptJSON(context, "delete document"), "false");
    // The page's scripts reach their document through the script DOM.
    EXPECT_EQ(vtest::scriptJSON(context, "typeof document.getElementById"), "\"function\"");
    // The holder is captured by value, so the block writes to shared storage and the result is
    // there once the synchronous call returns.
    auto scriptDocument = std::make_shared<pf::Ref<KRXJSDocument>>();
    ASSERT_TRUE(context->evaluateSynchronously([scriptDocument](JSContextRef js) {
        JSValueRef value = KRXJSGetProperty(js, JSContextGetGlobalObject(js), "document", nullptr);
        *scriptDocument = KRXJSDocument::documentFromValueInContextException(value, js, nullptr);
    }));
    ASSERT_TRUE(*scriptDocument);
    EXPECT_EQ((*scriptDocument)->schema(), KRXBaseFeedDocumentFactory::krxSchema());
    EXPECT_EQ(KRXFeedDocumentForObject((*scriptDocument)->document()), document);
    // Clears the test's own reference to the script document, so that it can't keep the script
    // objects alive when the page is dropped below.
    scriptDocument->reset();

    // The context holds the script document, which holds the XML, whose link to the page is
    // weak: dropping the page ends the context.
    document = nullptr;
    // The test still holds a reference to the context, so it can be asked after the page is gone:
    // it is the page that ends it, not the last reference.
    EXPECT_TRUE(context->isDestroyed());
    // The local storage may be let go later than the context is marked destroyed, so the main loop
    // is run until it is gone.
    EXPECT_TRUE(vtest::runMainUntil([&] { return !context->krxLocalStorage(); }));
}

// When the caller supplies a context, the page only borrows it: the factory puts no document into
// it and its end doesn't destroy it.
TEST_F(KRXFeedDocumentFactoryTest, AReusedContextStaysWithItsOwner) {
    auto shared = KRXJSContext::contextWithConfigurationMerchant(1, merchant);
    ASSERT_TRUE(shared);
    auto shownXML = xml("<krx><body><scroller/></body></krx>");
    auto pageXML = xml(kPage);
    // Two XML documents go in: the first becomes the page's elements, the second is the one that
    // the reused context's scripts work on. The second has to lead back to the new page as well.
    pf::Ref<KRXFeedDocument> document =
        KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
            pageXML, merchant, std::nullopt, shared, shownXML, nullptr);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->ownsJavascriptContext());
    EXPECT_EQ(document->javaScriptContext(), shared);
    EXPECT_EQ(vtest::scriptJSON(shared, "typeof document"), "\"undefined\"");
    EXPECT_EQ(KRXFeedDocumentForObject(shownXML), document);
    document = nullptr;
    EXPECT_FALSE(shared->isDestroyed());
    bool destroyed = false;
    // The test owns the context and so has to end it. The callback writes to a local variable, so
    // the wait below also keeps that variable alive until the callback has run.
    shared->destroy([&] { destroyed = true; });
    EXPECT_TRUE(vtest::runMainUntil([&] { return destroyed; }));
}

TEST_F(KRXFeedDocumentFactoryTest, TheXMLDocumentFindsItsPageWhileThePageLives) {
    auto pageXML = xml(kPage);
    pf::Ref<KRXFeedDocument> document =
        KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLError(
            pageXML, merchant, std::nullopt, nullptr);
    ASSERT_TRUE(document);
    EXPECT_EQ(KRXFeedDocumentForObject(pageXML), document);
    // The test keeps the XML document but drops the page, so the lookup that follows must find
    // nothing: the link doesn't keep the page alive.
    document = nullptr;
    EXPECT_FALSE(KRXFeedDocumentForObject(pageXML));
    // An XML document that no page was built from, an object of another kind and null each give a
    // null page.
    EXPECT_FALSE(KRXFeedDocumentForObject(xml(kPage)));
    EXPECT_FALSE(KRXFeedDocumentForObject(merchant));
    EXPECT_FALSE(KRXFeedDocumentForObject(nullptr));
}

TEST_F(KRXFeedDocumentFactoryTest, AnInPlaceUpdateReplacesTheRootOnlyWhenTheNewPageIsUsable) {
    const auto source = pf::URL::URLWithString("https://channel.test/page.xml");
    vtest::ScriptServers servers(root);
    // Counts its own runs: the first makes runs 0 + 1 = 1 and a second would make it 2. The script
    // of the new page would set 100, so a final value of 1 rules out both.
    servers.serve("/1.js", 200, "var runs = (typeof runs === 'undefined' ? 0 : runs) + 1;");
    servers.serve("/2.js", 200, "runs = 100;");
    pf::Ref<KRXFeedDocument> document;
    offMainThread([&] {
        document = build("<krx><head><script src=\"" + servers.https("/1.js") + "\"/></head>"
                         "<body><scroller id=\"old\"/></body></krx>",
                         nullptr, source);
    });
    ASSERT_TRUE(document);
    ASSERT_EQ(vtest::scriptJSON(document->javaScriptContext(), "runs"), "1");

    struct Case {
        const char* what;
        const char* page;
        int64_t code;
    };
    // The first page fails the schema and the second passes it but has no usable root. After
    // either refusal the old root must still be in place, so the new page has to be checked
    // completely before anything is replaced.
    const Case refused[] = {
        {"schema-breaking", "<krx><body/></krx>", kKRXFeedDocumentErrorValidation},
        {"unknown first element", "<krx><body><Scroller/></body></krx>", kKRXFeedDocumentErrorOther},
    };
    for (const auto& c : refused) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(KRXFeedDocumentFactory::updateFeedDocumentWithXMLDocumentError(
            *document, xml(c.page), &error))
            << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
        EXPECT_EQ(document->rootElement()->identifier(), "old") << c.what;
    }

    pf::Ref<pf::Error> error;
    // The new page has a head script, yet this call is made on the test's own thread and succeeds,
    // because an update doesn't load or run scripts.
    ASSERT_TRUE(KRXFeedDocumentFactory::updateFeedDocumentWithXMLDocumentError(
        *document,
        xml("<krx><head><script src=\"" + servers.https("/2.js") + "\"/></head>"
            "<body><dialog id=\"new\"/></body></krx>"),
        &error));
    auto root = document->rootElement();
    EXPECT_EQ(root->identifier(), "new");
    // The update is given neither merchant nor source URL, so the new root must take both from the
    // document it joins.
    EXPECT_EQ(root->owner(), document);
    EXPECT_EQ(root->merchant(), merchant);
    ASSERT_TRUE(root->originalURL());
    EXPECT_EQ(root->originalURL()->absoluteString(), source.absoluteString());
    EXPECT_EQ(vtest::scriptJSON(document->javaScriptContext(), "runs"), "1") << "no script runs again";
}

TEST_F(KRXFeedDocumentFactoryTest, WithoutTheSchemaNoPagePassesAndThatIsLoggedOnce) {
    vtest::TestRoot root;
    std::filesystem::create_directories(root.pathFor("empty-resources"));
    pf::Bundle::setMainBundlePath(root.pathFor("empty-resources"));
    // Starts from a schema state that has not been looked up, so that the log line counted below
    // belongs to this test.
    KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    std::vector<KRXLogLine> forced;
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.forced) forced.push_back(line);
    });
    // Both builds must fail in the same way, but only the first may log: two builds, one forced
    // line.
    for (int i = 0; i < 2; ++i) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(build("<krx><body><scroller/></body></krx>", &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kKRXFeedDocumentErrorOther);
    }
    KRXLogSetTestSink(nullptr);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].level, 5);
    EXPECT_EQ(forced[0].component, "GXLog");
}

TEST_F(KRXFeedDocumentFactoryTest, PagesWithHeadScriptsAreNotBuiltOnTheMainThread) {
    // The empty sink takes the log lines of the refused build, so they don't clutter the test
    // output.
    KRXLogSetTestSink([](const KRXLogLine&) {});
    pf::Ref<pf::Error> error;
    // The call is made directly, without offMainThread. The page has the same shape as one
    // accepted in the schema test, so the thread is what gets it refused.
    EXPECT_FALSE(build("<krx><head><script src=\"https://a.test/1.js\"/></head>"
                       "<body><scroller/></body></krx>",
                       &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kKRXFeedDocumentErrorOther);
}

}  // namespace
