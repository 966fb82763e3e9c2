#include "mediacore/net/LMNetUtilities.h"

#include "mediacore/runtime/LMNetworkFacts.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/HostReachability.h"
#include "platform/services/Internationalization.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

TEST(LMNetUtilities, HTTPDatesBothWays) {
    EXPECT_EQ(LMHTTPDateCreateString(2866956577u), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(LMHTTPDateCreateString(0), "Fri, 01 Jan 1904 00:00:00 GMT");

    struct Case { const char* text; double expected; } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", -194195423},
        {"Sunday, 06-Nov-94 08:49:37 GMT", -194195423},
        {"Sun Nov  6 08:49:37 1994", -194195423},
        {"1994-11-06T08:49:37Z", -194195423},
        {"06 Nov 1994", -194195423 - (8 * 3600 + 49 * 60 + 37) + 12 * 3600},
        {"Sun, 06 Nov 1994 08:49:37 +0200", -194195423 - 7200},
        {"1994-11-06T08:49:37-05:30", -194195423 + 5.5 * 3600},
        {"Sun, 06 Nov 1994 08:49:37 EST", -194195423 + 5 * 3600},
        {"2001-01-01", 12 * 3600},
    };
    for (const Case& c : cases) {
        double t = 1;
        EXPECT_EQ(LMDateParse(c.text, &t), 0) << c.text;
        EXPECT_EQ(t, c.expected) << c.text;
    }
    for (const char* bad : {"Nov 06", "", "hello 1994", "06:30 1994", "1994-11-06T25:00:00Z", "1234567890123 Nov"}) {
        double t = 1;
        EXPECT_EQ(LMDateParse(bad, &t), kLMParamErr) << bad;
        EXPECT_EQ(t, 0) << bad;
    }
    double t = 0;
    EXPECT_EQ(LMDateParsePFString(pf::Value(std::string(300, '1')), &t), kLMParamErr);
    EXPECT_EQ(LMDateParsePFString(pf::Value("1994-11-06T08:49:37Z"), &t), 0);
    EXPECT_EQ(t, -194195423);
}

TEST(LMNetUtilities, Base64DecodingSkipsForeignCharactersAndRefusesSmallOutputs) {
    EXPECT_EQ(LMBase64DecodedMaxLength(8), 6u);
    EXPECT_EQ(LMBase64DecodedMaxLength(5), 6u);
    EXPECT_EQ(LMBase64DecodedMaxLength(0xfffffffdu), 0xffffffffu);
    struct Case { const char* text; bool percent; const char* expected; } cases[] = {
        {"dXNlcjpwYXNz", false, "user:pass"},
        {"dXNl\r\ncjpw YXNz", false, "user:pass"},
        {"YQ==", false, "a"},
        {"YWI=", false, "ab"},
        {"YWJjZ", false, "abc"},  // a lone last character is dropped
        {"P/8=", false, "?\xff"},
        {"P%8=", true, "?\xff"},
    };
    for (const Case& c : cases) {
        uint8_t out[32] = {};
        uint32_t n = LMBase64Decode(c.text, uint32_t(strlen(c.text)), out, sizeof(out), c.percent);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expected) << c.text;
    }
    uint8_t out[9];
    EXPECT_EQ(LMBase64Decode("dXNlcjpwYXNz", 12, out, 8, false), 0u);
    EXPECT_EQ(LMBase64Decode("dXNlcjpwYXNz", 12, out, 9, false), 9u);
    EXPECT_EQ(LMBase64Decode(nullptr, 12, out, 9, false), 0u);
}

