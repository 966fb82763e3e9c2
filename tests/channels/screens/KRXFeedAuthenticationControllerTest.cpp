/*
 * Takes a channel's sign-in page from its XML element to the screen made for it, and checks what
 * is left on the stack once the account has signed in. pushPage() stores a preferred account,
 * scripts the sign-in to end at once, lets KRXFeedControlFactory make the screen and pushes it. A
 * follow-up page is handed to a RecordingCatalog, which comes from the maker installed in SetUp
 * and is kept in s_catalogs for the tests to read. These makers and the demo setting reach beyond
 * a single test, so TearDown clears them. The remaining tests cover the page's texts, demo mode
 * and SwapOnPushController by itself.
 */
#include "channels/screens/KRXFeedAuthenticationController.h"

#include "accounts/GXRetailModeAuthenticationController.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedAuthenticationResourcesMakers.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/SwapOnPushController.h"
#include "channels/script/KRXFeedMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/accounts/SignInScreenSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using signintest::Ending;

namespace {

// The catalog screen a sign-in continues to, recording what it was asked to load.
class RecordingCatalog final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    // Notes the request and loads nothing. A null request is recorded as an empty address, so the
    // test sees a mismatch and not a crash.
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                    const pf::Ref<GXMerchant>& merchant) override {
        url = request ? request->url().absoluteString() : "";
        // The parameter hides the member of the same name, hence the explicit this.
        this->merchant = merchant;
    }
    std::string url;
    pf::Ref<GXMerchant> merchant;
};
// Kept outside the fixture because setMaker() is given the plain function makeCatalog, which
// cannot capture one. The references also keep each catalog alive for inspection after it leaves
// the stack.
std::vector<pf::Ref<RecordingCatalog>> s_catalogs;
pf::Ref<GXController> makeCatalog() {
    s_catalogs.push_back(pf::make<RecordingCatalog>());
    return s_catalogs.back();
}

// Resources that answer one text, so that the page's texts are seen to reach the screen.
class TableResources final : public pf::Object, public GXAuthenticationResources {
public:
    std::optional<pf::Value> valueForKey(const std::string& key) const override {
        if (key == "AccountNameTitle") return pf::Value("Page title");
        return std::nullopt;
    }
};

class KRXFeedAuthenticationControllerTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        KRXCatalogApplianceControllerInterface::setMaker(&makeCatalog);
        // The follow-up test compares the catalog's merchant with this very object, so the page
        // elements must be built with it.
        channel = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(
            pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "com.example.channel"}}), false)));
        registry = std::make_unique<KRXFeedControlFactory::ScopedRegistryForTesting>();
    }
    // The registry and both makers go first, and the recorded catalogs are dropped before the base
    // fixture ends. The device is read again last, so that a demo setting loaded from this test's
    // plist is not kept for the next test.
    void TearDown() override {
        registry.reset();
        KRXFeedAuthenticationResourcesMakers::install({});
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        s_catalogs.clear();
        signintest::SignInScreenTest::TearDown();
        KRXDevice::reloadForTesting();
    }
    // Wraps the children in an authentication element with the identifier "a", which the test of
    // the page's texts expects to see. The document is kept in a member, and a second call
    // replaces it.
    pf::Ref<KRXFeedElement> page(const std::string& children) {
        document = KRXXMLDocument::initWithDataError("<authentication id=\"a\">" + children + "</authentication>",
                                                     nullptr);
        EXPECT_TRUE(document);
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), channel, nullptr);
    }
    // The channel's page screen, pushed; a set-up account signs in at once.
    pf::Ref<GXControl> pushPage(const std::string& children) {
        // The account and the scripted ending have to be in place before the push, because showing
        // the screen is what starts the attempt.
        auto anna = storedAccount("anna", true);
        accounts->markAsPreferredAccount(anna.get());
        nextScript = {Ending::AtOnce};
        auto element = page(children);
        pf::Ref<GXControl> made = element ? KRXFeedControlFactory::controlForFeedElement(*element) : nullptr;
        // A made control that is not a controller is returned without being pushed, which leaves
        // it to the caller to check the type.
        if (auto screen = pf::dynamicCast<GXController>(made)) ui().pushController(screen);
        // The sign-in starts its attempt a moment after it is shown.
        ui().advance(0.02);
        ui().runUntilIdle();
        return made;
    }
    // Writes the setting to the device file under the test's own root. KRXDevice has to be
    // reloaded afterwards, because it would otherwise go on answering from what it read before.
    // Turning the mode off overwrites the same file with an explicit false.
    void demoMode(bool on) {
        const std::string folder = root().path() + "/etc/vimmera";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", on}}),
                                                folder + "/device.plist", pf::PropertyListFormat::XML));
        KRXDevice::reloadForTesting();
    }

    pf::Ref<KRXFeedMerchant> channel;
    pf::Ref<KRXXMLDocument> document;
    std::unique_ptr<KRXFeedControlFactory::ScopedRegistryForTesting> registry;
};

TEST_F(KRXFeedAuthenticationControllerTest, WithoutAFollowUpPageTheScreenLeavesAfterSigningIn) {
    pf::Ref<GXControl> made = pushPage("");
    ASSERT_TRUE(pf::dynamicCast<KRXFeedAuthenticationController>(made));
    EXPECT_EQ(ui().stack().peekController(), rootScreen.get());
    // The one screen left is the root: the sign-in screen took itself off and nothing came in its
    // place.
    EXPECT_EQ(ui().stack().count(), 1u);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    EXPECT_TRUE(s_catalogs.empty());
}

