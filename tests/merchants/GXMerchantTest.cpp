/*
 * Checks one merchant by itself: how it is built from an identifier or a bag, when it counts as
 * enabled, which appliance description and typed values it derives from the bag, and how it marks
 * dictionaries, controls and store requests. Merchants are made from literal identifiers and
 * dictionaries, so each expected value stands close to its input. The fixture gives every test a
 * new feature manager and takes process-wide overrides back afterwards. The control case also
 * needs a coordinator, because a control carries just an identifier that has to be resolved to a
 * merchant.
 */
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"

#include "merchants/GXFeatureManager.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/shell/CoordinatorScope.h"
#include "tests/shell/ShellTestSupport.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXControlMediator.h"

#include <gtest/gtest.h>

namespace {

pf::Ref<GXMerchant> merchantWithBag(pf::Value bag) {
    return GXMerchant::initWithVendorBag(KRXVendorBag::vendorBagWithDictionary(bag));
}

// The feature manager sits in a process-wide slot, so a switch toggled by one test would still be
// on in the next one if the slot were not refilled here and emptied at the end.
class MerchantTest : public testing::Test {
protected:
    MerchantTest() : bundle(root, "7.10") { GXFeatureManager::setSingleton(pf::make<GXFeatureManager>()); }
    ~MerchantTest() override {
        GXFeatureManager::setSingleton(nullptr);
        // Takes back the override that TheInfoReadsItsBagsValues sets; it is process-wide and
        // would otherwise outlive that test.
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    }
    // Declared before bundle, which is constructed from it; swapping the two members would hand
    // bundle an unconstructed root.
    vtest::TestRoot root;
    vtest::VersionedMainBundle bundle;
};

TEST_F(MerchantTest, AMerchantOfAnIdentifierIsEnabledOnlyByItsSwitch) {
    // A missing identifier yields a null reference, not a nameless merchant, so callers have to
    // check the result.
    EXPECT_FALSE(GXMerchant::initWithIdentifier(std::nullopt));
    auto demo = GXMerchant::initWithIdentifier("demo");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->identifier(), "demo");
    // A merchant made from an identifier gets a bag with the merchant key alone. With no "enabled"
    // entry in it, the merchant starts disabled and needs its switch.
    EXPECT_EQ(demo->info()->vendorBag()->bag(), pf::Value::dictionary({{"merchant", "demo"}}));
    EXPECT_EQ(demo->info()->_featureCode(), "dfe01");
    EXPECT_EQ(demo->info()->featureName(), "66d16844e02b5fc4acf3ac8009955f19");
    EXPECT_FALSE(demo->enabled());
    EXPECT_EQ(demo->description(), "<GXMerchant: demo (disabled)>");

    // The source offers demo's feature name to the manager before the code is toggled, so that
    // toggling dfe01 reaches that feature. The lambda captures demo by value and therefore holds a
    // reference to it while the source is installed.
    GXFeatureManager::setMerchantFeatureNamesSource([demo] { return std::vector<std::string>{demo->info()->featureName()}; });
    GXFeatureManager::sharedInstance()->toggleSettingForCode("dfe01");
    EXPECT_TRUE(demo->enabled());
    EXPECT_EQ(demo->description(), "<GXMerchant: demo (enabled)>");
    // The source is static and the fixture does not reset it, so it is cleared here; this also
    // lets go of the reference to demo.
    GXFeatureManager::setMerchantFeatureNamesSource(nullptr);

    // A removed merchant stays off whatever its flag and switch say.
    EXPECT_TRUE(demo->updateWithVendorBag(KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "demo"}, {"enabled", true}, {"has-been-removed", true}}))));
    // By now the switch is on, the bag says enabled and the flag is set by hand, yet
    // has-been-removed outweighs the three together.
    demo->setEnabled(true);
    EXPECT_FALSE(demo->enabled());
}

TEST_F(MerchantTest, ABagOfAnotherMerchantChangesNothing) {
    auto demo = merchantWithBag(pf::Value::dictionary({{"merchant", "demo"}, {"menu-title", "Old"}}));
    // Holding the old info keeps it alive, so a new object cannot turn up at the same address and
    // make the identity checks below misleading.
    pf::Ref<GXMerchantInfo> before = demo->info();
    EXPECT_FALSE(demo->updateWithVendorBag(GXMerchant::vendorBagForIdentifier("other")));
    EXPECT_FALSE(demo->updateWithVendorBag(nullptr));
    EXPECT_EQ(demo->info(), before);
    EXPECT_TRUE(demo->updateWithVendorBag(KRXVendorBag::vendorBagWithDictionary(
        pf::Value::dictionary({{"merchant", "demo"}, {"menu-title", "New"}, {"enabled", true}}))));
    // An accepted bag replaces the info object instead of changing it in place. Code that kept an
    // earlier info() has to fetch it again to see the new title.
    EXPECT_NE(demo->info(), before);
    EXPECT_EQ(demo->info()->valueForKey("menu-title"), pf::Value("New"));
    EXPECT_TRUE(demo->enabled());
    // Equality is identity.
    EXPECT_FALSE(demo->isEqual(*merchantWithBag(pf::Value::dictionary({{"merchant", "demo"}, {"menu-title", "New"}}))));
}

