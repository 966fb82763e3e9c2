/*
 * Runs script statements against parsed XML documents and checks three things after each: the
 * value or exception text the script sees, the state of the document, and how many change reports
 * reached the recording handler. The fixture installs the DOM, makes a context and then puts its
 * own update handler in place, so each test starts with an empty report list. Tests usually run
 * the page script first, because it defines the script globals d and list that later statements
 * use. The last test leaves script out and works on the C++ node functions directly, checking how
 * long detached nodes live and what the serialized text looks like.
 */
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSDOMUtils.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/channels/script/ScriptTestSupport.h"

#include <mutex>
#include <vector>

using namespace vtest;

namespace {

// Scripts over real parsed documents, with every change report recorded.
class KRXJSDOMTest : public ScriptContextTest {
protected:
    KRXJSDOMTest() {
        KRXInstallScriptDOM();
        // The first context of a process runs the one-time initializers, which install the page
        // update handler: the recording handler goes in after it.
        context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
        // The handler captures this and stores a reference to the document itself, not to a script
        // wrapper, so reports made through different wrappers can be compared later.
        KRXJSSetDocumentUpdateHandler([this](JSContextRef, const pf::Ref<KRXXMLDocument>& document) {
            std::lock_guard guard(lock);
            reports.push_back(document);
        });
    }
    // The handler is process-wide and points into this fixture. It has to go before the members
    // are destroyed, or a report made after the test would write to a dead vector.
    ~KRXJSDOMTest() override { KRXJSSetDocumentUpdateHandler(nullptr); }