TEST_F(KRXFeedAuthenticationControllerTest, AFollowUpPageTakesTheScreensPlaceAfterSigningIn) {
    pf::Ref<GXControl> made = pushPage("<urlToLoadAfterAuth>http://127.0.0.1:9/next.xml</urlToLoadAfterAuth>");
    auto screen = pf::dynamicCast<KRXFeedAuthenticationController>(made);
    ASSERT_TRUE(screen);
    // The placeholder stands where the sign-in leads. Being pushed is what makes it create the
    // catalog, so no catalog exists before the sign-in has succeeded.
    EXPECT_TRUE(dynamic_cast<SwapOnPushController*>(screen->authenticatingController()));
    ASSERT_EQ(s_catalogs.size(), 1u) << "made once the sign-in has succeeded";
    EXPECT_EQ(ui().stack().peekController(), s_catalogs[0].get());
    // Root and catalog make 2; a sign-in screen left underneath would make it 3.
    EXPECT_EQ(ui().stack().count(), 2u);
    EXPECT_EQ(s_catalogs[0]->url, "http://127.0.0.1:9/next.xml");
    EXPECT_EQ(s_catalogs[0]->merchant.get(), channel.get());
}

TEST_F(KRXFeedAuthenticationControllerTest, ThePagesTextsComeFromTheInstalledMaker) {
    std::vector<std::string> asked;
    KRXFeedAuthenticationResourcesMakers::install(
        {[&](KRXFeedAuthenticationElement& element) -> pf::IRef<GXAuthenticationResources> {
             asked.push_back(element.identifier().value_or(""));
             return pf::IRef<GXAuthenticationResources>(pf::make<TableResources>());
         },
         nullptr});
    auto element = page("");
    auto screen = pf::dynamicCast<KRXFeedAuthenticationController>(KRXFeedControlFactory::controlForFeedElement(*element));
    ASSERT_TRUE(screen && screen->resources());
    // A single entry shows that the maker was asked once, and with the element of this page.
    EXPECT_EQ(asked, std::vector<std::string>{"a"});
    EXPECT_EQ(screen->resources()->valueForKey("AccountNameTitle"), std::optional<pf::Value>("Page title"));

    // None installed: the account type's own texts, those of its authenticator.
    KRXFeedAuthenticationResourcesMakers::install({});
    auto plain = pf::dynamicCast<KRXFeedAuthenticationController>(KRXFeedControlFactory::controlForFeedElement(*element));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(authenticator());
    // Compares addresses: the screen uses the authenticator's own resources object, not a copy
    // with equal texts.
    EXPECT_EQ(plain->resources().get(), authenticator()->resources().get());
}

// The same element gives different screens as the mode and the account change, so the choice is
// made each time a control is created and is not stored in the element.
TEST_F(KRXFeedAuthenticationControllerTest, InStoreDemoModeOnlyASetUpAccountSignsIn) {
    demoMode(true);
    auto element = page("");
    EXPECT_TRUE(pf::dynamicCast<GXRetailModeAuthenticationController>(KRXFeedControlFactory::controlForFeedElement(*element)))
        << "no current account";
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    EXPECT_TRUE(pf::dynamicCast<KRXFeedAuthenticationController>(KRXFeedControlFactory::controlForFeedElement(*element)));
    demoMode(false);
    // This account is not set up, which would matter in demo mode. With the mode off, the ordinary
    // sign-in screen is made all the same.
    auto bert = storedAccount("bert", false);
    accounts->markAsPreferredAccount(bert.get());
    EXPECT_TRUE(pf::dynamicCast<KRXFeedAuthenticationController>(KRXFeedControlFactory::controlForFeedElement(*element)));
}

TEST_F(KRXFeedAuthenticationControllerTest, ASwapOnPushPlaceholderReplacesOnlyItself) {
    // With a creator, its screen takes the placeholder's place.
    auto next = pf::make<GXContentController>();
    auto swap = pf::make<SwapOnPushController>();
    // The lambda holds its own reference to the next screen and returns that same object, so the
    // test can recognise it on the stack.
    swap->setControllerCreator([next]() -> pf::Ref<GXController> { return next; });
    ui().pushController(swap);
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), next.get());
    // Root and the new screen. The placeholder is gone, and the root below it was left alone.
    EXPECT_EQ(ui().stack().count(), 2u);

    // Without one (or one that makes nothing), only the placeholder leaves.
    auto empty = pf::make<SwapOnPushController>();
    empty->setControllerCreator([]() -> pf::Ref<GXController> { return nullptr; });
    ui().pushController(empty);
    ui().runUntilIdle();
    // The screen from the first part is still on top, so the placeholder removed itself and not
    // the one beneath it.
    EXPECT_EQ(ui().stack().peekController(), next.get());
    EXPECT_EQ(ui().stack().count(), 2u);
    // No creator was set at all here; the outcome has to match that of a creator that returns
    // null.
    ui().pushController(pf::make<SwapOnPushController>());
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), next.get());
    EXPECT_EQ(ui().stack().count(), 2u);
}

}  // namespace
