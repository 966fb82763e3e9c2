#include "mediacore/runtime/LMFoundationWrappers.h"

#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "platform/foundation/HTTPAuthentication.h"
#include "platform/foundation/HTTPMessage.h"
#include "mediacore/runtime/LMURLWrappers.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "platform/foundation/URL.h"
#include "platform/base/Error.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LMFoundationWrappers, SubstringRangesAreClamped) {
    pf::Value text("abcde");
    struct Case { LMRange range; const char* expected; } cases[] = {
        {{3, 10}, "de"}, {{-2, 2}, "ab"}, {{7, 2}, ""}, {{1, 3}, "bcd"}, {{2, -4}, ""}, {{9, 0}, ""},
    };
    for (const Case& c : cases) {
        pf::Value sub = LMPFStringCreateWithSubstring(text, c.range);
        ASSERT_TRUE(sub.isString()) << c.range.location << "," << c.range.length;
        EXPECT_EQ(sub.stringValue(), c.expected) << c.range.location << "," << c.range.length;
    }
    // Ranges count UTF-16 units: the emoji is two of them.
    EXPECT_EQ(LMPFStringCreateWithSubstring(pf::Value("x\xF0\x9F\x98\x80y"), {1, 2}).stringValue(),
              "\xF0\x9F\x98\x80");
    EXPECT_EQ(LMClampRange({0, 5}, 0), (LMRange{0, 0}));
}

TEST(LMFoundationWrappers, MissingObjectsGiveTheirFixedAnswers) {
    pf::Value none;
    EXPECT_EQ(LMPFStringGetLength(none), 0);
    EXPECT_EQ(LMPFErrorGetCode(nullptr), -1);
    EXPECT_EQ(LMPFArrayGetFirstIndexOfValue(none, {0, 1}, pf::Value(1)), -1);
    EXPECT_EQ(LMPFStringFind(none, pf::Value("a"), 0), (LMRange{0, 0}));
    EXPECT_TRUE(LMPFStringCreateWithSubstring(none, {0, 1}).isNull());
    EXPECT_TRUE(LMPFStringCreateWithCString("abc", kLMTextEncodingInvalid).isNull());
    EXPECT_FALSE(LMPFEqual(none, none));

    // A missing number zeroes the output for the type's size, and no further.
    struct Case { int type; size_t size; } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 4}, {6, 8}, {13, 8}};
    for (const Case& c : cases) {
        uint8_t out[16];
        std::memset(out, 0xAB, sizeof out);
        EXPECT_FALSE(LMPFNumberGetValue(none, c.type, out));
        for (size_t i = 0; i < sizeof out; ++i) EXPECT_EQ(out[i], i < c.size ? 0 : 0xAB) << c.type << " " << i;
    }
    EXPECT_FALSE(LMPFNumberGetValue(none, 3, nullptr));
}

TEST(LMFoundationWrappers, DataAndArraysGuardTheirEdges) {
    pf::Value empty = LMPFDataCreate(nullptr, 0);
    ASSERT_TRUE(empty.isData());
    EXPECT_EQ(LMPFDataGetLength(empty), 0);
    EXPECT_TRUE(LMPFDataCreate(nullptr, 3).isNull());

    pf::Value data = LMPFDataCreate(reinterpret_cast<const uint8_t*>("hello"), 5);
    LMPFDataAppendBytes(&data, nullptr, 0);
    LMPFDataAppendBytes(&data, reinterpret_cast<const uint8_t*>("!"), 1);
    uint8_t out[8] = {};
    LMPFDataGetBytes(data, {4, 100}, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "o!");

    pf::Value array = LMPFArrayCreateMutable();
    LMPFArraySetValueAtIndex(&array, 0, pf::Value("a"));  // count appends
    LMPFArraySetValueAtIndex(&array, 5, pf::Value("x"));  // ignored
    LMPFArrayAppendValue(&array, pf::Value("b"));
    EXPECT_EQ(LMPFArrayGetCount(array), 2);
    EXPECT_TRUE(LMPFArrayGetValueAtIndex(array, 2).isNull());
    EXPECT_TRUE(LMPFArrayContainsValue(array, {0, 2}, pf::Value("b")));
    EXPECT_FALSE(LMPFArrayContainsValue(array, {1, 5}, pf::Value("b")));  // passes the end
    EXPECT_EQ(LMPFArrayGetFirstIndexOfValue(array, {0, 99}, pf::Value("b")), 1);
    LMPFArrayAppendArray(&array, array, {0, 2});
    EXPECT_EQ(LMPFArrayGetCount(array), 4);

    EXPECT_EQ(LMPFGetTypeID(array), LMPFArrayGetTypeID());
    EXPECT_EQ(LMPFGetTypeID(pf::Value(1.5)), LMPFNumberGetTypeID());
    EXPECT_EQ(LMPFGetTypeID(pf::Value(2)), LMPFNumberGetTypeID());
    EXPECT_NE(LMPFGetTypeID(pf::Value(true)), LMPFNumberGetTypeID());
    EXPECT_EQ(LMPFGetTypeID(pf::Value()), 0u);

    pf::Value set = LMPFSetCreateMutable();
    LMPFSetAddValue(&set, pf::Value("a"));
    LMPFSetAddValue(&set, pf::Value("a"));
    EXPECT_TRUE(LMPFSetContainsValue(set, pf::Value("a")));
    EXPECT_EQ(set.count(), 1u);

    pf::Value dictionary = LMPFDictionaryCreateMutable();
    LMPFDictionaryAddValue(&dictionary, pf::Value("k"), pf::Value(1));
    LMPFDictionaryAddValue(&dictionary, pf::Value("k"), pf::Value(2));      // present: kept
    LMPFDictionaryReplaceValue(&dictionary, pf::Value("z"), pf::Value(3));  // absent: nothing
    pf::Value keys, values;
    LMPFDictionaryGetKeysAndValues(dictionary, &keys, &values);
    EXPECT_EQ(keys, pf::Value::array({"k"}));
    EXPECT_EQ(values, pf::Value::array({1}));
}