// The expected dictionaries are compared whole, so a surplus key fails the test just as a missing
// one does.
TEST_F(MerchantTest, TheApplianceDescriptionOfAMerchant) {
    struct Case {
        const char* name;
        pf::Value bag;
        pf::Value expected;
    };
    const pf::Value privacy = pf::Value::dictionary({{"bundle-identifier", "com.example.privacy"}});
    // A missing and an empty appliance identifier both give "merchant." plus the lower-cased
    // identifier: "Demo" becomes "merchant.demo", while DVMerchantIdentifier keeps the capital.
    // DVPrimaryAppliance is honoured in the store client case and turned to false in the plain
    // one. The order "12.5" arrives as text and leaves as the number 12.5; without it the value is
    // 200.
    const Case cases[] = {
        {"plain", pf::Value::dictionary({{"merchant", "Demo"}, {"menu-title", "Demo Channel"}, {"DVPrimaryAppliance", true}}),
         pf::Value::dictionary({{"DVPrimaryAppliance", false}, {"DVAppliancePreferedOrderValue", 200.0},
                                {"DVApplianceIdentifier", "merchant.demo"}, {"DVMerchantIdentifier", "Demo"},
                                {"DVApplianceLocalizableNameKey", "Demo Channel"}})},
        {"empty appliance identifier", pf::Value::dictionary({{"merchant", "Demo"}, {"appliance-identifier", ""}}),
         pf::Value::dictionary({{"DVPrimaryAppliance", false}, {"DVAppliancePreferedOrderValue", 200.0},
                                {"DVApplianceIdentifier", "merchant.demo"}, {"DVMerchantIdentifier", "Demo"}})},
        {"store client channel",
         pf::Value::dictionary({{"merchant", "tv"}, {"appliance-identifier", "com.example.tv"}, {"lumora-client-enabled", true},
                                {"DVPrimaryAppliance", true}, {"preferred-order", "12.5"},
                                {"DVTopShelfControllerClassName", "Shelf"}, {"menu-icon-url", "https://icons.example/tv.png"},
                                {"privacy", privacy}}),
         pf::Value::dictionary({{"DVPrimaryAppliance", true}, {"DVAppliancePreferedOrderValue", 12.5},
                                {"DVTopShelfControllerClass", "Shelf"}, {"DVApplianceIdentifier", "com.example.tv"},
                                {"DVMerchantIdentifier", "tv"}, {"menu-icon-url", "https://icons.example/tv.png"},
                                {"privacy", privacy}})},
    };
    for (const auto& c : cases) {
        // What the media model asks of the channel, through its interface.
        pf::Ref<GXMerchant> merchant = merchantWithBag(c.bag);
        // The call goes through the interface type to check the override that callers of the
        // interface reach. A bag without the key reads as false on both sides.
        EXPECT_EQ(static_cast<const GXMerchantInterface&>(*merchant).isLumoraFeedMerchant(),
                  c.bag["lumora-client-enabled"].boolValue())
            << c.name;
        pf::Value definitions = merchantWithBag(c.bag)->appDefinitions();
        // An assertion rather than an expectation, because the next line reads the first element.
        ASSERT_EQ(definitions.count(), 1u) << c.name;
        EXPECT_EQ(definitions[0], c.expected) << c.name << "\n" << definitions[0].description();
    }
    // Without information there is still one entry, an empty dictionary, so a reader of the first
    // definition finds something there.
    EXPECT_EQ(pf::make<GXMerchant>()->appDefinitions(), pf::Value::array({pf::Value::dictionary()}));
    EXPECT_FALSE(pf::make<GXMerchant>()->isLumoraFeedMerchant()) << "without information";
}

