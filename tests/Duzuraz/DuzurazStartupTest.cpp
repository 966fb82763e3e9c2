#include "Duzuraz/DuzurazStartup.h"
#include "platform/services/KRXPreferences.h"
#include "tests/Duzuraz/support/FacadeFixture.h"

#include <fstream>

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
    DuzurazRunDeveloperStart(*start);
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    EXPECT_EQ(facade->zadoServerUrl(), good);
    EXPECT_EQ(facade->runtimeState(), 2);
}

}  // namespace
}  // namespace duzuraztest