TEST(LMFoundationWrappers, StringsCompareFindAndConvert) {
    EXPECT_EQ(LMPFStringCompare(pf::Value("file10"), pf::Value("file9"), kLMCompareNumerically), 1);
    EXPECT_EQ(LMPFStringCompare(pf::Value("abc"), pf::Value("ABC"), kLMCompareCaseInsensitive), 0);
    EXPECT_EQ(LMPFStringFind(pf::Value("Hello World"), pf::Value("world"), kLMCompareCaseInsensitive),
              (LMRange{6, 5}));
    EXPECT_EQ(LMPFStringFind(pf::Value("caf\xC3\xA9"), pf::Value("cafe"), kLMCompareDiacriticInsensitive).location, 0);
    EXPECT_EQ(LMPFStringFind(pf::Value("abc"), pf::Value("z"), 0).location, -1);
    EXPECT_EQ(LMPFStringCreateArrayWithFindResults(pf::Value("a-b-c"), pf::Value("-"), {0, 5}, 0),
              (std::vector<LMRange>{{1, 1}, {3, 1}}));
    LMRange blank;
    ASSERT_TRUE(LMPFStringFindCharacterFromSet(pf::Value("a b c"), pf::CharacterSet::Whitespace, {0, 5},
                                               kLMCompareBackwards, &blank));
    EXPECT_EQ(blank, (LMRange{3, 1}));
    EXPECT_FALSE(LMPFStringFindCharacterFromSet(pf::Value("abc"), pf::CharacterSet::Whitespace, {0, 3}, 0, &blank));

    pf::Value text = LMPFStringCreateMutable();
    const uint8_t bad[] = {0xC0, 0x80};
    LMPFStringAppendUTF8Bytes(&text, bad, 2);  // undecodable: nothing appended
    LMPFStringAppendUTF8Bytes(&text, reinterpret_cast<const uint8_t*>("ok"), 2);
    LMPFStringAppendFormat(&text, "-%d", 7);
    EXPECT_EQ(text.stringValue(), "ok-7");
    EXPECT_EQ(LMPFStringFindAndReplace(&text, pf::Value("o"), pf::Value("oo"), {0, 4}, 0), 1);
    EXPECT_EQ(text.stringValue(), "ook-7");

    char latin[8];
    ASSERT_TRUE(LMPFStringGetCString(pf::Value("\xC3\xA9t\xC3\xA9"), latin, sizeof latin, kLMTextEncodingMacRoman));
    EXPECT_STREQ(latin, "\x8Et\x8E");
    EXPECT_FALSE(LMPFStringGetCString(pf::Value("abcdef"), latin, 4, kLMTextEncodingUTF8));
}

TEST(LMFoundationWrappers, PreferencesAndPropertyListsReachTheStore) {
    vtest::TestRoot root;
    pf::Value key("si-prefixes"), app("com.zelto.vimmera.mediacore");
    EXPECT_TRUE(LMPFPreferencesCopyAppValue(key, pf::Value()).isNull());
    LMPFPreferencesSetAppValue(key, pf::Value(true), app);
    ASSERT_TRUE(LMPFPreferencesAppSynchronize(app));
    EXPECT_TRUE(LMPFPreferencesCopyAppValue(key, app).boolValue());
    LMPFPreferencesSetAppValue(key, pf::Value(), app);  // a null value removes the key
    EXPECT_TRUE(LMPFPreferencesCopyAppValue(key, app).isNull());
    EXPECT_FALSE(LMPFPreferencesSynchronize(app, pf::Value(), pf::Value("host")));

    pf::Value plist = pf::Value::dictionary({{"a", 1}, {"b", pf::Value::array({"x"})}});
    pf::Value xml = LMPFPropertyListCreateXMLData(plist);
    ASSERT_TRUE(xml.isData());
    EXPECT_EQ(LMPFPropertyListCreateFromXMLData(xml), plist);
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(LMPFPropertyListCreateWithData(pf::Value::data("<plist", 6), &error).isNull());
    EXPECT_TRUE(error);
    EXPECT_TRUE(LMPFPropertyListCreateXMLData(pf::Value()).isNull());
}