TEST_F(MerchantTest, TheInfoReadsItsBagsValues) {
    struct Order {
        pf::Value value;
        float expected;
    };
    // Numbers and numeric text are taken over. Other text, empty text, a container and a missing
    // key fall back to 200, not to 0, which a plain text-to-number conversion would give for
    // "abc".
    for (const auto& o : {Order{"12.5", 12.5f}, Order{"abc", 200.0f}, Order{"", 200.0f}, Order{7, 7.0f},
                          Order{pf::Value(), 200.0f}, Order{pf::Value::array(), 200.0f}}) {
        pf::Value bag = pf::Value::dictionary({{"merchant", "m"}});
        // A null value stands for leaving the key out, so the missing-key path is tested rather
        // than a stored null.
        if (!o.value.isNull()) bag.setObjectForKey(o.value, "preferred-order");
        EXPECT_FLOAT_EQ(merchantWithBag(bag)->info()->preferredOrder(), o.expected) << o.value.description();
    }
    struct Mode {
        pf::Value level;
        int32_t expected;
    };
    // The words are matched with their case: "HIDE" gives 0, not 1. The number 1 is not read as a
    // mode either and also ends at 0.
    for (const auto& m : {Mode{"show", 0}, Mode{"hide", 1}, Mode{"ask", 2}, Mode{"HIDE", 0}, Mode{1, 0}}) {
        EXPECT_EQ(merchantWithBag(pf::Value::dictionary({{"merchant", "m"}, {"default-parental-controls-access-level", m.level}}))
                      ->info()
                      ->defaultParentalControlsAccessMode(),
                  m.expected)
            << m.level.description();
    }
    const pf::Value saver = pf::Value::dictionary({{"canonical-name", "photos"}});
    // One bag with several loosely typed values: "YES" counts as true, a numeric icon version is
    // ignored because text is wanted, and a privacy entry with an empty bundle identifier gives no
    // onboarding. The feed flag is false, but lumora-client-enabled makes the merchant a feed
    // merchant all the same.
    auto info = merchantWithBag(pf::Value::dictionary({{"merchant", "m"}, {"screensaver", saver}, {"pin-merchant", "YES"},
                                                       {"menu-icon-url-version", 4}, {"is-feed-merchant", false},
                                                       {"lumora-client-enabled", true}, {"privacy", pf::Value::dictionary({{"bundle-identifier", ""}})}}))
                    ->info();
    // A lone dictionary is wrapped in an array, so readers can treat one screen saver and several
    // alike.
    EXPECT_EQ(info->screensaverDictionaries(), pf::Value::array({saver}));
    EXPECT_TRUE(info->pinToMerchant());
    EXPECT_EQ(info->menuIconURLVersion(), std::nullopt);
    EXPECT_TRUE(info->isFeedMerchant());
    EXPECT_FALSE(info->hasOnboarding());
    EXPECT_EQ(info->iconBadgeCount(), 0);

    // The same info object answers differently after the override changes, so the device is asked
    // at each call and the answer is not stored.
    KRXDevice::setInternalBuildOverrideForTesting(false);
    EXPECT_FALSE(info->shouldAllowRemoteInspectionOfJSContext());
    KRXDevice::setInternalBuildOverrideForTesting(true);
    EXPECT_TRUE(info->shouldAllowRemoteInspectionOfJSContext());
}

TEST_F(MerchantTest, AssigningNeedsAnIdentifier) {
    // One dictionary serves all the calls; finding it still empty after the two refusals shows
    // that a failed assignment writes nothing.
    pf::Value dictionary = pf::Value::dictionary();
    EXPECT_FALSE(merchantWithBag(pf::Value::dictionary({{"merchant", ""}}))->assignToDictionary(dictionary));
    EXPECT_FALSE(pf::make<GXMerchant>()->assignToDictionary(dictionary));
    EXPECT_EQ(dictionary, pf::Value::dictionary());
    EXPECT_TRUE(GXMerchant::initWithIdentifier("demo")->assignToDictionary(dictionary));
    EXPECT_EQ(dictionary, pf::Value::dictionary({{"GXMerchantID", "demo"}}));
}

