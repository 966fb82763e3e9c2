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

}  // namespace
}  // namespace duzuraztest
