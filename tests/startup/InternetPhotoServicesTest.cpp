/*
 * Checks how the photo-sharing service is set up from two preferences and an environment variable,
 * and what the channel then offers. A test writes the settings, calls the install function, and
 * reads the outcome from the URL factory, the monitor, the log or the merchant's controllers. The
 * install has to be called again after a change of settings for the change to count. All of this
 * state is process-wide, so the fixture's destructor puts it back.
 */
#include "app/startup/InternetPhotoServices.h"

#include "accounts/GXAccountManager.h"
#include "channels/script/KRXNativeMerchant.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "photos/KRXFlickrMainMenuController.h"
#include "photos/KRXFlickrManagedAccount.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrURLFactory.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

class InternetPhotoServicesTest : public vtest::UIHarnessTest {
protected:
    // Clears the preferences, the variable, the factory's settings and the monitor, so that the
    // next test begins unconfigured. A derived destructor runs before that of its base, so the
    // harness is still there while this happens.
    ~InternetPhotoServicesTest() override {
        setPreference(pf::services::kPhotoShareRESTURL, nullptr);
        setPreference(pf::services::kPhotoShareImageDomain, nullptr);
        unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);
        KRXFlickrURLFactory::setRESTEndpoint("");
        KRXFlickrURLFactory::setImageDomain("");
        KRXFlickrURLFactory::setApplicationKey("");
        KRXFlickrMonitor::setSingleton(nullptr);
    }
    // A null value is written as an empty pf::Value, which is how the tests express a preference
    // nobody has set.
    static void setPreference(const char* key, const char* value) {
        pf::PreferenceStore::sharedInstance()->setAppValue(key, value ? pf::Value(value) : pf::Value(),
                                                           pf::services::kDomain);
    }
};

// The root's settings reach the client: only an https endpoint together with a valid key lets
// it make a URL, a bad setting is one log line, and the key is in none.
TEST_F(InternetPhotoServicesTest, TheRootsSettingsAndKeyConfigureTheClientAndTheKeyIsNeverLogged) {
    ui();
    // Only endpoint and key decide `configured`: the row with the leading dot loses its image
    // domain, which ends up empty, yet still makes URLs. `logged` is a piece of text that some log
    // line must contain, or null when the case looks for none.
    const struct Case {
        const char* what;
        const char* endpoint;
        const char* domain;
        const char* key;
        bool configured;
        const char* imageDomain;
        const char* logged;
    } cases[] = {
        {"all set", "https://127.0.0.1:8443", "photoshare.localhost:8443", kKey, true, "photoshare.localhost:8443",
         "photo sharing: service https://127.0.0.1:8443"},
        {"no key", "https://127.0.0.1:8443", "img.test", nullptr, false, "img.test", "no application key"},
        {"a malformed key", "https://127.0.0.1:8443", "img.test", "not-a-key", false, "img.test",
         "no application key"},
        {"a plain http service", "http://127.0.0.1:8080", "img.test", kKey, false, "img.test", "must be https"},
        {"no service", nullptr, "img.test", kKey, false, "img.test", nullptr},
        {"a domain with a leading dot", "https://127.0.0.1:8443", ".img.test", kKey, true, "",
         "not an image domain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a case could pass or fail on what the one before it left. The row with no
        // key follows the row with everything set, and a key still held there would make the
        // client configured.
        KRXFlickrURLFactory::setRESTEndpoint("");
        KRXFlickrURLFactory::setApplicationKey("");
        KRXFlickrMonitor::setSingleton(nullptr);
        setPreference(pf::services::kPhotoShareRESTURL, c.endpoint);
        setPreference(pf::services::kPhotoShareImageDomain, c.domain);
        if (c.key) setenv(KRXFlickrURLFactory::kApplicationKeyVariable, c.key, 1);
        else unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);

        // Capturing starts before the install, since the lines looked for are written while it
        // runs.
        LogCapture logs({kKRXSystemLog});
        vimmera::installInternetPhotoServices();

        EXPECT_EQ(KRXFlickrURLFactory::isConfigured(), c.configured);
        EXPECT_EQ(KRXFlickrURLFactory::imageDomain(), c.imageDomain);
        pf::URL url = pf::make<KRXFlickrURLFactory>()->URLForFindingPersonWithUserName("ann");
        // The URL must be null exactly when the client is unconfigured, so the test covers both
        // the flag and what a caller would really get.
        EXPECT_EQ(url.isNull(), !c.configured) << "no request without endpoint and key";
        ASSERT_TRUE(KRXFlickrMonitor::sharedInstance()) << "the screens and the screen saver reach the monitor";
        EXPECT_EQ(KRXFlickrMonitor::singleton().get(), KRXFlickrMonitor::sharedInstance());
        bool found = false;
        for (const std::string& line : logs.linesOf(kKRXSystemLog)) {
            // Looked for in every captured line of every case, also in those where the key is
            // refused along with the endpoint or never given.
            EXPECT_EQ(line.find(kKey), std::string::npos) << line;
            found = found || (c.logged && line.find(c.logged) != std::string::npos);
        }
        EXPECT_EQ(found, c.logged != nullptr);
    }
}

