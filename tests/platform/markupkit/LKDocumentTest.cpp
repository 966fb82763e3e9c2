#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKDOMSchema.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/markupkit/LKViewElementFactory.h"
#include "platform/markupkit/URLLKAdditions.h"
#include "platform/services/KRXXMLDocument.h"
#include "tests/platform/markupkit/MarkupKitTestSupport.h"
#include "tests/support/TestRoot.h"

#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace {

const char* kBaseURL = "https://127.0.0.1:8443/a/app.js";

const char* kStackDocument =
    "<document><stackTemplate id=\"s\"><collectionList><shelf rowHeight=\"rh3\"><section><lockup>"
    "<img src=\"p.png\" width=\"200\" height=\"300\" placeholder=\"resource://pl1\"/>"
    "<title maxLines=\"2\" textAlign=\"center\">A<span>B</span></title>"
    "</lockup></section></shelf></collectionList></stackTemplate></document>";

pf::Ref<LKAppDocument> parse(const std::string& text, pf::Ref<pf::Error>* error = nullptr) {
    vtest::registerShellElements();
    return LKAppDocument::documentWithDataURLError(text, pf::URL::URLWithString(kBaseURL), error);
}

// The first element of a given name, depth first.
pf::Ref<LKViewElement> find(const pf::Ref<LKViewElement>& element, const std::string& name) {
    if (element->elementName() == name) return element;
    for (const auto& child : element->children()) {
        if (auto found = find(child, name)) return found;
    }
    return nullptr;
}

void collectTypes(const pf::Ref<LKViewElement>& element, std::vector<int64_t>& types) {
    types.push_back(element->elementType());
    for (const auto& child : element->children()) collectTypes(child, types);
}

TEST(LKAppDocument, BuildsTheRegisteredClassesAndReadsTheirProperties) {
    auto document = parse(kStackDocument);
    ASSERT_TRUE(document);
    auto stack = document->templateElement();
    ASSERT_TRUE(stack->isKindOfClass(LKStackTemplate::elementClass()));
    EXPECT_EQ(document->identifier(), "s");
    EXPECT_FALSE(document->isUpdated());

    std::vector<int64_t> types;
    collectTypes(stack, types);
    EXPECT_EQ(types, (std::vector<int64_t>{130, 20, 117, 107, 66, 49, 136}));
    std::vector<pf::Ref<LKViewElement>> all{stack};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->updateType(), 3) << all[i]->elementName();
        for (const auto& child : all[i]->children()) all.push_back(child);
    }

    auto list = stack->elementForProperty("collectionList");
    ASSERT_TRUE(list);
    auto collections = list->elementsForProperty("collections");
    auto shelf = find(stack, "shelf");
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0], shelf);
    EXPECT_EQ(shelf->stringForProperty("rowHeight"), "rh3");
    EXPECT_EQ(shelf->parent(), list);

    auto lockup = find(stack, "lockup");
    auto image = pf::dynamicCast<LKImageElement>(lockup->elementForProperty("image"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->url().absoluteString(), "https://127.0.0.1:8443/a/p.png");
    EXPECT_EQ(image->width(), 200);
    EXPECT_EQ(image->height(), 300);
    EXPECT_TRUE(krx_isResourceURL(image->placeholderURL()));
    EXPECT_EQ(krx_resourceName(image->placeholderURL()), "pl1");

    auto title = pf::dynamicCast<LKTextElement>(lockup->elementForProperty("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "AB");
    auto runs = title->text();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].location, 1u);
    EXPECT_EQ(runs[0].length, 1u);
    EXPECT_TRUE(runs[0].attributes.dictionaryValue().count(LKTextElementAttributeSpan));
    EXPECT_EQ(title->maxLines(), 2);
    EXPECT_EQ(title->alignment(), 2);
    EXPECT_EQ(title->accessibilityText(), "AB");
}

TEST(LKAppDocument, CollectionsWithoutSectionsGiveOneSectionOfTheirItems) {
    auto document = parse("<document><stackTemplate><collectionList><shelf><header><title>H</title></header>"
                          "<lockup id=\"1\"/><lockup id=\"2\"/></shelf></collectionList></stackTemplate></document>");
    ASSERT_TRUE(document);
    auto shelf = pf::dynamicCast<LKCollectionElement>(find(document->templateElement(), "shelf"));
    ASSERT_TRUE(shelf);
    auto sections = shelf->sections();
    ASSERT_EQ(sections.size(), 1u);
    auto items = sections[0]->items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->elementID(), "1");
    EXPECT_EQ(items[1]->elementID(), "2");
    EXPECT_EQ(sections[0]->elementType(), 107);
    // Asked again, the kit's section is the same object.
    EXPECT_EQ(shelf->sections()[0], sections[0]);
    EXPECT_TRUE(shelf->elementForProperty("header"));
}