TEST(LMNetUtilities, AddressTexts) {
    char text[64];
    EXPECT_EQ(LMNetIPv4AddressToString(0x7f000001, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(LMNetIPv4AddressToString(0xc0a80001, text, 8), kLMParamErr);
    text[0] = 'x';
    EXPECT_EQ(LMNetIPv4AddressToString(0x7f000001, text, 0), 0);
    EXPECT_EQ(text[0], 'x');

    struct Case { uint8_t bytes[16]; const char* expected; } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {{0}, "::"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1}, "::ffff:192.0.2.1"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 0, 2, 1}, "::192.0.2.1"},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x11, 0x22, 0xff, 0xfe, 0x33, 0x44, 0x55}, "fe80::211:22ff:fe33:4455"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LMNetIPv6AddressToString(c.bytes, text, sizeof(text)), 0) << c.expected;
        EXPECT_STREQ(text, c.expected);
    }
    EXPECT_EQ(LMNetIPv6AddressToString(cases[2].bytes, text, 10), kLMParamErr);
}

TEST(LMNetUtilities, HardwareAddressAndItsSubstitute) {
    const uint8_t address[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t expected[6] = {0x16, 0xc3, 0x67, 0xa5, 0xbd, 0xd2};
    uint8_t substitute[6];
    LMNetMakeSubstituteMACAddress(address, substitute);
    EXPECT_EQ(0, memcmp(substitute, expected, 6));

    uint8_t mine[6], mySubstitute[6], derived[6];
    LMNetCopyMACAddress(mine, mySubstitute);
    LMNetMakeSubstituteMACAddress(mine, derived);
    bool none = std::all_of(mine, mine + 6, [](uint8_t b) { return b == 0; });
    if (!none) {
        EXPECT_EQ(0, memcmp(mySubstitute, derived, 6));
    }

    LMNetInstallNetworkFacts();
    uint8_t facts[8];
    LMCurrentNetworkFacts().hardwareAddress(facts);
    EXPECT_EQ(0, memcmp(facts, mine, 6));
    EXPECT_EQ(facts[6] | facts[7], 0);
    LMSetNetworkFacts(nullptr);
}

TEST(LMNetUtilities, ReachabilityFollowsTheServiceAndDefaultsToReachable) {
    using namespace pf::HostReachability;
    EXPECT_TRUE(LMNetIsHostReachable("example.invalid", false));
    struct Case { uint32_t flags; bool onDemand; bool expected; } cases[] = {
        {kReachable, false, true}, {0, true, false},
        {kReachable | kConnectionRequired, false, false}, {kReachable | kConnectionRequired, true, true},
    };
    for (const Case& c : cases) {
        setFlagsForTesting(c.flags);
        EXPECT_EQ(LMNetIsHostReachable("h", c.onDemand), c.expected) << c.flags;
    }
    setFlagsForTesting(std::nullopt);
}

TEST(LMNetUtilities, AcceptLanguageWeighsThePreferredLanguages) {
    vtest::TestRoot root;
    auto store = pf::PreferenceStore::sharedInstance();
    struct Case { pf::Value languages; const char* expected; } cases[] = {
        {pf::Value::array({"fr-FR", "en", "en-US", "de"}), "fr-fr, fr;q=0.75, en;q=0.50, en-us;q=0.25"},
        {pf::Value::array({"de"}), "de, en-us;q=0.67, en;q=0.33"},
        {pf::Value::array({"aa", "bb", "cc", "dd", "ee", "fr"}),
         "aa, bb;q=0.86, cc;q=0.71, dd;q=0.57, ee;q=0.43, en-us;q=0.29, en;q=0.14"},
    };
    for (const Case& c : cases) {
        store->setAppValue("ZeltoLanguages", c.languages, pf::kPFPreferencesAnyApplication);
        EXPECT_EQ(LMHTTPCopyAcceptLanguage(), c.expected);
    }
    store->setAppValue("ZeltoLanguages", pf::Value(), pf::kPFPreferencesAnyApplication);
    ASSERT_TRUE(pf::setSystemLanguage("en-US"));
    EXPECT_EQ(LMHTTPCopyAcceptLanguage(), "en-us, en;q=0.50");
}
