#include "vaz/vurozu-core/src/XML/BasicNode.h"
#include "vaz/vurozu-core/src/XML/BasicXmlFormatter.h"
#include "vaz/vurozu-core/src/XML/ExpatParser.h"
#include "vaz/vurozu-core/src/XML/SimpleXmlEncoder.h"

#include <gtest/gtest.h>

using namespace duzuraz::xml;

TEST(ExpatParser, BuildsATreeOfElementsWithTheirText) {
    ExpatParser parser;
    auto root = parser.parse("<zado:a x='1'><zado:b>t</zado:b></zado:a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getName(), "");
    EXPECT_EQ(root->getParent(), nullptr);
    ASSERT_EQ(root->getNumChildren(), 1u);
    const INode* a = root->getChild(0);
    EXPECT_EQ(a->getName(), "zado:a");
    EXPECT_EQ(a->getAttributes(), (INode::Attributes{{"x", "1"}}));
    EXPECT_EQ(a->getValue(), "");
    EXPECT_EQ(a->getParent(), root.get());
    ASSERT_EQ(a->getNumChildren(), 1u);
    EXPECT_EQ(a->getChild(0)->getValue(), "t");
    EXPECT_EQ(a->getChild(1), nullptr);

    root = parser.parse("<zado:a>\n  <zado:b>t</zado:b></zado:a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getChild(0)->getValue(), "\n  ");

    struct Case { const char* text; const char* value; };
    for (const Case& c : {Case{"<a>1 &lt; 2</a>", "1 < 2"}, Case{"<a><![CDATA[x<y]]></a>", "x<y"},
                          Case{"<?xml version=\"1.0\"?><!-- c --><a>v<?pi x?></a>", "v"}}) {
        root = parser.parse(c.text);
        ASSERT_TRUE(root) << c.text;
        EXPECT_EQ(root->getChild(0)->getValue(), c.value);
    }
}

TEST(ExpatParser, RefusesBrokenDocumentsAndDocumentTypesThenParsesAgain) {
    ExpatParser parser;
    for (const char* bad : {"<a>", "<a></b>", "", "not xml",
                            "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", "<!DOCTYPE a><a/>"})
        EXPECT_FALSE(parser.parse(bad)) << bad;
    auto root = parser.parse("<ok/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getChild(0)->getName(), "ok");

    // Nesting past the limit is refused rather than built, however deep the document goes.
    auto nested = [](size_t depth) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) text += "<a>";
        for (size_t i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    EXPECT_TRUE(parser.parse(nested(ExpatParser::kMaximumDepth)));
    EXPECT_FALSE(parser.parse(nested(ExpatParser::kMaximumDepth + 1)));
    EXPECT_FALSE(parser.parse(nested(200000)));
    EXPECT_TRUE(parser.parse("<ok/>")) << "the parser is usable again";
}

TEST(BasicNode, AVeryDeepTreeIsFreedWithoutRecursion) {
    auto root = std::make_unique<BasicNode>();
    BasicNode* tip = root.get();
    for (int i = 0; i < 300000; ++i) {
        auto child = std::make_shared<BasicNode>("a", INode::Attributes{}, "");
        tip->addChild(child);
        tip = child.get();
    }
    root.reset();  // a recursive destructor would run the stack out here
    SUCCEED();
}

TEST(BasicXmlFormatter, IndentsByFourSpacesPerLevel) {
    BasicXmlFormatter formatter;
    EXPECT_EQ(formatter.format("<a><b>x</b><c/><d></d></a>"), "<a>\n    <b>x</b>\n    <c/>\n    <d/>\n</a>");
    EXPECT_EQ(formatter.format("<r k=\"v\"><s><t>1</t></s></r>"), "<r k=\"v\">\n    <s>\n        <t>1</t>\n    </s>\n</r>");
    EXPECT_EQ(formatter.format("<a><b>x</b>"), "<a>\n    <b>x</b>");
}

TEST(SimpleXmlEncoder, EscapesAndWritesOneReferencePerCharacter) {
    struct Case { std::string text; std::string encoded; };
    const Case cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"it's >", "it&apos;s &gt;"},
        {"\xC3\xA9", "&#233;"},
        {"\xE2\x82\xAC", "&#8364;"},
        {"\xF0\x9F\x98\x80", "&#128512;"},
        {"a\tb\nc\r", "a\tb\nc\r"},
        {std::string("a\x01\x1F" "b\0c", 6), "abc"},
        // A sequence cut short by the end ends the text; a stray continuation byte is dropped; the
        // bytes after a lead are taken as they come.
        {"ab\xC3", "ab"},
        {"ab\xE2\x82", "ab"},
        {"\x80x\xBF", "x"},
        {"\xC3(z", "&#232;z"},
        {"\xC0\xAF", "&#47;"},
        {"\xF8\x88\x80\x80", "&#32768;"},
        // A character no XML document may hold, even as a reference, is the replacement character.
        {std::string("\xC0\x80", 2), "&#65533;"},
        {"\xED\xA0\x80", "&#65533;"},
        {"\xEF\xBF\xBF", "&#65533;"},
        {"\xF7\xBF\xBF\xBF", "&#65533;"},
    };
    for (const Case& c : cases) EXPECT_EQ(SimpleXmlEncoder::encode(c.text), c.encoded) << c.text;
}