TEST(LKAppDocument, ScalarsReadOnlyTheirExactFormElseTheDefault) {
    struct Case {
        const char* element;
        const char* attribute;
        const char* value;
        const char* property;
        pf::Value expected;
    };
    const Case cases[] = {
        {"title", "maxLines", "x", "maxLines", int64_t(-1)},
        {"title", "maxLines", "3", "maxLines", int64_t(3)},
        {"title", "maxLines", " 3", "maxLines", int64_t(-1)},
        {"title", "textAlign", "right", "alignment", int64_t(3)},
        {"title", "textAlign", "justified", "alignment", int64_t(0)},
        {"title", "color", "#FF8000", "color", int64_t(0xFF8000FF)},
        {"title", "color", "#ff800080", "color", int64_t(0xFF800080)},
        {"title", "color", "red", "color", pf::Value()},
        {"img", "width", "12.5", "width", 12.5},
        {"img", "width", "x", "width", 0.0},
        {"img", "width", "1e400", "width", 0.0},
        {"img", "width", "12,5", "width", 0.0},
        {"lockup", "disabled", "true", "isDisabled", true},
        {"lockup", "disabled", "yes", "isDisabled", false},
        {"lockup", "disabled", "TRUE", "isDisabled", false},
        {"img", "src", "//127.0.0.2/b.png", "url", "https://127.0.0.2/b.png"},
        {"img", "src", "../c.png", "url", "https://127.0.0.1:8443/c.png"},
    };
    // A comma-decimal process locale must not change how numbers read.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases) {
        std::string text = std::string("<document><stackTemplate><") + c.element + " " + c.attribute + "=\"" +
                           c.value + "\"/></stackTemplate></document>";
        auto document = parse(text);
        ASSERT_TRUE(document) << text;
        auto element = document->templateElement()->children().at(0);
        EXPECT_EQ(element->valueForProperty(c.property), c.expected) << c.element << " " << c.value;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LKAppDocument, UnregisteredNamesArePlainElementsOfTypeZero) {
    auto document = parse("<document><stackTemplate><marquee speed=\"3\"/></stackTemplate></document>");
    ASSERT_TRUE(document);
    auto element = document->templateElement()->children().at(0);
    EXPECT_EQ(element->elementType(), 0);
    EXPECT_EQ(&element->viewElementClass(), &LKViewElement::elementClass());
    EXPECT_TRUE(element->valueForProperty("speed").isNull());
}

TEST(LKAppDocument, KeyedValuesStayOnTheElement) {
    auto document = parse(kStackDocument);
    auto lockup = find(document->templateElement(), "lockup");
    EXPECT_TRUE(lockup->objectForKeyedSubscript("control").isNull());
    lockup->setObjectForKeyedSubscript(pf::Value(7), "control");
    EXPECT_EQ(find(document->templateElement(), "lockup")->objectForKeyedSubscript("control"), pf::Value(7));
    lockup->setObjectForKeyedSubscript(pf::Value(), "control");
    EXPECT_TRUE(lockup->objectForKeyedSubscript("control").isNull());
}

TEST(LKAppDocument, RefusesWhatIsNotOneTemplateInADocument) {
    std::string oversized(kKRXXMLMaximumDocumentSize + 1, ' ');
    const std::string start = "<document><stackTemplate>";
    const std::string end = "</stackTemplate></document>";
    oversized.replace(0, start.size(), start);
    oversized.replace(oversized.size() - end.size(), end.size(), end);
    struct Case {
        const char* what;
        std::string text;
        const char* domain;
        int64_t code;
    };
    const Case cases[] = {
        {"other root", "<page><stackTemplate/></page>", LKAppDocumentErrorDomain, kLKAppDocumentErrorNotADocument},
        {"no template", "<document><head/></document>", LKAppDocumentErrorDomain, kLKAppDocumentErrorNotADocument},
        {"two templates", "<document><stackTemplate/><listTemplate/></document>", LKAppDocumentErrorDomain,
         kLKAppDocumentErrorNotADocument},
        {"not well formed", "<document><stackTemplate></document>", KRXXMLErrorDomain, kKRXXMLErrorParseFailed},
        {"doctype", "<!DOCTYPE document [<!ENTITY x \"y\">]><document><stackTemplate/></document>",
         KRXXMLErrorDomain, kKRXXMLErrorDTDRefused},
        {"16 MiB + 1", oversized, KRXXMLErrorDomain, kKRXXMLErrorTooLarge},
    };
    for (const Case& c : cases) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(parse(c.text, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), c.domain) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
    }
    auto withHead = parse("<document><head><title>T</title></head><listTemplate id=\"l\"/></document>");
    ASSERT_TRUE(withHead);
    EXPECT_EQ(withHead->identifier(), "l");
    EXPECT_EQ(withHead->headElement()->elementType(), 47);
}

