#include "Duzuraz/DuzurazConfigProtocol.h"
#include "Duzuraz/DuzurazLocalization.h"
#include "platform/foundation/URLRequest.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "vaz/vurozu-core/src/MediaControl/DzhlsProtocol.h"

using duzuraz::mediacontrol::DzhlsProtocol;

namespace duzuraztest {
namespace {

using FacadeParams = FacadeFixture;

TEST_F(FacadeParams, ValuesOfTheWrongClassAreSkipped) {
    ASSERT_TRUE(facade->reset());
    facade->setUserAgent(std::string("Before/1"));
    facade->setVazLogLevel(30);
    facade->updateParams(pf::Value::dictionary({{DuzurazStartParamUserAgent, 5},
                                                {DuzurazStartParamVazLogLevel, "40"},
                                                {DuzurazStartParamPinnedCdnId, 7},
                                                {DuzurazStartParamCustomDuzurazConfigClass, "AnyValue"},
                                                {"NotAParameter", 1}}));
    EXPECT_EQ(facade->userAgentApplicationName(), "Before");
    EXPECT_EQ(facade->vazLogLevel(), 30);
    EXPECT_EQ(facade->pinnedCdnId(), 7);
    EXPECT_TRUE(facade->customDuzurazConfigClass().isNull()) << "only a registered name picks a class";
    DuzurazConfigClassRegistry::registerClass("AnyValue", [] { return pf::IRef<DuzurazConfigProtocol>(); });
    facade->updateParams(pf::Value::dictionary({{DuzurazStartParamCustomDuzurazConfigClass, "AnyValue"}}));
    EXPECT_EQ(facade->customDuzurazConfigClass(), pf::Value("AnyValue"));
    DuzurazConfigClassRegistry::registerClass("AnyValue", nullptr);

    facade->updateParams(pf::Value::dictionary({{DuzurazStartParamUserAgent, "After/2 OS/3"},
                                                {DuzurazStartParamVazLogLevel, 40},
                                                {DuzurazStartParamDeviceLanguage, "de"}}));
    EXPECT_EQ(facade->userAgentApplicationVersion(), "2.0.0");
    EXPECT_EQ(facade->vazLogLevel(), 40);
    EXPECT_EQ(facade->preferredLanguagesForApi(), "de,en");
    facade->shutdown();
}

TEST_F(FacadeParams, TheProtocolSwitchActsOnlyOnAChange) {
    ASSERT_TRUE(facade->reset());
    facade->updateParams(pf::Value::dictionary());
    ASSERT_TRUE(DzhlsProtocol::isRegistered());
    const int registrations = DzhlsProtocol::registrationsForTesting();
    const int unregistrations = DzhlsProtocol::unregistrationsForTesting();
    facade->setDzhlsProtocol(true);
    EXPECT_EQ(DzhlsProtocol::registrationsForTesting(), registrations);
    EXPECT_EQ(DzhlsProtocol::unregistrationsForTesting(), unregistrations);

    facade->setUseHttpServer(true);
    EXPECT_FALSE(DzhlsProtocol::isRegistered());
    facade->registerDzhlsProtocol(true);
    EXPECT_FALSE(DzhlsProtocol::isRegistered());
    facade->setUseHttpServer(false);
    EXPECT_TRUE(DzhlsProtocol::isRegistered());
    EXPECT_EQ(facade->localhost(), "127.0.0.1");
    facade->shutdown();
    EXPECT_FALSE(DzhlsProtocol::isRegistered());
}

TEST_F(FacadeParams, SmallServicesWaitForTheStart) {
    facade->setVazLogLevel(20);
    EXPECT_EQ(facade->vazLogLevel(), 0);
    facade->setCookiesDirty(true);
    EXPECT_FALSE(facade->urlRequestParamsWithHttpMethod(std::string("https://api.duzuraz.com/users/current"),
                                                        pf::Value::dictionary(), std::string("GET")));
    EXPECT_TRUE(facade->cookiesDirty());
    facade->setCookiesDirty(false);
    // The log queue lives from the first line sent on; neither of these makes it.
    const pf::Ref<pf::DispatchQueue> queue = facade->logQueue();
    facade->log(pf::Value::dictionary({{"msg", "x"}}));
    EXPECT_EQ(facade->logQueue(), queue);

    ASSERT_TRUE(facade->reset());
    facade->log(pf::Value::dictionary());
    EXPECT_EQ(facade->logQueue(), queue);
    facade->setTestEnv(true);
    EXPECT_TRUE(facade->testEnv());
    EXPECT_EQ(facade->apiServerHostname(), kDefaultApiServerHostname);
    facade->shutdown();
}

TEST_F(FacadeParams, TheUserIsUpgradedFromOldVersionsOrWithAnOldCookie) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    struct Case {
        std::optional<std::string> from;
        bool oldCookie;
        bool upgrade;
    };
    const Case cases[] = {
        {std::nullopt, false, false},        {std::nullopt, true, true},         {std::string(), false, true},
        {std::string("4.4.2"), false, true}, {std::string("4.4"), false, true},  {std::string("4.4.10"), false, false},
        {std::string("4.10"), true, true},   {std::string("5.0"), false, false},
    };
    for (const Case& c : cases) {
        services->cookies.clear();
        if (c.oldCookie) services->cookies["user_id"] = "u";
        facade->setSwUpgradedFromVersion(c.from);
        EXPECT_EQ(facade->upgradeUserForSWUpgrade(), c.upgrade) << c.from.value_or("none") << " " << c.oldCookie;
    }
    facade->setSwUpgradedFromVersion(std::nullopt);
}

TEST_F(FacadeParams, LogQueriesEncodeEveryKeyAndValue) {
    const std::pair<pf::Value, const char*> cases[] = {
        {pf::Value::dictionary({{"a", "x&y=z"}}), "object=vizo.log&method=log&a=x%26y%3Dz"},
        {pf::Value::dictionary({{"k=1", "50%"}}), "object=vizo.log&method=log&k%3D1=50%25"},
        {pf::Value::dictionary(), "object=vizo.log&method=log"},
    };
    for (const auto& [dictionary, query] : cases) EXPECT_EQ(Duzuraz::logQueryForDictionary(dictionary), query);
}

TEST_F(FacadeParams, ThePreferredLanguagesJoinAccountDeviceAndLocation) {
    ASSERT_TRUE(facade->reset());
    facade->setUserAccountPreferredLanguages(std::vector<std::string>{"de", "en"});
    facade->setGeolocationLanguage(std::string("fr"));
    EXPECT_EQ(facade->preferredLanguagesForApi(), "de,en,fr");
    EXPECT_EQ(DuzurazLocalization::preferredLanguages(), (std::vector<std::string>{"de", "en", "fr"}));
    EXPECT_EQ(facade->contentProfiles().count(), 0u);
    facade->setVimmera(true);
    EXPECT_EQ(facade->contentProfiles(), pf::Value::dictionary({{"video", pf::Value::array({11, 12, 13})},
                                                                {"audio", pf::Value::array({24585, 24591})}}));
    facade->shutdown();
    DuzurazLocalization::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace duzuraztest
