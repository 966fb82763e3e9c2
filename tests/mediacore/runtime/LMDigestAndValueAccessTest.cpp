#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMDigest.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMURLUtilities.h"
#include "platform/base/Date.h"
#include "platform/base/Digest.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string hexOf(uint32_t type, const std::string& text) {
    LMDigest digest{};
    EXPECT_EQ(LMDigestBytes(type, text.data(), text.size(), &digest), 0);
    char hex[65] = {};
    LMDigestToHexString(&digest, hex, true);
    return hex;
}

}  // namespace

TEST(LMDigest, OwnAndPlatformMD5AgreeOnTheRFCVectorsAndAcrossBlockBoundaries) {
    const std::string vectors[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(hexOf(kLMDigestMD5, v[0]), v[1]);
        EXPECT_EQ(hexOf(kLMDigestOwnMD5, v[0]), v[1]);
    }
    // Lengths around the 56-byte padding limit and the 64-byte block, fed in uneven pieces.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string text(length, 'x');
        for (size_t i = 0; i < length; ++i) text[i] = char('a' + i % 26);
        LMDigestContext* context = nullptr;
        ASSERT_EQ(LMDigestCreate(kLMDigestOwnMD5, &context), 0);
        for (size_t at = 0; at < length; at += 7) {
            ASSERT_EQ(LMDigestUpdate(context, text.data() + at, std::min<size_t>(7, length - at)), 0);
        }
        LMDigest digest{};
        ASSERT_EQ(LMDigestFinal(context, &digest), 0);
        char hex[65] = {};
        LMDigestToHexString(&digest, hex, true);
        EXPECT_EQ(hex, pf::hexString(pf::md5(text))) << length;
        EXPECT_EQ(LMDigestDispose(context), 0);
    }
}

