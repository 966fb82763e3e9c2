#include "Duzuraz/DuzurazStartup.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "tests/Duzuraz/support/FacadeFixture.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraztest {
namespace {

using DeveloperStart = StubFacadeFixture;

TEST_F(DeveloperStart, OnlyALoopbackHttpsURLWithAReadableCAFileStarts) {
    pf::Ref<KRXPreferences> preferences = KRXPreferences::preferencesForDomain("com.zelto.test.duzuraz");
    const std::string caFile = ca.rootFile();
    const std::string good = stub.url("/zado/controller");
    struct Case {
        pf::Value url;
        pf::Value file;
        bool warns;
    };
    const Case cases[] = {
        {pf::Value(), pf::Value(), false},
        {"http://127.0.0.1:1/zado/controller", caFile, true},
        {"https://10.0.0.1/zado/controller", caFile, true},
        {good, pf::Value(), true},
        {pf::Value(), caFile, true},
        {good, root.pathFor("missing.pem"), true},
        {"https://[::1]:4/zado/controller", caFile, false},
        {stub.url("/zado/controller", "127.0.0.2"), caFile, false},
    };
    for (const Case& c : cases) {
        preferences->setObjectForKey(c.url, kDuzurazDeveloperZadoServerUrlKey);
        preferences->setObjectForKey(c.file, kDuzurazDeveloperZadoCAFileKey);
        std::string warning;
        const std::optional<DuzurazDeveloperStart> start = DuzurazDeveloperStartFromPreferences(*preferences, &warning);
        EXPECT_EQ(!warning.empty(), c.warns) << c.url.description() << " " << c.file.description();
        EXPECT_EQ(start.has_value(), !c.warns && !c.url.isNull()) << c.url.description();
    }

    preferences->setObjectForKey(good, kDuzurazDeveloperZadoServerUrlKey);
    preferences->setObjectForKey(caFile, kDuzurazDeveloperZadoCAFileKey);
    const std::optional<DuzurazDeveloperStart> start = DuzurazDeveloperStartFromPreferences(*preferences, nullptr);
    ASSERT_TRUE(start);
    std::mutex linesLock;
    std::vector<std::string> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        std::lock_guard guard(linesLock);
        lines.push_back(line.message);
    });
    DuzurazRunDeveloperStart(*start);
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    EXPECT_EQ(facade->zadoServerUrl(), good);
    EXPECT_EQ(facade->runtimeState(), 2);
    KRXLogSetTestSink(nullptr);
    // The facade's connection synced the bridge's objects before the start completed.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Duzuraz bridge ready"), 1);
}

TEST_F(DeveloperStart, AThirdKeyPointsTheConfigurationAtALoopbackHostAndPort) {
    pf::Ref<KRXPreferences> preferences = KRXPreferences::preferencesForDomain("com.zelto.test.duzuraz");
    preferences->setObjectForKey(stub.url("/zado/controller"), kDuzurazDeveloperZadoServerUrlKey);
    preferences->setObjectForKey(ca.rootFile(), kDuzurazDeveloperZadoCAFileKey);
    const std::pair<const char*, bool> hosts[] = {
        {"127.0.0.1:4443", true}, {"[::1]:4443", true},      {"10.0.0.1:4443", false},
        {"127.0.0.1:4443/x", false}, {"user@127.0.0.1:1", false}, {"127.0.0.1:x", false}};
    for (const auto& [host, usable] : hosts) {
        preferences->setObjectForKey(pf::Value(host), kDuzurazDeveloperApiServerHostnameKey);
        std::string warning;
        const std::optional<DuzurazDeveloperStart> start = DuzurazDeveloperStartFromPreferences(*preferences, &warning);
        EXPECT_EQ(start.has_value(), usable) << host;
        EXPECT_EQ(warning.empty(), usable) << host;
        if (start) {
            EXPECT_EQ(start->apiServerHostname, std::optional<std::string>(host));
        }
    }

    preferences->setObjectForKey(pf::Value("127.0.0.1:4443"), kDuzurazDeveloperApiServerHostnameKey);
    const std::optional<DuzurazDeveloperStart> start = DuzurazDeveloperStartFromPreferences(*preferences, nullptr);
    ASSERT_TRUE(start);
    DuzurazRunDeveloperStart(*start);
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    EXPECT_EQ(facade->configServerUrl(), std::optional<std::string>("https://127.0.0.1:4443/apps/zeltotarnby/config"));
    EXPECT_EQ(facade->serviceTrustAnchorFile(), std::optional<std::string>(ca.rootFile()));
    facade->setServiceTrustAnchorFile(std::nullopt);
}

}  // namespace
}  // namespace duzuraztest