    // The exception text a statement raises, or "none".
    std::string raised(const std::string& statement) {
        // The statement is pasted into a function body, so several statements joined by semicolons
        // work too. The result is JSON text, which is why callers compare with the quotes
        // included: a statement that raises nothing gives "none" with its quotes.
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
    size_t reportCount() {
        std::lock_guard guard(lock);
        return reports.size();
    }

    pf::Ref<KRXJSContext> context;
    // Guards reports, which the handler writes and the test body reads. It is not recursive, so
    // reportCount() must not be called while it is held.
    std::mutex lock;
    std::vector<pf::Ref<KRXXMLDocument>> reports;
};

// The list has four element children: items a, b and c, and one other between a and b. Only a and
// b hold text, and c is empty. The counts expected below follow from this shape.
constexpr const char* kPage =
    "var d = krx.parseXML('<krx><body><list id=\"l\"><item id=\"a\" n=\"1\">A</item><other/>"
    "<item id=\"b\" n=\"2\">B</item><item id=\"c\" n=\"3\"/></list></body></krx>');"
    "var list = d.getElementById('l');";

TEST_F(KRXJSDOMTest, WrongCallsRaiseTheirTextAndChangeNothing) {
    ASSERT_TRUE(run(context, kPage));
    const std::string before = json(context, "d.serializeToString()");
    struct Case {
        const char* statement;
        const char* exception;
    };
    // Argument counts are checked before argument types: replaceChild(1, 2, 3) passes no element
    // at all, yet the text is about the count. A Document is a Node but not an Element, so
    // appendChild(d) is refused. The last row only reads a property and shows that raised() can
    // also answer "none".
    const Case cases[] = {
        {"list.getAttribute()", "getAttribute expected 1 argument but got 0."},
        {"list.getAttribute(null)", "getAttribute couldn't convert attribute name to string."},
        {"list.setAttribute('a')", "setAttribute expected 2 arguments but got 1."},
        {"list.setAttribute(undefined, 1)", "setAttribute couldn't convert attribute name to string."},
        {"list.removeAttribute('a', 'b')", "removeAttribute expected 1 argument but got 2."},
        {"list.removeAttribute(null)", "removeAttribute couldn't convert attribute name to string."},
        {"list.getElementByName()", "getElementByName expected 1 argument but got 0."},
        {"list.getElementByName(null)", "getElementByName couldn't convert element name to string."},
        {"list.getElementsByName(1, 2)", "getElementsByName expected 1 argument but got 2."},
        {"list.getElementsByName(undefined)", "getElementsByName couldn't convert element name to string."},
        {"list.removeFromParent(1)", "removeFromParent expected no arguments but got 1."},
        {"list.appendChild()", "appendChild expected 1 argument but got 0."},
        {"list.appendChild(5)", "Object is not an Element."},
        {"list.appendChild(d)", "Object is not an Element."},
        {"list.insertChildBefore(list)", "insertChildBefore expected 2 arguments but got 1."},
        {"list.insertChildAfter({}, list)", "Object is not an Element."},
        {"list.replaceChild(1, 2, 3)", "replaceChild expected 2 arguments but got 3."},
        {"d.getElementById()", "Expected 1 argument for getElementById but got 0"},
        {"d.makeElementNamed()", "Expected 1 argument for makeElementNamed but got 0"},
        {"d.makeElementNamed('a b')", "Could not make element named a b"},
        {"d.rootElement = 5", "rootElement must be an Element but got a integer"},
        {"d.evaluateXPath()", "evaluateXPath expected 1 or 2 arguments but got 0"},
        {"d.evaluateXPath(5)", "evaluateXPath expected argument 1 to be an xPath string but got a integer"},
        {"d.evaluateXPath('//b', 5)", "Object is not a Node."},
        {"new krx.Document().evaluateXPath('//b')",
         "evaluateXPath failed because no context node was given and the fallback context node, the document's "
         "rootElement, isn't set"},
        {"d.evaluateXPath('//b', krx.parseXML('<x/>').rootElement)",
         "evaluateXPath failed because context node is not in the document."},
        {"krx.loadXML", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(raised(c.statement), std::string("\"") + c.exception + "\"") << c.statement;
    EXPECT_EQ(json(context, "d.serializeToString()"), before);
    // Bad arguments are turned down before any edit begins, so not even a report without a change
    // may appear.
    EXPECT_EQ(reportCount(), 0u);
    // The layer's own description follows the fixed part.
    EXPECT_EQ(raised("d.evaluateXPath('1 +')").rfind("\"evaluateXPath failed. ", 0), 0u);
    // The right-hand side is the length the answer would have with an empty description, closing
    // quote included. Being longer proves that some description follows, without fixing its
    // wording.
    EXPECT_GT(raised("d.evaluateXPath('1 +')").size(), std::string("\"evaluateXPath failed. \"").size());
}

TEST_F(KRXJSDOMTest, ReadsFindElementsInDocumentOrder) {
    ASSERT_TRUE(run(context, kPage));
    EXPECT_EQ(json(context, "krx.parseXML('<a><b id=\"x\"/></a>').getElementById('x').tagName"), "\"b\"");
    // The element named other sits between the items and must be skipped, while the order of the
    // document is kept.
    EXPECT_EQ(json(context, "list.getElementsByName('item').map(function(e){ return e.getAttribute('id'); })"),
              "[\"a\",\"b\",\"c\"]");
    EXPECT_EQ(json(context, "list.getElementByName('item').textContent"), "\"A\"");
    EXPECT_EQ(json(context, "list.getElementByName('none')"), "undefined");
    EXPECT_EQ(json(context, "list.getAttribute('absent')"), "undefined");
    EXPECT_EQ(json(context, "list.childElements.length"), "4");
    // An element without child elements gives undefined, not an empty array, so scripts must test
    // for it before reading length.
    EXPECT_EQ(json(context, "d.getElementById('c').childElements"), "undefined");
    EXPECT_EQ(json(context, "list.parent.tagName"), "\"body\"");
    // The root's parent is undefined even though the document contains it: parent answers with
    // elements only.
    EXPECT_EQ(json(context, "d.rootElement.parent"), "undefined");
    // The identifier is compared as text, never made into a query.
    EXPECT_EQ(json(context, "d.getElementById(\"a'] | //*[@id='b\")"), "undefined");
    EXPECT_EQ(json(context, "d.getElementById('zz')"), "undefined");
}

TEST_F(KRXJSDOMTest, EachReadGivesANewObjectOverTheSameElement) {
    ASSERT_TRUE(run(context, kPage));
    // Wrappers are not cached, so === cannot tell whether two of them stand for the same element.
    // The state lives in the shared node, as the attribute set through r1 and read through r2
    // shows.
    EXPECT_EQ(json(context, "d.rootElement === d.rootElement"), "false");
    ASSERT_TRUE(run(context, "var r1 = d.rootElement, r2 = d.rootElement; r1.setAttribute('k', 'v');"));
    EXPECT_EQ(json(context, "r2.getAttribute('k')"), "\"v\"");
    EXPECT_EQ(json(context, "r1 instanceof krx.Element && r1 instanceof krx.Node && d instanceof krx.Node"), "true");
}

TEST_F(KRXJSDOMTest, XPathAnswersAreWrappedByKind) {
    ASSERT_TRUE(run(context, kPage));
    EXPECT_EQ(json(context, "d.evaluateXPath('//item').length"), "3");
    // The path is relative, so it is resolved from the list given as context node; item elements
    // are not children of the document itself.
    EXPECT_EQ(json(context, "d.evaluateXPath('item', list).map(function(e){ return e.tagName; })"),
              "[\"item\",\"item\",\"item\"]");
    ASSERT_TRUE(run(context, "var texts = d.evaluateXPath('//item/text()');"));
    // Two, not three, because item c has no text node.
    EXPECT_EQ(json(context, "texts.length"), "2");
    EXPECT_EQ(json(context, "texts[0].tagName"), "undefined");
    EXPECT_EQ(json(context, "texts[0] instanceof krx.Element"), "false");
    EXPECT_EQ(json(context, "texts[0].ownerDocument.rootElement.tagName"), "\"krx\"");
    EXPECT_EQ(json(context, "d.evaluateXPath('//@n').length"), "3");
    // count() yields a number and not a node set. The answer is then an empty array, so the number
    // itself does not reach the script.
    EXPECT_EQ(json(context, "d.evaluateXPath('count(//item)')"), "[]");
    // In XPath each element has at least the implicit xml namespace node, so the expression does
    // match something; such nodes are left out of the answer.
    EXPECT_EQ(json(context, "d.evaluateXPath('//namespace::*').length"), "0");
    // An absolute path leaves the context node and selects the document node, which comes back as
    // a Document and not as a plain Node.
    EXPECT_EQ(json(context, "d.evaluateXPath('/', list)[0] instanceof krx.Document"), "true");
    // A node taken out of the tree is no context for the document.
    ASSERT_TRUE(run(context, "var gone = d.getElementById('b'); gone.removeFromParent();"));
    EXPECT_EQ(raised("d.evaluateXPath('..', gone)"), "\"evaluateXPath failed because context node is not in the document.\"");
}

TEST_F(KRXJSDOMTest, EditsChangeTheDocumentAndReportIt) {
    ASSERT_TRUE(run(context, kPage));
    struct Case {
        const char* edit;
        const char* check;
        const char* expected;
    };
    // The rows build on each other, so their order matters. The list starts with four child
    // elements, which puts tail at index 4; head then goes in at index 0. Moving c behind a gives
    // a, c, b, and only then is b replaced. The replace check evaluates true && 1, hence the
    // expected 1.
    const Case cases[] = {
        {"list.setAttribute('title', 5)", "list.getAttribute('title')", "\"5\""},
        {"list.removeAttribute('id')", "list.getAttribute('id')", "undefined"},
        {"d.getElementById('a').textContent = 'Z<&>'", "d.getElementById('a').textContent", "\"Z<&>\""},
        // A value without text changes nothing, yet counts as a change.
        {"d.getElementById('a').textContent = undefined", "d.getElementById('a').textContent", "\"Z<&>\""},
        {"list.appendChild(d.makeElementNamed('tail'))", "list.childElements[4].tagName", "\"tail\""},
        {"list.insertChildBefore(d.makeElementNamed('head'), d.getElementById('a'))", "list.childElements[0].tagName",
         "\"head\""},
        {"list.insertChildAfter(d.getElementById('c'), d.getElementById('a'))",
         "d.evaluateXPath('//item').map(function(e){ return e.getAttribute('id'); })", "[\"a\",\"c\",\"b\"]"},
        // Old child first, new child second.
        {"list.replaceChild(d.getElementById('b'), d.makeElementNamed('new'))",
         "d.getElementById('b') === undefined && list.getElementsByName('new').length", "1"},
        {"d.getElementById('c').removeFromParent()", "d.getElementById('c')", "undefined"},
    };
    size_t reported = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(raised(c.edit), "\"none\"") << c.edit;
        EXPECT_EQ(json(context, c.check), c.expected) << c.edit;
        // The exact total is compared after each row, so an edit that reports twice or not at all
        // fails on its own row. Moving c, which is already in the tree, counts as one change and
        // not as a removal plus an insertion.
        EXPECT_EQ(reportCount(), ++reported) << c.edit;
    }
    // Held for the whole loop, since reports is read directly here and not through reportCount().
    std::lock_guard guard(lock);
    for (const auto& document : reports) EXPECT_EQ(document, reports.front());
}

TEST_F(KRXJSDOMTest, AnAppendedRequiredImageIsCachedBeforeTheChangeIsReported) {
    ASSERT_TRUE(run(context, kPage));
    // The script goes on at once; the report follows the image's caching (here: failing at once,
    // as no image source is installed), once.
    ASSERT_TRUE(run(context, "var pic = d.makeElementNamed('extra'); pic.setAttribute('required', 'true');"
                             "pic.textContent = 'http://127.0.0.1:9/p.png';"));
    // Taken after pic is built, because setting its attribute and text may have been reported
    // already. Only the append is measured from here.
    const size_t before = reportCount();
    ASSERT_TRUE(run(context, "list.appendChild(pic); var after = 1;"));
    // Shows that appendChild returned and the rest of the script ran, without waiting for the
    // image.
    EXPECT_EQ(json(context, "after"), "1");
    ASSERT_TRUE(runMainUntil([&] { return reportCount() == before + 1; }));
    ASSERT_TRUE(run(context, "var settled = 1;"));
    // Another script has run since the report arrived, which gives a second report a chance to
    // show up; the count must still be one higher.
    EXPECT_EQ(reportCount(), before + 1);
}

TEST_F(KRXJSDOMTest, RefusedEditsReportNothing) {
    ASSERT_TRUE(run(context, kPage));
    const std::string before = json(context, "d.serializeToString()");
    // The root is an ancestor of a, so this append would make the tree contain itself.
    const std::string appendRoot = raised("d.getElementById('a').appendChild(d.rootElement)");
    EXPECT_EQ(appendRoot.rfind("\"appendChild failed. ", 0), 0u) << appendRoot;
    EXPECT_GT(appendRoot.size(), std::string("\"appendChild failed. \"").size());
    // This element belongs to another document, and an append does not bring it over.
    EXPECT_EQ(raised("list.appendChild(krx.parseXML('<x/>').rootElement)").rfind("\"appendChild failed. ", 0), 0u);
    // The reference element must be a child of the list; the root is not. The replaceChild call
    // below breaks the same rule, since the list is not its own child.
    EXPECT_EQ(raised("list.insertChildBefore(d.makeElementNamed('n'), d.rootElement)").rfind("\"insertChildBefore failed. ", 0), 0u);
    EXPECT_EQ(raised("list.replaceChild(list, list.parent)").rfind("\"replaceChild failed. ", 0), 0u);
    EXPECT_EQ(json(context, "d.serializeToString()"), before);
    EXPECT_EQ(reportCount(), 0u);
}

TEST_F(KRXJSDOMTest, RootChangesAndRemovalReportAsTheDocumentSays) {
    ASSERT_TRUE(run(context, kPage));
    // A new root does not count as a change.
    ASSERT_TRUE(run(context, "var old = d.rootElement; var fresh = d.makeElementNamed('fresh'); d.rootElement = fresh;"));
    EXPECT_EQ(json(context, "d.rootElement.tagName"), "\"fresh\"");
    EXPECT_EQ(reportCount(), 0u);
    // Taking out the root reports the document it came from.
    ASSERT_TRUE(run(context, "d.rootElement.removeFromParent();"));
    // The element has no place in the tree once it is removed, so the document to report has to be
    // found independently of that place.
    ASSERT_EQ(reportCount(), 1u);
    EXPECT_EQ(json(context, "d.rootElement"), "undefined");
    // Elements taken out stay usable and can come back.
    ASSERT_TRUE(run(context, "d.rootElement = old; old.getElementById = null;"));
    // The whole old subtree came back with its root. The null assigned to old.getElementById sits
    // on that one Element object and does not disturb the lookup through d.
    EXPECT_EQ(json(context, "d.getElementById('a').textContent"), "\"A\"");
    EXPECT_EQ(json(context, "fresh.parent"), "undefined");
}

TEST_F(KRXJSDOMTest, ASerializedDocumentParsesBackToTheSameDocument) {
    ASSERT_TRUE(run(context, kPage));
    ASSERT_TRUE(run(context, "list.setAttribute('q', 'a\"b<c>&amp;'); d.getElementById('a').textContent = 'x & <y>';"
                             "var again = krx.parseXML(d.serializeToString());"));
    EXPECT_EQ(json(context, "again.serializeToString() === d.serializeToString()"), "true");
    // The value contains the literal text &amp;, so the serializer must escape its ampersand again
    // or it would come back as a bare &. The backslash in the expected text comes from the JSON
    // form of the quote.
    EXPECT_EQ(json(context, "again.getElementById('l').getAttribute('q')"), "\"a\\\"b<c>&amp;\"");
    EXPECT_EQ(json(context, "typeof new krx.Document().serializeToString()"), "\"string\"");
}

TEST_F(KRXJSDOMTest, ScriptMadeObjectsReadNothingAndChangeNothing) {
    ASSERT_TRUE(run(context, "var e = new krx.Element(), n = new krx.Node();"));
    // These objects have no node behind them, so each read gives undefined; JSON writes undefined
    // inside an array as null.
    EXPECT_EQ(json(context, "[e.tagName, e.textContent, e.parent, e.getAttribute('a'), n.ownerDocument]"),
              "[null,null,null,null,null]");
    // Edits on such an object are ignored silently: they neither raise nor report.
    EXPECT_EQ(raised("e.setAttribute('a', 'b'); e.textContent = 'x'; e.removeFromParent()"), "\"none\"");
    // Being an instance of krx.Element is not enough for rootElement. Without a node the object is
    // refused and described as a plain dictionary.
    EXPECT_EQ(raised("new krx.Document().rootElement = e"), "\"rootElement must be an Element but got a dictionary\"");
    EXPECT_EQ(reportCount(), 0u);
}

TEST_F(KRXJSDOMTest, TheDOMExistsInEveryConfiguration) {
    // A fresh context is made for each configuration value from 0 to 3. The delete yields false
    // because the constructor is a permanent property of krx, so a script cannot remove it.
    for (int configuration = 0; configuration < 4; ++configuration) {
        auto other = make(configuration);
        EXPECT_EQ(json(other, "[new krx.Node() instanceof krx.Node, new krx.Element() instanceof krx.Node,"
                              " new krx.Document() instanceof krx.Node, delete krx.Document]"),
                  "[true,true,true,false]")
            << configuration;
    }
}

// What lives on after the script lets go: nodes taken out of a document outlive their wrappers
// and go with the document.
TEST(KRXXMLDocumentJSAdditionsTest, NodesTakenOutLiveAsLongAsTheirDocument) {
    pf::Ref<pf::Error> error;
    auto document = KRXXMLDocument::initWithDataError("<a><b><c>t</c></b><d x='1'/></a>", &error);
    ASSERT_TRUE(document);
    pf::Ref<KRXXMLElement> b = document->rootElement()->childElementByName("b");
    pf::Ref<KRXXMLElement> c = b->childElementByName("c");
    pf::Ref<KRXXMLElement> d = document->rootElement()->childElementByName("d");
    // Takes b out together with its child c, so c keeps its parent although neither is in the
    // document any more.
    KRXXMLElementDetach(*b);
    // Setting text replaces the root's children, which takes d out as well. The next line then
    // edits d while it is detached, which must still work.
    KRXXMLElementSetTextContent(*document->rootElement(), "text");
    KRXXMLElementRemoveAttribute(*d, "x");
    EXPECT_EQ(c->textContent(), "t");
    // Having a parent does not mean being in the document: c still hangs under b, but the chain of
    // parents no longer reaches the root.
    EXPECT_FALSE(KRXXMLNodeIsInDocument(*c));
    ASSERT_TRUE(KRXXMLElementParent(*c));
    EXPECT_EQ(KRXXMLElementParent(*c)->name(), "b");
    EXPECT_EQ(KRXXMLElementParent(*b), nullptr);
    EXPECT_EQ(KRXXMLDocumentXMLData(*document).value_or(""), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>text</a>\n");
    // Moves c from the detached b back under the root. It lands behind the text, giving text
    // followed by the c element.
    ASSERT_TRUE(KRXXMLElementAppendChild(*document->rootElement(), *c, &error));
    EXPECT_TRUE(KRXXMLNodeIsInDocument(*c));
    // Copied before y is set on c, so the copy's text below must lack that attribute; a copy that
    // shared nodes would show it.
    auto copy = KRXXMLDocumentDeepCopy(document);
    ASSERT_TRUE(KRXXMLElementSetAttribute(*c, "y", "2", &error));
    EXPECT_EQ(KRXXMLDocumentXMLData(*copy).value_or(""), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>text<c>t</c></a>\n");
    // The wrappers keep the document; the document keeps what was taken out.
    document = nullptr;
    // From here only the wrappers b, c and d refer to the first document. Reading b's name
    // afterwards proves that a wrapper alone is enough to keep the node's memory valid.
    copy = nullptr;
    EXPECT_EQ(b->name(), "b");
    b = nullptr;
    c = nullptr;
    d = nullptr;
    // A removed xml:id no longer finds its element.
    auto ids = KRXXMLDocument::initWithDataError("<a><b xml:id='i'/></a>", &error);
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->nodesForXPathError("id('i')", nullptr)->size(), 1u);
    // The attribute is named without its xml prefix. Removing it must also drop the entry that
    // id() looks up, or the query would go on finding an element that no longer has the
    // identifier.
    KRXXMLElementRemoveAttribute(*ids->rootElement()->childElementByName("b"), "id");
    EXPECT_EQ(ids->nodesForXPathError("id('i')", nullptr)->size(), 0u);
    // A later edit elsewhere frees what the gone document held.
    auto other = KRXXMLDocument::initWithDataError("<z/>", &error);
    ASSERT_TRUE(other);
    KRXXMLElementDetach(*other->rootElement());
}

}  // namespace