TEST(LMDigest, ShaTypesMatchTheSystemToolsAndFinalStartsOver) {
    EXPECT_EQ(hexOf(kLMDigestSHA1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hexOf(kLMDigestSHA256, "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    for (uint32_t type : {kLMDigestMD5, kLMDigestOwnMD5, kLMDigestSHA256}) {
        LMDigestContext* context = nullptr;
        ASSERT_EQ(LMDigestCreate(type, &context), 0);
        LMDigest first{}, second{};
        ASSERT_EQ(LMDigestUpdate(context, "abc", 3), 0);
        ASSERT_EQ(LMDigestFinal(context, &first), 0);
        ASSERT_EQ(LMDigestFinal(context, &second), 0);
        char hex[65] = {};
        LMDigestToHexString(&second, hex, true);
        EXPECT_EQ(hex, hexOf(type, "")) << type;
        EXPECT_FALSE(LMDigestEqual(&first, &second));
        EXPECT_EQ(LMDigestDispose(context), 0);
    }

    LMDigest digest{};
    ASSERT_EQ(LMDigestBytes(kLMDigestMD5, "abc", 3, &digest), 0);
    char upper[65] = {};
    LMDigestToHexString(&digest, upper, false);
    EXPECT_STREQ(upper, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(LMDigestGetUInt64(&digest), 0x900150983cd24fb0ull);

    LMDigestContext* context = nullptr;
    EXPECT_EQ(LMDigestCreate(5, &context), kLMParamErr);
    EXPECT_EQ(LMDigestCreate(0, &context), kLMParamErr);
    EXPECT_EQ(LMDigestCreate(1, nullptr), kLMParamErr);
    LMDigestContext bogus{};
    EXPECT_EQ(LMDigestUpdate(&bogus, "a", 1), kLMParamErr);
    EXPECT_EQ(LMDigestDispose(&bogus), kLMParamErr);
    EXPECT_EQ(LMDigestPFData(1, pf::Value("not data"), &digest), kLMParamErr);
}

TEST(LMDigest, AgreesWithTheSystemToolsOnAFile) {
    vtest::TestRoot root;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += char((i * 131 + 7) & 0xFF);
    std::string path = root.path() + "/blob";
    { std::ofstream(path, std::ios::binary) << bytes; }
    struct Tool {
        const char* command;
        uint32_t type;
    };
    for (const Tool& tool : {Tool{"sha1sum", kLMDigestSHA1}, Tool{"sha256sum", kLMDigestSHA256},
                             Tool{"md5sum", kLMDigestOwnMD5}}) {
        std::string command = std::string(tool.command) + " '" + path + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[256] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        std::string expected(line, std::strcspn(line, " "));
        EXPECT_EQ(hexOf(tool.type, bytes), expected) << tool.command;
    }
}

TEST(LMPFUtilities, NumbersBooleansAndTextsConvertTolerantly) {
    struct Case {
        pf::Value value;
        bool ok;
        int64_t result;
    };
    const Case cases[] = {
        {pf::Value("0x10"), true, 16},  {pf::Value("12abc"), true, 12}, {pf::Value("abc"), false, 0},
        {pf::Value(true), true, 1},     {pf::Value(2.0), true, 2},      {pf::Value(2.5), false, 0},
        {pf::Value(), false, 0},        {pf::Value::array(), false, 0}, {pf::Value("-7"), true, -7},
    };
    for (const auto& c : cases) {
        int64_t out = 99;
        EXPECT_EQ(LMPFGetSInt64(c.value, &out), c.ok) << c.value.description();
        EXPECT_EQ(out, c.result) << c.value.description();
    }

    pf::Value d = pf::Value::dictionary({{"max", int64_t(4294967295)},
                                         {"over", int64_t(4294967296)},
                                         {"minus", -1},
                                         {"low", int64_t(-2147483649LL)}});
    int32_t out = 0;
    EXPECT_TRUE(LMPFDictionaryGetSInt32(d, "max", &out));
    EXPECT_EQ(uint32_t(out), 0xFFFFFFFFu);
    EXPECT_TRUE(LMPFDictionaryGetSInt32(d, "minus", &out));
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(LMPFDictionaryGetSInt32(d, "over", &out));
    EXPECT_FALSE(LMPFDictionaryGetSInt32(d, "low", &out));
    EXPECT_EQ(LMPFDictionaryGetSInt32WithDefault(d, "over", 7), 7);

    struct BoolCase {
        const char* text;
        bool result;
    };
    for (const BoolCase& c : {BoolCase{"yes", true}, {"TrUe", true}, {"yEs", true}, {"2", true}, {"no", false},
                              {"0", false}}) {
        bool result = !c.result;
        EXPECT_TRUE(LMPFGetBoolean(pf::Value(c.text), &result)) << c.text;
        EXPECT_EQ(result, c.result) << c.text;
    }
    bool result = true;
    EXPECT_FALSE(LMPFGetBoolean(pf::Value::array(), &result));
    EXPECT_FALSE(result);

    pf::Value flags = pf::Value::dictionary({{"on", "YES"}, {"odd", pf::Value::array()}});
    EXPECT_TRUE(LMPFDictionaryGetBooleanWithDefault(flags, "on", false));
    EXPECT_FALSE(LMPFDictionaryGetBooleanWithDefault(flags, "odd", true));
    EXPECT_TRUE(LMPFDictionaryGetBooleanWithDefault(flags, "missing", true));
    EXPECT_EQ(LMPFDictionaryGetBoolWithDefault(flags, "missing", 5), 1);
}

TEST(LMPFUtilities, TypedGettersAndSetters) {
    pf::Value d = pf::Value::dictionary({{"s", "text"}, {"n", 42}, {"a", pf::Value::array({1, "x"})}});
    EXPECT_TRUE(LMPFDictionaryGetString(d, "s").isString());
    EXPECT_TRUE(LMPFDictionaryGetString(d, "n").isNull());
    EXPECT_TRUE(LMPFDictionaryGetArray(d, "a").isArray());
    pf::Value links = pf::Value::dictionary({{"url", "http://h/x"}, {"bad", "not a url"}});
    EXPECT_EQ(LMPFDictionaryGetURL(links, "url").absoluteString(), "http://h/x");
    EXPECT_FALSE(LMPFDictionaryGetURL(links, "bad"));
    pf::Value a = LMPFDictionaryGetArray(d, "a");
    EXPECT_TRUE(LMPFArrayGetNumberAtIndex(a, 0).isNumber());
    EXPECT_TRUE(LMPFArrayGetNumberAtIndex(a, 1).isNull());
    EXPECT_TRUE(LMPFArrayGetStringAtIndex(a, 2).isNull());
    EXPECT_TRUE(LMPFArrayGetStringAtIndex(a, -1).isNull());

    UStr255 ustr{};
    ASSERT_TRUE(LMPFDictionaryGetUStr(d, "n", ustr));
    EXPECT_EQ(ustr[0], 2);
    EXPECT_EQ(ustr[1], u'4');
    char buffer[5];
    EXPECT_FALSE(LMPFDictionaryGetCString(d, "missing", buffer, sizeof buffer));
    EXPECT_TRUE(LMPFDictionaryGetCString(d, "s", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "text");
    EXPECT_FALSE(LMPFDictionaryGetCString(d, "s", buffer, 4));  // no room for the NUL
    EXPECT_STREQ(buffer, "");

    pf::Value target = pf::Value::dictionary({{"s", "kept"}});
    LMPFDictionarySetCString(&target, "empty", "", false);
    LMPFDictionarySetSInt64(&target, "zero", 0, false);
    LMPFDictionarySetSInt64(&target, "one", 1, false);
    LMPFDictionaryAddEntries(&target, d);
    EXPECT_FALSE(target.containsKey("empty"));
    EXPECT_FALSE(target.containsKey("zero"));
    EXPECT_EQ(target["one"].intValue(), 1);
    EXPECT_EQ(target["s"].stringValue(), "kept");
    EXPECT_EQ(target["n"].intValue(), 42);

    EXPECT_EQ(LMPFStringCountOccurrences(pf::Value("aaaa; b; c"), pf::Value("; ")), 2);
    EXPECT_EQ(LMPFStringCountOccurrences(pf::Value("aaa"), pf::Value("aa")), 1);
}

TEST(LMPFUtilities, DatesAndPropertyListFragments) {
    EXPECT_EQ(LMPFDateCreateISO8601String(nullptr, pf::Value(pf::Date(0))).stringValue(), "2001-01-01T00:00:00Z");
    EXPECT_EQ(LMPFDateCreateISO8601String(nullptr, pf::Value(pf::Date(86400 * 31 + 3661.9))).stringValue(),
              "2001-02-01T01:01:01Z");
    EXPECT_TRUE(LMPFDateCreateISO8601String(nullptr, pf::Value()).isNull());

    pf::Value plist = pf::Value::dictionary({{"k", pf::Value::array({1})}});
    std::string dict = LMPlistCopyXMLDictElement(nullptr, plist).stringValue();
    EXPECT_EQ(dict.rfind("<dict>", 0), 0u);
    EXPECT_TRUE(dict.ends_with("</dict>"));
    EXPECT_EQ(LMPlistCopyXMLArrayElement(nullptr, pf::Value::dictionary()).stringValue(), "");
    std::string whole = LMPlistCopyXMLPlistElement(nullptr, plist).stringValue();
    pf::Value back = LMPlistCreateDictionaryFromBytes(nullptr, reinterpret_cast<const uint8_t*>(whole.data()),
                                                      int64_t(whole.size()), 0, nullptr);
    EXPECT_EQ(back, plist);
    std::string array = LMPlistCopyXMLPlistElement(nullptr, pf::Value::array({1})).stringValue();
    EXPECT_TRUE(LMPlistCreateDictionaryFromBytes(nullptr, reinterpret_cast<const uint8_t*>(array.data()),
                                                 int64_t(array.size()), 0, nullptr)
                    .isNull());
}

TEST(LMURLUtilities, QueriesParseAppendAndSort) {
    pf::Value parsed = LMURLQueryCreateDictionary(pf::Value("a=1&b&c=&a=2&e%20f=x%2By+z"));
    EXPECT_EQ(parsed, pf::Value::dictionary({{"a", "2"}, {"b", ""}, {"c", ""}, {"e f", "x+y+z"}}));
    EXPECT_EQ(LMURLQueryCreateDictionary(pf::Value("bad=%zz&ok=1")), pf::Value::dictionary({{"ok", "1"}}));
    EXPECT_EQ(LMURLCreateQueryDictionary(pf::Value("http://h/p?x=1#frag")), pf::Value::dictionary({{"x", "1"}}));
    EXPECT_EQ(LMURLCreateQueryDictionary(pf::Value("http://h/p")), pf::Value::dictionary());
    EXPECT_TRUE(LMURLCreateQueryDictionary(pf::Value("no url")).isNull());

    struct Case {
        const char* url;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"http://h/p?x=1", "a b", "http://h/p?x=1&k=a%20b"},
        {"http://h/dir/", "a b", "http://h/dir/?k=a%20b"},
        {"http://h/p?x=/y", "&/", "http://h/p?x=/y?k=%26%2F"},
        {"plain?x", ";?:@=+$,[]", "plain?x&k=%3B%3F%3A%40%3D%2B%24%2C%5B%5D"},
    };
    for (const auto& c : cases) {
        pf::Value url(c.url);
        ASSERT_EQ(LMURLAppendQueryParameter(&url, "k", pf::Value(c.value)), 0);
        EXPECT_EQ(url.stringValue(), c.expected);
    }
    pf::Value url("http://h/p");
    EXPECT_EQ(LMURLAppendQueryParameter(&url, pf::Value(), "v"), kLMParamErr);
    EXPECT_EQ(LMURLAppendQueryParameterSInt64(&url, "n", -5), 0);
    EXPECT_EQ(url.stringValue(), "http://h/p?n=-5");

    pf::Value sorted("http://h/p?b=2&a=1&ab=3&a=10");
    LMURLSortQueryParameters(&sorted);
    EXPECT_EQ(sorted.stringValue(), "http://h/p?a=1&a=10&ab=3&b=2");
    pf::Value none("http://h/p");
    LMURLSortQueryParameters(&none);
    EXPECT_EQ(none.stringValue(), "http://h/p");
}

TEST(LMURLUtilities, ComposedURLsEscapeTheirCredentials) {
    EXPECT_EQ(LMURLCreateWithComponents(nullptr, "http", "proxy", 8080, "u", pf::Value()).stringValue(),
              "http://u@proxy:8080");
    EXPECT_EQ(LMURLCreateWithComponents(nullptr, "http", "proxy", 80, "me", "p@ss:/#").stringValue(),
              "http://me:p%40ss%3A%2F%23@proxy:80");
    EXPECT_EQ(LMURLCreateWithComponents(nullptr, "http", "proxy", 80, "evil.com/x?", "").stringValue(),
              "http://evil.com%2Fx%3F:@proxy:80");
    EXPECT_TRUE(LMURLCreateWithComponents(nullptr, "http", pf::Value(), 80, pf::Value(), pf::Value()).isNull());
}

TEST(LMURLUtilities, PeerAddressKeepsAWholeIPv6Address) {
    int listener = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    int client = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    sockaddr_storage peer{};
    ASSERT_TRUE(LMPFStreamGetPeerAddress(client, &peer));
    ASSERT_EQ(peer.ss_family, AF_INET6);
    const auto& peer6 = reinterpret_cast<const sockaddr_in6&>(peer);
    EXPECT_EQ(std::memcmp(&peer6.sin6_addr, &in6addr_loopback, sizeof in6addr_loopback), 0);
    EXPECT_EQ(peer6.sin6_port, address.sin6_port);
    EXPECT_FALSE(LMPFStreamGetPeerAddress(-1, &peer));
    close(client);
    close(listener);
}

TEST(LMURLUtilities, AbsoluteStringsAndFileURLs) {
    EXPECT_EQ(LMURLCreateAbsoluteString("../c?x=1", "http://h/a/b/d").stringValue(), "http://h/a/c?x=1");
    EXPECT_EQ(LMURLCreateAbsoluteString("http://other/x", pf::Value()).stringValue(), "http://other/x");
    EXPECT_TRUE(LMURLCreateAbsoluteString("x", "not a url").isNull());

    LMFileRef root;
    ASSERT_EQ(LMFileRefFromPath("/", &root), 0);
    pf::URL url = LMPFURLCreateWithFileRef(nullptr, &root);
    ASSERT_TRUE(url);
    EXPECT_EQ(url.absoluteString(), "file:///");
    LMFileRef back;
    ASSERT_TRUE(LMPFURLGetFileRef(url, &back));
    EXPECT_STREQ(back.path, "/");
    EXPECT_FALSE(LMPFURLGetFileRef(pf::URL::URLWithString("http://h/"), &back));
}