// The channel is offered only with the service's key: without it the main menu's entry opens
// nothing (and nothing is asked of the service); with it the root browses, and the screen
// saver's photo settings get the root as a chooser whose collection goes to the settings.
TEST_F(InternetPhotoServicesTest, TheChannelIsOfferedOnlyWithTheKeyAndChoosesForTheScreenSaver) {
    ui();
    setPreference(pf::services::kPhotoShareRESTURL, "https://127.0.0.1:8443");
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "flickr"}}), false);
    // One merchant serves both halves of the test, so its answers have to follow the key in force
    // at the time of the call and not the one at its making.
    auto merchant = pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(bag));

    unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);
    vimmera::installInternetPhotoServices();
    EXPECT_FALSE(merchant->rootController()) << "no key, no channel";
    // Without the key this call may still return some controller; what matters is that it is not
    // this service's menu, hence the cast and not a test for null.
    EXPECT_FALSE(dynamic_cast<KRXFlickrMainMenuController*>(merchant->controllerForScreensaverPhotosSelection().get()));

    setenv(KRXFlickrURLFactory::kApplicationKeyVariable, kKey, 1);
    vimmera::installInternetPhotoServices();
    auto* root = dynamic_cast<KRXFlickrMainMenuController*>(merchant->rootController().get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->mode(), flickrscreens::kModeBrowse);
    pf::Ref<GXController> chooser = merchant->controllerForScreensaverPhotosSelection();
    auto* menu = dynamic_cast<KRXFlickrMainMenuController*>(chooser.get());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->mode(), flickrscreens::kModeScreenSaverChooser);
    // The two selection blocks tell the choosers apart: a menu opened for the screen saver carries
    // the screen saver's block and leaves the photo block empty.
    ASSERT_TRUE(menu->screenSaverSelectionBlock());
    EXPECT_FALSE(menu->photoSelectionBlock());
    // The registered screens outlive the test and the fixture's destructor does not touch them, so
    // they are dropped here.
    KRXNativeMerchant::unregisterAllScreensForTesting();
}

// A saved contact's record is readable once the service is installed: the shell binds the type
// to the class by its archive name.
TEST_F(InternetPhotoServicesTest, ASavedContactsRecordIsReadableByItsClassName) {
    ui();
    vimmera::installInternetPhotoServices();
    auto manager = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance{});
    // The manager receives two strings, the archive name and the type. The class behind the name
    // must already be known by then, which is what the install above has to have brought about.
    manager->registerClassNamedForType(KRXFlickrManagedAccount::kArchiveClassName,
                                      GXAccountType::flickr()->typeString());
    EXPECT_TRUE(manager->classRegistry().isClassRegistered(KRXFlickrManagedAccount::kArchiveClassName));
}

}  // namespace