TEST(LMFoundationWrappers, HTTPMessagesAnswerForMissingMessages) {
    EXPECT_EQ(LMPFHTTPMessageGetResponseStatusCode(nullptr), 404);
    EXPECT_TRUE(LMPFHTTPMessageCopyHeaderFieldValue(nullptr, pf::Value("Date")).isNull());
    EXPECT_FALSE(LMPFHTTPMessageAppendBytes(nullptr, nullptr, 0));
    EXPECT_FALSE(LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL(), pf::Value("HTTP/1.1")));
    pf::Ref<pf::HTTPMessage> request = LMPFHTTPMessageCreateRequest(
        pf::Value("GET"), pf::URL::URLWithString("http://box.local:3689/server-info"), pf::Value("HTTP/1.1"));
    EXPECT_EQ(LMPFURLGetPortNumber(LMPFHTTPMessageCopyRequestURL(request.get())), 3689);

    pf::Ref<pf::HTTPMessage> response = LMPFHTTPMessageCreateEmpty(false);
    const char wire[] = "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n";
    ASSERT_TRUE(LMPFHTTPMessageAppendBytes(response.get(), reinterpret_cast<const uint8_t*>(wire), sizeof wire - 1));
    EXPECT_TRUE(LMPFHTTPMessageIsHeaderComplete(response.get()));
    EXPECT_EQ(LMPFHTTPMessageGetResponseStatusCode(response.get()), 302);
    EXPECT_EQ(LMPFHTTPMessageCopyHeaderFieldValue(response.get(), pf::Value("location")).stringValue(), "/next");
    EXPECT_TRUE(LMPFHTTPMessageCopyRequestURL(response.get()).isNull());

    EXPECT_FALSE(LMPFHTTPAuthenticationCreateFromResponse(nullptr));
    EXPECT_FALSE(LMPFHTTPAuthenticationIsValid(nullptr));
    EXPECT_TRUE(LMPFHTTPAuthenticationCopyRealm(nullptr).isNull());
    EXPECT_TRUE(LMPFHTTPMessageAddAuthentication(request.get(), nullptr, pf::Value("u"), pf::Value("p"),
                                                 pf::Value("Basic"), false));
    EXPECT_EQ(LMPFHTTPMessageCopyHeaderFieldValue(request.get(), pf::Value("Authorization")).stringValue(),
              "Basic dTpw");
    EXPECT_FALSE(LMPFHTTPMessageAddAuthentication(request.get(), response.get(), pf::Value("u"), pf::Value("p"),
                                                  pf::Value(), false));  // a 302 is no challenge
}

TEST(LMFoundationWrappers, URLsAnswerForMissingURLs) {
    EXPECT_EQ(LMPFURLGetPortNumber(nullptr), -1);
    EXPECT_EQ(LMPFURLGetPortNumber(pf::URL()), -1);
    EXPECT_TRUE(LMPFURLCopyHostName(pf::URL()).isNull());
    EXPECT_FALSE(LMPFURLCreateWithString(pf::Value(), nullptr));

    pf::URL base = pf::URL::URLWithString("daap://user:pw@10.0.1.2:3689/databases/1/items?session-id=7");
    ASSERT_TRUE(base);
    EXPECT_EQ(LMPFURLGetPortNumber(base), 3689);
    EXPECT_EQ(LMPFURLCopyHostName(base).stringValue(), "10.0.1.2");
    EXPECT_EQ(LMPFURLCopyUserName(base).stringValue(), "user");
    EXPECT_EQ(LMPFURLCopyQueryString(base).stringValue(), "session-id=7");
    EXPECT_TRUE(LMPFURLCanBeDecomposed(base));
    EXPECT_EQ(LMPFURLGetString(LMPFURLCreateCopyAppendingPathComponent(base, pf::Value("a b"), false)).stringValue(),
              "daap://user:pw@10.0.1.2:3689/databases/1/items/a%20b");
    EXPECT_EQ(LMPFURLGetString(LMPFURLCreateCopyDeletingLastPathComponent(base)).stringValue(),
              "daap://user:pw@10.0.1.2:3689/databases/1/");
    const uint8_t relative[] = "../2/items";
    pf::URL resolved = LMPFURLCreateWithBytes(relative, 10, kLMTextEncodingUTF8, &base);
    EXPECT_EQ(LMPFURLGetString(resolved).stringValue(), "daap://user:pw@10.0.1.2:3689/databases/2/items");

    EXPECT_EQ(LMPFURLCreateStringByReplacingPercentEscapes(pf::Value("a%20b%2Fc"), pf::Value("/")).stringValue(),
              "a b%2Fc");
    EXPECT_TRUE(LMPFURLCreateStringByReplacingPercentEscapes(pf::Value("bad%zz"), pf::Value()).isNull());
    EXPECT_EQ(LMPFURLCreateStringByAddingPercentEscapes(pf::Value("a b&c\xC3\xA9"), pf::Value(), pf::Value("&"),
                                                        kLMTextEncodingUTF8)
                  .stringValue(),
              "a%20b%26c%C3%A9");
}
