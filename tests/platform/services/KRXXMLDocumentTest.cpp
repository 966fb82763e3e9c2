#include "platform/services/KRXXMLDocument.h"

#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

pf::Ref<KRXXMLDocument> parse(const std::string& text, pf::Ref<pf::Error>* error = nullptr) {
    return KRXXMLDocument::initWithDataError(text, error);
}

std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

TEST(KRXXMLDocument, RefusesHostileAndBrokenInputWithItsCode) {
    vtest::TestRoot root;
    const std::string secretPath = root.pathFor("secret.txt");
    std::ofstream(secretPath) << "SECRET-CONTENT";

    std::string oversized(kKRXXMLMaximumDocumentSize + 1, ' ');
    oversized.replace(0, 3, "<a>");
    oversized.replace(oversized.size() - 4, 4, "</a>");

    struct Case {
        const char* what;
        std::string text;
        int64_t code;
    };
    const Case cases[] = {
        {"unclosed tag", "<krx><body>", kKRXXMLErrorParseFailed},
        {"empty input", "", kKRXXMLErrorParseFailed},
        {"external entity",
         "<!DOCTYPE krx [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><krx>&x;</krx>",
         kKRXXMLErrorDTDRefused},
        {"external DTD", "<!DOCTYPE krx SYSTEM \"http://127.0.0.1:1/krx.dtd\"><krx/>",
         kKRXXMLErrorDTDRefused},
        {"entity expansion",
         "<!DOCTYPE k [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><k>&b;</k>",
         kKRXXMLErrorDTDRefused},
        {"16 MiB and one byte", oversized, kKRXXMLErrorTooLarge},
        {"300 nested elements", nested(300), kKRXXMLErrorParseFailed},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(parse(c.text, &error)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), KRXXMLErrorDomain) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
        EXPECT_FALSE(error->localizedDescription().empty()) << c.what;
        EXPECT_EQ(error->localizedDescription().find("SECRET"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(parse(nested(200))) << "ordinary nesting stays allowed";
}

TEST(KRXXMLDocument, ReadsElementsAttributesAndText) {
    auto document = parse(
        "<krx><body id=\"b\" empty=\"\"><item n=\"1\">one</item>text<Item n=\"x\"/>"
        "<item n=\"2\"><b>t</b>wo</item></body></krx>");
    ASSERT_TRUE(document);
    auto body = document->rootElement()->childElementByName("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->name(), "body");
    EXPECT_EQ(body->attributeValueForName("id"), "b");
    EXPECT_EQ(body->attributeValueForName("empty"), "");
    EXPECT_EQ(body->attributeValueForName("missing"), std::nullopt);

    auto items = body->childElementsByName("item");
    ASSERT_EQ(items.size(), 2u) << "names are matched case-sensitively";
    EXPECT_EQ(items[0]->attributeValueForName("n"), "1");
    EXPECT_EQ(items[1]->textContent(), "two");
    EXPECT_EQ(body->childElementByName("item")->textContent(), "one");
    EXPECT_FALSE(body->childElementByName("ITEM"));
    EXPECT_EQ(body->childElements().size(), 3u);

    auto nodes = body->childNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_FALSE(nodes[1]->isElement());
    EXPECT_EQ(nodes[1]->textContent(), "text");
    EXPECT_EQ(nodes[1]->ownerDocument(), document);
}

TEST(KRXXMLDocument, ElementsKeepTheirDocumentAndItsAssociatedObject) {
    pf::Ref<KRXXMLElement> item;
    pf::Weak<KRXXMLDocument> watched;
    {
        auto document = parse("<a><item>kept</item></a>");
        watched = document;
        document->setAssociatedObject(pf::make<pf::Error>("d", 7));
        item = document->rootElement()->childElementByName("item");
    }
    ASSERT_TRUE(watched.strongRef());
    EXPECT_EQ(item->textContent(), "kept");
    auto associated = pf::dynamicCast<pf::Error>(item->ownerDocument()->associatedObject());
    ASSERT_TRUE(associated);
    EXPECT_EQ(associated->code(), 7);
    item = nullptr;
    EXPECT_FALSE(watched.strongRef());
}

constexpr const char* kSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="a"><xs:complexType><xs:sequence>
    <xs:element name="b" maxOccurs="2"/>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)";

TEST(KRXXMLSchema, ValidatesWithTheFirstViolationInTheError) {
    pf::Ref<pf::Error> error;
    auto schema = KRXXMLSchema::initWithSchemaDataError(kSchema, &error);
    ASSERT_TRUE(schema) << (error ? error->localizedDescription() : "");
    EXPECT_TRUE(schema->validateDocumentError(*parse("<a><b/></a>"), &error));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(schema->validateDocumentError(*parse("<a><b/><b/><b/></a>"), &error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kKRXXMLErrorSchemaViolation);
    EXPECT_NE(error->localizedDescription().find("'b'"), std::string::npos)
        << error->localizedDescription();
    EXPECT_EQ(error->userInfo().objectForKey(KRXXMLErrorLineKey).intValue(), 1);
}

TEST(KRXXMLSchema, RefusesSchemasThatAreBrokenOrReachOutside) {
    vtest::TestRoot root;
    const std::string included = root.pathFor("other.xsd");
    std::ofstream(included) << kSchema;
    struct Case {
        const char* what;
        std::string text;
        int64_t code;
    };
    const Case cases[] = {
        {"not XML", "<xs:schema", kKRXXMLErrorParseFailed},
        {"DOCTYPE", std::string("<!DOCTYPE xs:schema []>") + kSchema, kKRXXMLErrorDTDRefused},
        {"not a schema", "<a/>", kKRXXMLErrorNoUsableSchema},
        {"include of a file",
         "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"" +
             included + "\"/></xs:schema>",
         kKRXXMLErrorNoUsableSchema},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        testing::internal::CaptureStderr();
        auto schema = KRXXMLSchema::initWithSchemaDataError(c.text, &error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        if (c.code == kKRXXMLErrorNoUsableSchema && schema) {
            // libxml2 may accept an include it could not load as an empty schema; it must
            // then know none of the included declarations.
            EXPECT_FALSE(schema->validateDocumentError(*parse("<a><b/></a>"), nullptr)) << c.what;
            continue;
        }
        EXPECT_FALSE(schema) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what;
    }
}

TEST(KRXXMLSchema, OneSchemaValidatesOnSeveralThreadsAtOnce) {
    auto schema = KRXXMLSchema::initWithSchemaDataError(kSchema, nullptr);
    ASSERT_TRUE(schema);
    auto good = parse("<a><b/></a>");
    auto bad = parse("<a><c/></a>");
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                pf::Ref<pf::Error> error;
                if (!schema->validateDocumentError(*good, nullptr)) ++wrong[t];
                if (schema->validateDocumentError(*bad, &error) || !error ||
                    error->code() != kKRXXMLErrorSchemaViolation)
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
