/*
 * Writes records to XML and reads them back, checking the exact text and the result of every kind
 * of read. The tests describe a record by giving TestEntity one function for writing and one for
 * reading, and the archive calls these when the record is streamed with << or >>. Nested records
 * come from streaming another entity inside such a function. On input a record is found by its
 * prefixed name, and its read function then takes child records or primitive text from inside that
 * element.
 */
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"
#include "vaz/vurozu-core/src/Archiving/xml/XmlInputArchive.h"
#include "vaz/vurozu-core/src/XML/ExpatParser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace duzuraz::archiving;

namespace {

// An entity whose content is given by the test.
class TestEntity : public Entity {
public:
    // Either function may be left out: the entity then writes no content, and a read of it
    // succeeds without looking at the content.
    explicit TestEntity(const std::string& name, std::function<void(OutputArchive&)> write = {},
                        std::function<bool(InputArchive&)> read = {})
        : Entity(name), mWrite(std::move(write)), mRead(std::move(read)) {}
    void writeValue(OutputArchive& archive) const override {
        if (mWrite) mWrite(archive);
    }
    bool readValue(InputArchive& archive) override { return mRead ? mRead(archive) : true; }

private:
    std::function<void(OutputArchive&)> mWrite;
    std::function<bool(InputArchive&)> mRead;
};

// Passing an empty ns gives element names without prefix or colon.
std::string written(const IRecord& record, const std::string& ns = "zado") {
    xml::SimpleXmlOutputArchive archive(ns);
    archive << record;
    return archive.getXml();
}

// Reads one primitive from inside an element named v. The pair holds the result of that primitive
// read and the value afterwards; starting from a given initial value shows whether a read left the
// variable untouched.
template <typename T>
std::pair<bool, T> readPrimitive(const std::string& document, T initial) {
    auto archive = ArchiveFactory::getInputArchive(document);
    T value = initial;
    bool result = false;
    TestEntity record("v", {}, [&](InputArchive& in) {
        result = in >> value;
        // The record reports success whatever the primitive read gave, so the check below covers
        // finding the element and the pair covers its text.
        return true;
    });
    EXPECT_TRUE(*archive >> record);
    return {result, value};
}

}  // namespace

TEST(Entity, AttributesAreReplacedAsAWhole) {
    TestEntity entity("e");
    entity.setAttribute("a", "");
    EXPECT_EQ(entity.getAttribute("a"), "");
    // A missing attribute and an empty one both read as an empty string, so getAttribute cannot
    // tell them apart.
    EXPECT_EQ(entity.getAttribute("missing"), "");
    entity.setAttribute("b", "2");
    entity.setAttributes({});
    EXPECT_TRUE(entity.getAttributes().empty());
}

TEST(SimpleXmlOutputArchive, WritesTheRequestOfTheProtocolExactly) {
    TestEntity esn("esn", [](OutputArchive& out) { out << std::string("A&B"); });
    // Child elements and bare text may be mixed: the 7 follows the esn element directly, with
    // nothing between them.
    TestEntity request("request", [&](OutputArchive& out) { out << esn << 7u; });
    request.setAttribute("version", "2.11");
    request.setAttribute("lang", "en");
    // The attributes come out sorted by name, so lang stands before version although it was set
    // later.
    EXPECT_EQ(written(request),
              "<zado:request lang=\"en\" version=\"2.11\"><zado:esn>A&amp;B</zado:esn>7</zado:request>");
}

TEST(SimpleXmlOutputArchive, PrimitivesEmptyElementsAndEscaping) {
    EXPECT_EQ(written(TestEntity("name")), "<zado:name/>");
    EXPECT_EQ(written(TestEntity("name", [](OutputArchive& out) { out << std::string(); })), "<zado:name/>");
    EXPECT_EQ(written(TestEntity("name"), ""), "<name/>");

    TestEntity quoted("q");
    // The bytes C3 A9 are the UTF-8 form of code point 233 and come out as one numeric reference,
    // not as two.
    quoted.setAttribute("t", "a<\"b'>&\xC3\xA9");
    EXPECT_EQ(written(quoted), "<zado:q t=\"a&lt;&quot;b&apos;&gt;&amp;&#233;\"/>");

    struct Case { std::function<void(OutputArchive&)> write; const char* text; };
    // Floats are written with six significant digits, so 123456.7 becomes 123457, and the char
    // types are written as numbers, not as characters.
    const Case cases[] = {
        {[](OutputArchive& o) { o << true; }, "true"},
        {[](OutputArchive& o) { o << 0.5f; }, "0.5"},
        {[](OutputArchive& o) { o << 123456.7f; }, "123457"},
        {[](OutputArchive& o) { o << 1e10f; }, "1e+10"},
        {[](OutputArchive& o) { o << 1e-5f; }, "1e-05"},
        {[](OutputArchive& o) { o << -9000000000LL; }, "-9000000000"},
        {[](OutputArchive& o) { o << static_cast<signed char>(-5); }, "-5"},
        {[](OutputArchive& o) { o << static_cast<unsigned char>(200); }, "200"},
        {[](OutputArchive& o) { o << "lit" << int64_t{3}; }, "lit3"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(TestEntity("v", c.write)), std::string("<zado:v>") + c.text + "</zado:v>");

    TestEntity twice("list", [](OutputArchive& out) { out << TestEntity("i") << TestEntity("i"); });
    EXPECT_EQ(written(twice), "<zado:list><zado:i/><zado:i/></zado:list>");
}

TEST(XmlInputArchive, ReadsRepeatedElementsInDocumentOrderAndFalsePastTheEnd) {
    auto archive = ArchiveFactory::getInputArchive(
        "<zado:r><zado:a>1</zado:a><zado:b>x</zado:b><zado:a>2</zado:a><a>9</a></zado:r>");
    std::vector<std::string> seen;
    // Both start as true, so the checks at the end fail if the reads are not reached.
    bool thirdA = true, bareA = true;
    auto text = [&](const std::string& name) {
        return TestEntity(name, {}, [&](InputArchive& in) {
            std::string value;
            if (!(in >> value)) return false;
            seen.push_back(value);
            return true;
        });
    };
    TestEntity r("r", {}, [&](InputArchive& in) {
        // The entities are read in a different order from the document: b first, then the two a
        // elements. Each name keeps its own place, so reading b does not lose the a that stands
        // before it.
        TestEntity b = text("b"), a1 = text("a"), a2 = text("a"), a3 = text("a");
        in >> b;
        in >> a1;
        in >> a2;
        thirdA = in >> a3;
        TestEntity unprefixed = text("a");
        bareA = in >> unprefixed;
        return true;
    });
    EXPECT_TRUE(*archive >> r);
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "1", "2"}));
    EXPECT_FALSE(thirdA);
    EXPECT_FALSE(bareA);  // the element <a> without the prefix is not zado:a
    // The one r element has been used up by the first read, so a second read of that name fails.
    TestEntity again("r");
    EXPECT_FALSE(*archive >> again);
}

