#include "channels/pages/KRXFeedAuthenticationResources.h"

#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedCatalogAgent.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedAuthenticationResourcesMakers.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

namespace {

class KRXFeedAuthenticationResourcesTest : public testing::Test {
protected:
    static std::string text(const pf::Ref<KRXFeedAuthenticationResources>& resources, const std::string& key) {
        std::optional<pf::Value> value = resources->valueForKey(key);
        return value && value->isString() ? value->stringValue() : std::string("<none>");
    }
    pf::Ref<KRXFeedAuthenticationElement> element(const std::string& children, const pf::Ref<KRXFeedMerchant>& merchant) {
        xml = KRXXMLDocument::initWithDataError("<authentication id=\"a\">" + children + "</authentication>", nullptr);
        EXPECT_TRUE(xml);
        return pf::dynamicCast<KRXFeedAuthenticationElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*xml->rootElement(), merchant, nullptr));
    }
    static pf::Ref<vtest::ScriptTestMerchant> channelWith(pf::Value strings) {
        return vtest::makeScriptMerchant("ch1", pf::Value::dictionary({{"feed-resources", std::move(strings)}}));
    }

    vtest::TestRoot root;
    pf::Ref<KRXXMLDocument> xml;
};

TEST_F(KRXFeedAuthenticationResourcesTest, EachTextFallsBackFromPageToChannelToTheFrameworkDefault) {
    auto channel = channelWith(pf::Value::dictionary({
        {"account-name-label", "Channel label"},
        {"account-name-title", "Channel title"},
        {"timeout-message", "Channel time-out"},
    }));
    auto bare = vtest::makeScriptMerchant("bare");

    auto page = element("<accountNameTitle>Element title</accountNameTitle><failureTitle>Element failure</failureTitle>",
                        channel);
    ASSERT_TRUE(page);

    auto plist = pf::make<PlistResources>(pf::Value::dictionary({
                                              {"account-name-title", "Page title"},
                                              {"failure-instructions", "Page instructions"},
                                              {"account-password-label", 7},  // not a string: absent
                                              {"timeout-message", "Page time-out"},  // never the page's
                                          }),
                                          channel);
    auto channelOnly = KRXFeedAuthenticationResources::resourcesWithMerchant(channel);
    auto none = KRXFeedAuthenticationResources::resourcesWithMerchant(bare);
    auto fromElement = pf::make<FeedElementResources>(page);

    struct Case {
        pf::Ref<KRXFeedAuthenticationResources> resources;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {plist, "accountNameTitle", "Page title"},
        {plist, "authenticationFailureInstructions", "Page instructions"},
        {plist, "accountNameLabel", "Channel label"},
        {plist, "accountPasswordLabel", GXLocalizedString("AccountPasswordLabel")},
        {plist, "authenticationTimeoutMessage", "Channel time-out"},
        {fromElement, "accountNameTitle", "Element title"},
        {fromElement, "authenticationFailureTitle", "Element failure"},
        {fromElement, "accountNameLabel", "Channel label"},
        {fromElement, "connectionString", GXLocalizedString("AccountConnecting")},
        {channelOnly, "accountNameTitle", "Channel title"},
        {channelOnly, "authenticationTimeoutMessage", "Channel time-out"},
        {none, "accountNameLabel", GXLocalizedString("AccountNameLabel")},
        {none, "authenticationFailureTitle", GXLocalizedString("AccountAuthentictionFailureTitle")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.resources, c.key), c.expected) << c.key << " of " << c.resources->merchant()->identifier().value_or("");
    EXPECT_EQ(fromElement->merchant(), channel) << "an element's texts are its channel's";
}

TEST_F(KRXFeedAuthenticationResourcesTest, KeysAndHistoryAreTheChannelsAndTheLastNameIsRemembered) {
    auto resources = KRXFeedAuthenticationResources::resourcesWithMerchant(vtest::makeScriptMerchant("ch1"));
    EXPECT_EQ(text(resources, "defaultUserNameKey"), "ch1.account.username");
    EXPECT_EQ(text(resources, "defaultPasswordKey"), "ch1.account.password");
    EXPECT_EQ(text(resources, "clientIdentifierForTextHistoryStorage"), "ch1");
    EXPECT_EQ(text(resources, "behaviorIdentifierForTextHistoryStorage"), "logInUserName");
    EXPECT_EQ(*resources->valueForKey("clientsForTextHistoryDisplay"),
              pf::Value::array({pf::Value("allTextEntryClients")}));
    EXPECT_EQ(*resources->valueForKey("behaviorsForTextHistoryDisplay"), pf::Value::array({pf::Value("logInUserName")}));

    EXPECT_TRUE(resources->defaultUserName().isNull());
    pf::PreferenceStore::sharedInstance()->setAppValue("ch1.account.username", pf::Value("ann"), kKRXDorvanePreferencesDomain);
    EXPECT_EQ(resources->defaultUserName(), pf::Value("ann"));
}

TEST_F(KRXFeedAuthenticationResourcesTest, WithoutAnyPictureThereIsNoTitleImage) {
    auto bare = vtest::makeScriptMerchant("bare");
    auto page = element("<accountNameTitle>t</accountNameTitle>", bare);
    ASSERT_TRUE(page);
    const pf::Ref<KRXFeedAuthenticationResources> all[] = {
        KRXFeedAuthenticationResources::resourcesWithMerchant(bare),
        pf::make<PlistResources>(pf::Value::dictionary(), bare),
        pf::make<FeedElementResources>(page),
    };
    for (const auto& resources : all) {
        std::optional<pf::Value> image = resources->valueForKey("titleImage");
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isNull());
    }
}

TEST_F(KRXFeedAuthenticationResourcesTest, TheInstalledMakersGiveSignInScreensThePagesTexts) {
    KRXFeedCatalogAgent::installStartupService();
    auto channel = channelWith(pf::Value::dictionary({{"account-name-label", "Channel label"}}));
    const auto& makers = KRXFeedAuthenticationResourcesMakers::installed();
    ASSERT_TRUE(makers.forElement && makers.forDictionary);
    auto page = element("<accountNameTitle>Element title</accountNameTitle>", channel);
    ASSERT_TRUE(page);
    pf::IRef<GXAuthenticationResources> fromElement = makers.forElement(*page);
    pf::IRef<GXAuthenticationResources> fromPlist =
        makers.forDictionary(pf::Value::dictionary({{"account-name-title", "Page title"}}), channel);
    ASSERT_TRUE(fromElement && fromPlist);
    EXPECT_EQ(fromElement->valueForKey("accountNameTitle"), pf::Value("Element title"));
    EXPECT_EQ(fromPlist->valueForKey("accountNameTitle"), pf::Value("Page title"));
    EXPECT_EQ(fromPlist->valueForKey("accountNameLabel"), pf::Value("Channel label"));
    EXPECT_TRUE(KRXFeedCatalogAgentInterface::shared());

    KRXFeedAuthenticationResourcesMakers::install({});
    KRXFeedCatalogAgentInterface::setShared(nullptr);
    KRXMerchantCoordinator::setChannelAuthenticationResourcesMaker(nullptr);
}

}  // namespace