TEST(URLLKAdditions, NamesOnlyPlainResourceURLs) {
    struct Case {
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        {"resource://pl1", "pl1"},         {"RESOURCE://pl7/", "pl7"},      {"Resource://extras_Stamp-2.x", "extras_Stamp-2.x"},
        {"resource://../x", ""},           {"resource://..", ""},           {"resource://.", ""},
        {"resource:pl1", ""},              {"https://h/x", ""},             {"resource://", ""},
        {"resource://a/b", ""},            {"resource://pl1//", ""},        {"resource://pl%31", ""},
        {"resource://pl1?x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(krx_resourceName(std::string(c.url)), c.name) << c.url;
        EXPECT_EQ(krx_isResourceURL(std::string(c.url)), *c.name != 0) << c.url;
    }
    EXPECT_EQ(krx_resourceName(pf::URL::URLWithString("resource://pl1")), "pl1");
}

int xmllintVerdict(const std::string& text) {
    vtest::TestRoot root;
    const std::string path = root.pathFor("doc.xml");
    std::ofstream(path) << text;
    const std::string command = "xmllint --noout --schema " + vtest::markupSchemaPath() + " " + path + " 2>/dev/null";
    return std::system(command.c_str());
}

TEST(LKDOMSchema, AgreesWithXmllintOnTheVocabulary) {
    auto schema = LKDOMSchema::initWithSchemaData(vtest::readFile(vtest::markupSchemaPath()));
    ASSERT_TRUE(schema);
    struct Case {
        const char* what;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"the stack document", kStackDocument, true},
        {"head and any attribute", "<document><head/><listTemplate x-any=\"1\"><list><section><listItemLockup>"
                                   "<title>T</title></listItemLockup></section></list></listTemplate></document>", true},
        {"a playlist", "<document><playlist><video src=\"v.m3u8\"/></playlist></document>", true},
        {"unknown element", "<document><stackTemplate><marquee/></stackTemplate></document>", false},
        {"second template", "<document><stackTemplate/><listTemplate/></document>", false},
        {"template inside an element", "<document><stackTemplate><listTemplate/></stackTemplate></document>", false},
        {"element as template", "<document><lockup/></document>", false},
    };
    for (const Case& c : cases) {
        auto document = LKAppDocument::documentWithDataURLError(c.text, pf::URL::URLWithString(kBaseURL), nullptr);
        bool valid = false;
        pf::Ref<pf::Error> error;
        if (document) valid = schema->validateDocumentError(*document, &error);
        if (!document) {
            // Documents the kit refuses outright must be ones the schema refuses too.
            EXPECT_FALSE(c.valid) << c.what;
        } else {
            EXPECT_EQ(valid, c.valid) << c.what;
            if (!valid) {
                EXPECT_TRUE(error) << c.what;
            }
        }
        EXPECT_EQ(xmllintVerdict(c.text) == 0, c.valid) << c.what;
    }
    EXPECT_FALSE(LKDOMSchema::initWithSchemaData("garbage"));
    EXPECT_FALSE(LKDOMSchema::initWithSchemaData("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                                 "<xs:element name=\"a\" type=\"nothere\"/></xs:schema>"));
}

TEST(LKViewElementFactory, EveryRegisteredNameIsInTheSchema) {
    vtest::registerShellElements();
    auto schema = LKDOMSchema::initWithSchemaData(vtest::readFile(vtest::markupSchemaPath()));
    ASSERT_TRUE(schema);
    for (const LKElementRegistration& row : LKShellElementRegistrations()) {
        const std::string name = row.name;
        const bool isTemplate = pf::hasSuffix(name, "Template") || name == LKElementKeyPlaylist;
        std::string text;
        if (name == LKElementKeyHead) {
            text = "<document><head/><stackTemplate/></document>";
        } else if (isTemplate) {
            text = "<document><" + name + "/></document>";
        } else {
            text = "<document><stackTemplate><" + name + "/></stackTemplate></document>";
        }
        auto document = parse(text);
        ASSERT_TRUE(document) << name;
        EXPECT_TRUE(schema->validateDocumentError(*document, nullptr)) << name;
        auto element = name == LKElementKeyHead ? document->headElement()
                       : isTemplate             ? document->templateElement()
                                                : document->templateElement()->children().at(0);
        EXPECT_EQ(element->elementType(), row.type) << name;
        EXPECT_EQ(&element->viewElementClass(), &row.cls) << name;
        // A template is refused where an element stands, and an element where the template does.
        std::string misplaced = isTemplate ? "<document><stackTemplate><" + name + "/></stackTemplate></document>"
                                           : "<document><" + name + "/></document>";
        // A slideshow stands in both places: inside a template, or as a document's template.
        if (name != LKElementKeyHead && name != LKElementKeySlideshow) {
            auto wrong = parse(misplaced);
            ASSERT_TRUE(wrong) << name;
            EXPECT_FALSE(schema->validateDocumentError(*wrong, nullptr)) << name;
        }
    }
}

}  // namespace