TEST(XmlInputArchive, PrimitiveReadsReportWhetherThereWasText) {
    // An element without text fails a number read and leaves the 5 alone, whereas a string read
    // succeeds and empties the variable.
    EXPECT_EQ(readPrimitive<int>("<zado:v/>", 5), std::make_pair(false, 5));
    EXPECT_EQ(readPrimitive<std::string>("<zado:v/>", "old"), std::make_pair(true, std::string()));
    EXPECT_EQ(readPrimitive<int>("<zado:v> 42 </zado:v>", 0), std::make_pair(true, 42));
    EXPECT_EQ(readPrimitive<int>("<zado:v>4x</zado:v>", 0), std::make_pair(true, 4));
    // True means that there was text, not that it was a number: abc and the overflowing value both
    // report true and leave the 7 in place.
    EXPECT_EQ(readPrimitive<int>("<zado:v>abc</zado:v>", 7), std::make_pair(true, 7));
    EXPECT_EQ(readPrimitive<int>("<zado:v>99999999999</zado:v>", 7), std::make_pair(true, 7));
    // The number is narrowed to eight bits: 300 - 256 = 44.
    EXPECT_EQ(readPrimitive<unsigned char>("<zado:v>300</zado:v>", 0), std::make_pair(true, static_cast<unsigned char>(44)));
    EXPECT_EQ(readPrimitive<bool>("<zado:v>true</zado:v>", false), std::make_pair(true, true));
    // For a bool the text 1 reads as false, unlike the word true.
    EXPECT_EQ(readPrimitive<bool>("<zado:v>1</zado:v>", false), std::make_pair(true, false));
    EXPECT_EQ(readPrimitive<float>("<zado:v>2.5e1</zado:v>", 0.0f), std::make_pair(true, 25.0f));
    // The text on both sides of the child element is joined: a newline and two spaces, then a
    // newline.
    EXPECT_EQ(readPrimitive<std::string>("<zado:v>\n  <zado:c/>\n</zado:v>", ""), std::make_pair(true, std::string("\n  \n")));
}

TEST(XmlInputArchive, OnePrimitiveReadPerElementAndAttributesReplaced) {
    auto archive = ArchiveFactory::getInputArchive("<zado:v k=\"1\">5</zado:v>");
    int first = 0, second = 0;
    std::string asText;
    TestEntity record("v", {}, [&](InputArchive& in) {
        in >> asText;
        // The string read before this did not use the text up, so the number can still be read
        // from it; after the number read nothing is left for a second one.
        EXPECT_TRUE(in >> first);
        EXPECT_FALSE(in >> second);
        return false;
    });
    record.setAttribute("old", "x");
    // The false returned by the read function comes through as the result, yet the attributes have
    // been replaced by those of the document.
    EXPECT_FALSE(*archive >> record);
    EXPECT_EQ(asText, "5");
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(record.getAttributes(), (IRecord::Attributes{{"k", "1"}}));
}

TEST(ArchiveFactory, UnparsableTextGivesAnArchiveThatReadsNothing) {
    // Well-formed text nested 200000 levels deep, enough to exhaust the stack of a parser or tree
    // walk that recurses per level. It has to be turned down like the empty and the unclosed text.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<zado:a>";
    for (int i = 0; i < 200000; ++i) deep += "</zado:a>";
    for (const std::string& text : {std::string(), std::string("<zado:a>"), deep}) {
        // A failed parse still gives an archive that can be used; the failure shows as false from
        // the reads.
        auto archive = ArchiveFactory::getInputArchive(text);
        TestEntity a("a");
        std::string value;
        int number = 0;
        EXPECT_FALSE(*archive >> a);
        EXPECT_FALSE(*archive >> value);
        EXPECT_FALSE(*archive >> number);
    }
    auto buffered = ArchiveFactory::getBufferedOutputArchive();
    EXPECT_EQ(buffered->getBuffer(), "");
    *buffered << TestEntity("ping");
    EXPECT_EQ(buffered->getBuffer(), "<zado:ping/>");
}
