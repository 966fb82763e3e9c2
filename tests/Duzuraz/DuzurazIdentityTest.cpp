#include "Duzuraz/Duzuraz.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string sha256sumUpper(const std::string& text) {
    const std::string command = "printf '%s' '" + text + "' | sha256sum";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    char digest[65] = {};
    const size_t read = std::fread(digest, 1, 64, pipe);
    ::pclose(pipe);
    std::string out(digest, read);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

TEST(DuzurazSerialTest, PrefixFollowsTheFamilyThenTheModel) {
    struct Case {
        int family;
        const char* model;
        const char* prefix;
    };
    const Case cases[] = {
        {0, "Box5,1", "DZZELT-03-"},  {0, "x86_64-virtual", "DZZELT-03-"}, {0, "i386", "DZZELT-03-"},
        {0, "Tabron1", "DZZELT-01-"}, {0, "Brevin2", "DZZELT-02-"},        {0, "Trivo", "DZZELT-02-"},
        {2, "Box5,1", "DZZELT-01-"},  {3, "Box5,1", "DZZELT-02-"},         {1, "Tabron1", "DZZELT-03-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Duzuraz::esnPrefixModel(c.family, std::string(c.model)), c.prefix) << c.family << " " << c.model;
    EXPECT_EQ(Duzuraz::esnPrefixModel(0, std::nullopt), std::nullopt);
}

TEST(DuzurazSerialTest, SerialIsPrefixConvertedModelAndTheSaltedDigestOfTheIdentifier) {
    const std::string expected = sha256sumUpper(std::string("ABC") + kDuzurazUdidSalt);
    ASSERT_EQ(expected.size(), 64u);
    const std::optional<std::string> hashed = Duzuraz::hashUdid(std::string("ABC"));
    EXPECT_EQ(hashed, expected);
    EXPECT_EQ(Duzuraz::createEsnModelUdid(std::string("DZZELT-03-"), std::string("Box5,1"), hashed),
              "DZZELT-03-BOX5=1-" + expected);
    // A model that gives no characters leaves the digest alone.
    EXPECT_EQ(Duzuraz::createEsnModelUdid(std::string("DZZELT-03-"), std::string(), hashed), expected);
    EXPECT_EQ(Duzuraz::createEsnModelUdid(std::nullopt, std::string("Box5,1"), hashed), std::nullopt);
    EXPECT_EQ(Duzuraz::hashUdid(std::nullopt), std::nullopt);
}

TEST(DuzurazSerialTest, HexifyGivesTwoDigitsPerByteForAnyLength) {
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    const std::optional<std::string> text = Duzuraz::hexifyLength(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 80u);
    EXPECT_EQ(text->substr(0, 8), "00070E15");
    EXPECT_EQ(Duzuraz::hexifyLength(bytes.data(), 0), std::nullopt);
    EXPECT_EQ(Duzuraz::hexifyLength(nullptr, 4), std::nullopt);
}

TEST(DuzurazUserAgentTest, FieldsAndSoftwareVersionComeFromTheFirstTwoWords) {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setOsVersion(std::nullopt);
    facade->setUserAgent(std::string("Vimmera/7,2 OS/9.1 (a; b) c (d)"));
    EXPECT_EQ(facade->userAgentApplicationName(), "Vimmera");
    EXPECT_EQ(facade->userAgentApplicationVersion(), "7.2.0");
    EXPECT_EQ(facade->userAgentOSVersion(), "9.1");
    EXPECT_EQ(facade->userAgentComments(), (std::vector<std::string>{"a; b", "d"}));
    const std::string build = facade->softwareVersion().value_or("");
    EXPECT_EQ(build.rfind("CLIENT-7.2.0 SDK-2.1.0 VIZO-3.1sm-dev OS-9.1 BUILD-", 0), 0u) << build;
    EXPECT_GT(build.size(), std::string("CLIENT-7.2.0 SDK-2.1.0 VIZO-3.1sm-dev OS-9.1 BUILD-").size());

    const std::pair<const char*, const char*> versions[] = {
        {"V/7", "7.0.0"}, {"V/1.2.3.4", "1.2.3"}, {"V/7,2", "7.2.0"}};
    for (const auto& [agent, version] : versions) {
        facade->setUserAgent(std::string(agent));
        EXPECT_EQ(facade->userAgentApplicationVersion(), version) << agent;
    }

    // Without a user agent the start's operating-system text stands in, and there is no client.
    facade->setOsVersion(std::string("9.0"));
    facade->setUserAgent(std::nullopt);
    EXPECT_EQ(facade->userAgentApplicationName(), std::nullopt);
    EXPECT_EQ(facade->softwareVersion().value_or("").rfind("SDK-2.1.0 VIZO-3.1sm-dev OS-9.0 BUILD-", 0), 0u);
    facade->setOsVersion(std::nullopt);
}

TEST(DuzurazUserAgentTest, RequestIdentifiersNeverRepeat) {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setEsn(std::string("ESN"));
    facade->setUuidStartTime(std::string("100"));
    int64_t last = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string id = facade->apiUUID();
        ASSERT_EQ(id.rfind("ESN.100_", 0), 0u) << id;
        const int64_t ms = std::stoll(id.substr(8));
        EXPECT_GT(ms, last);
        last = ms;
    }
    facade->setUserId(std::string("U1"));
    EXPECT_EQ(facade->apiUUID().rfind("ESN_U1.100_", 0), 0u);
    facade->setUserId(std::nullopt);
    facade->setEsn(std::nullopt);
    facade->setUuidStartTime(std::nullopt);
}

}  // namespace