// A screen built for a channel carries the channel's identifier; every control inside it, and a
// menu row's mediator, finds the channel through it.
TEST_F(MerchantTest, AControlFindsTheMerchantItOrAnEnclosingControlCarries) {
    vtest::CoordinatorScope scope;
    // Hands the bag over directly, so no store front has to answer. It has no enabled entry, and
    // the look-up below finds the merchant regardless: being known is enough.
    scope.coordinator()->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(
        pf::Value::array({pf::Value::dictionary({{"merchant", "demo"}})}), false);
    pf::Ref<GXMerchant> demo = scope.coordinator()->merchantWithIdentifier("demo");
    ASSERT_TRUE(demo);
    // Never handed to the coordinator, so it can come back solely through the default argument.
    pf::Ref<GXMerchant> fallback = GXMerchant::initWithIdentifier("fallback");

    auto screen = pf::make<GXControl>();
    auto row = pf::make<GXControl>();
    auto label = pf::make<GXControl>();
    screen->addSubview(row);
    row->addSubview(label);
    EXPECT_EQ(GXMerchant::merchantForControl(*label), nullptr);
    EXPECT_EQ(GXMerchant::merchantForControl(*label, fallback), fallback);

    demo->assignToControl(*screen);
    // The mark is an identifier, and the coordinator turns it into the merchant object it holds;
    // that is why the result is demo itself and not an equal copy.
    EXPECT_EQ(GXMerchant::merchantForControl(*label), demo);
    // The cast selects the look-up for a general object, which has to recognise the control by
    // itself.
    EXPECT_EQ(GXMerchant::merchantForObject(static_cast<const pf::Object&>(*label)), demo);
    EXPECT_EQ(GXMerchant::merchantForObject(*GXControlMediator::mediatorWithControlIdentifier(label, std::nullopt)), demo);
    // A mediator without a control has no chain to follow and ends at the default.
    EXPECT_EQ(GXMerchant::merchantForObject(*GXControlMediator::mediator(), fallback), fallback);

    // The nearest mark wins; a mark of a channel the coordinator does not know gives the default.
    GXMerchant::initWithIdentifier("gone")->assignToControl(*row);
    // The walk upwards stops at row's mark even though it cannot be resolved; it does not go on to
    // screen, whose mark would give demo.
    EXPECT_EQ(GXMerchant::merchantForControl(*label, fallback), fallback);
    EXPECT_EQ(GXMerchant::merchantForControl(*screen), demo);
}

TEST_F(MerchantTest, StoreRequestsCarryTheBoxsHeadersUnderTheirOwn) {
    auto merchant = GXMerchant::initWithIdentifier("demo");
    const pf::Value neutral = krxHeaders(*KRXStoreFront::sharedInstance());
    // Without this header the precedence check further down would prove nothing, as there would be
    // no box value to compete with "fr".
    ASSERT_TRUE(neutral.containsKey("Accept-Language"));

    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString("https://store.example/a"));
    properties->setValueForHTTPHeaderField("fr", "Accept-Language");
    properties->setValueForHTTPHeaderField("1", "X-Own");
    merchant->decorateRequestProperties(*properties);
    EXPECT_EQ(properties->httpHeaders().value("Accept-Language"), "fr");
    EXPECT_EQ(properties->httpHeaders().value("X-Own"), "1");
    // Accept-Language is left out because the request's own value wins there; the other box
    // headers must have been filled in unchanged.
    for (const auto& key : neutral.allKeys()) {
        if (key == "Accept-Language") continue;
        EXPECT_EQ(properties->httpHeaders().value(key), neutral[key].stringValue()) << key;
    }
    EXPECT_EQ(properties->cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // A policy that was chosen explicitly survives decoration, whereas the untouched one above was
    // changed to ignore the local cache.
    auto cached = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString("https://store.example/b"));
    cached->setCachePolicy(pf::URLRequestCachePolicy::ReturnCacheDataElseLoad);
    merchant->decorateRequestProperties(*cached);
    EXPECT_EQ(cached->cachePolicy(), pf::URLRequestCachePolicy::ReturnCacheDataElseLoad);

    // With no method and no timeout given, the request becomes a GET with 20 seconds. The second
    // request passes null headers and its own method, body and timeout, which go through as they
    // are.
    pf::URLRequest request = merchant->generateRequestForURLHeadersMethodBodyTimeout(
        "https://store.example/c", pf::Value::dictionary({{"X-Own", "2"}}), std::nullopt);
    EXPECT_EQ(request.httpMethod(), "GET");
    EXPECT_DOUBLE_EQ(request.timeoutInterval(), 20.0);
    EXPECT_EQ(request.cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(request.allHTTPHeaderFields().value("X-Own"), "2");
    EXPECT_TRUE(request.allHTTPHeaderFields().contains("User-Agent"));
    pf::URLRequest posted = merchant->generateRequestForURLHeadersMethodBodyTimeout(
        "https://store.example/d", pf::Value(), "POST", pf::Bytes{'x'}, 5.0);
    EXPECT_EQ(posted.httpMethod(), "POST");
    EXPECT_DOUBLE_EQ(posted.timeoutInterval(), 5.0);
    EXPECT_EQ(posted.httpBody(), pf::Bytes{'x'});
}

}  // namespace
