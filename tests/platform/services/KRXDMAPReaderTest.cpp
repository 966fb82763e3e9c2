/*
 * Reads back with KRXDMAPReader what KRXDMAPBuffer writes, then feeds the reader hand-built bodies
 * on both sides of its limits. readerWithData turns a body into a tree of elements, or returns
 * null and fills in a reason.
 */
#include "platform/services/KRXDMAPReader.h"

#include "platform/services/KRXDMAPBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

pf::Bytes bytesOf(const std::string& text) { return pf::Bytes(text.begin(), text.end()); }

// Builds an eight-byte element header by hand: four code bytes, then the length with its high byte
// first, so 9 becomes 00 00 00 09. The code must point to at least four characters. Nothing ties
// the length to a real value, which lets the cases below claim a false one.
std::string header(const char* code, uint32_t length) {
    std::string h(code, 4);
    for (int shift = 24; shift >= 0; shift -= 8) h.push_back(char((length >> shift) & 0xff));
    return h;
}

}  // namespace

TEST(KRXDMAPReader, ReadsWhatTheBufferWrites) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t adbs = buffer->addHeader("adbs");
    buffer->addInt32DataToAdd("mstt", 200);
    size_t mlcl = buffer->addHeader("mlcl");
    size_t mlit = buffer->addHeader("mlit");
    buffer->addInt8DataToAdd("mikd", 2);
    buffer->addInt32DataToAdd("miid", -5);
    // Takes more than 32 bits, so a reader that cut integers to four bytes would fail here.
    buffer->addInt64DataToAdd("asai", 0x123456789abcLL);
    buffer->addInt16DataToAdd("astn", 7);
    buffer->addStrDataToAdd("minm", "Caf\xc3\xa9");
    buffer->addStrDataToAdd("asar", "");
    ASSERT_TRUE(buffer->updateHeaderAtOffset(mlit));
    ASSERT_TRUE(buffer->updateHeaderAtOffset(mlcl));
    ASSERT_TRUE(buffer->updateHeaderAtOffset(adbs));
    buffer->addInt32DataToAdd("mstt", 404);  // a second top-level element

    std::string reason;
    auto reader = KRXDMAPReader::readerWithData(buffer->bufferData(), &reason);
    ASSERT_TRUE(reader) << reason;
    ASSERT_EQ(reader->elements().size(), 2u);
    const auto* root = reader->element("adbs");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->integerOf("mstt"), 200);
    // Looks for mlcl first, so that a missing listing fails the ASSERT instead of dereferencing
    // null.
    const auto* item = root->child("mlcl") ? root->child("mlcl")->child("mlit") : nullptr;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->integerOf("mikd"), 2);
    EXPECT_EQ(item->integerOf("miid"), -5);
    EXPECT_EQ(item->integerOf("asai"), 0x123456789abcLL);
    EXPECT_EQ(item->integerOf("astn"), 7);
    EXPECT_EQ(item->integerOf("minm", -1), -1) << "a five-byte text is no integer";
    EXPECT_EQ(item->integerOf("absent", 9), 9);
    EXPECT_EQ(item->stringOf("minm"), "Caf\xc3\xa9");
    EXPECT_EQ(item->stringOf("asar"), "");
    // An absent text gives nullopt, while asar, present with no bytes, gives an empty string.
    EXPECT_EQ(item->stringOf("asal"), std::nullopt);
    EXPECT_TRUE(KRXDMAPReader::readerWithData({})) << "an empty body holds no elements";
}

TEST(KRXDMAPReader, RefusesBodiesThatBreakTheFormatOrTheLimits) {
    std::string deep;
    // Each round wraps the bytes so far in one more mlcl whose length is their size. Counting from
    // 0 through kMaxDepth makes 17 containers for a limit of 16; dropping the outermost eight-byte
    // header leaves the deepest body allowed.
    for (int i = 0; i <= KRXDMAPReader::kMaxDepth; ++i) deep = header("mlcl", uint32_t(deep.size())) + deep;
    std::string deepEnough = deep.substr(8);
    std::string items;
    // One item more than allowed, each a bare eight-byte header, so the accepted case takes eight
    // bytes off both the length and the body.
    for (size_t i = 0; i <= KRXDMAPReader::kMaxListingItems; ++i) items += header("mlit", 0);
    struct Case {
        const char* what;
        std::string body;
        bool accepted;
    };
    const Case cases[] = {
        {"a header cut short", header("mstt", 4).substr(0, 6), false},
        {"a value longer than the body", header("mstt", 4) + "\0\0", false},
        {"a container whose child overruns it", header("adbs", 9) + header("mstt", 4) + "\0", false},
        {"containers 17 deep", deep, false},
        {"containers 16 deep", deepEnough, true},
        {"200,001 items", header("mlcl", uint32_t(items.size())) + items, false},
        {"200,000 items", header("mlcl", uint32_t(items.size() - 8)) + items.substr(8), true},
        {"a length near 4 GiB", header("minm", 0xfffffff0u) + "abc", false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(KRXDMAPReader::readerWithData(bytesOf(c.body), &reason) != nullptr, c.accepted) << c.what;
        // A reason is given exactly when the body is refused.
        EXPECT_EQ(reason.empty(), c.accepted) << c.what << ": " << reason;
    }
    std::string reason;
    pf::Bytes huge(KRXDMAPReader::kMaxBodyBytes + 1, 0);
    EXPECT_FALSE(KRXDMAPReader::readerWithData(std::move(huge), &reason));
    EXPECT_EQ(reason, "the body is too large");
}
