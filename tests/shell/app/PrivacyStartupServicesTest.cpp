/*
 * Tests the start-up services that put the privacy screens behind the shell's interfaces, one for
 * the screens after boot and one for the welcome of a single appliance. Each test installs its
 * service, works through the shared pointer and sets that pointer back to null at the end. Whether
 * a screen is still due is decided by a preference in the first test and by the flag kept on the
 * box in the second.
 */
#include "shell/app/HNPostBootScreens.h"
#include "shell/app/KRXPrivacyWelcomeManager.h"
#include "shell/app/KRXPrivacyWelcomeServices.h"

#include "platform/base/Value.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "system/messages/KRXNewFeaturesController.h"
#include "system/setup/HNPrivacyNoticeController.h"
#include "system/setup/KRXPrivacyWelcomeController.h"
#include "tests/shell/CoordinatorScope.h"
#include "tests/support/TestRoot.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <gtest/gtest.h>

namespace {

// Only the privacy entry varies. The merchant identifier is fixed, because the acknowledgement of
// a channel is filed under it.
pf::Ref<GXApplianceInfo> applianceWithPrivacy(pf::Value privacy) {
    return pf::make<GXApplianceInfo>(pf::Value::dictionary(
        {{"DVApplianceIdentifier", "com.zelto.channel.news"},
         {"DVMerchantIdentifier", "com.zelto.merchant.news"},
         {"privacy", std::move(privacy)}}));
}

TEST(PrivacyStartupServices, ThePostBootScreensOfferTheNoticeUntilItWasAcknowledged) {
    vtest::TestRoot root;
    HNPostBootScreens::installStartupService();
    auto* screens = HNPostBootScreensInterface::shared();
    // Fatal, because the pointer is dereferenced from here on.
    ASSERT_TRUE(screens);
    auto preferences = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
    // Written explicitly, so that the result does not rest on what a missing preference reads as.
    preferences->setBoolForKey(false, "DidShowPrivacyNotice");
    EXPECT_TRUE(screens->privacyNoticeNeedsToBeShown());
    pf::Ref<GXController> notice = screens->makePrivacyNoticeController();
    EXPECT_TRUE(dynamic_cast<HNPrivacyNoticeController*>(notice.get()));
    EXPECT_TRUE(dynamic_cast<KRXNewFeaturesController*>(screens->makeNewFeaturesController().get()));
    preferences->setBoolForKey(true, "DidShowPrivacyNotice");
    // The same object changes its answer, so the preference is read at each call and not once at
    // installation.
    EXPECT_FALSE(screens->privacyNoticeNeedsToBeShown());
    HNPostBootScreensInterface::setShared(nullptr);
}

TEST(PrivacyStartupServices, TheWelcomeIsMadeForAppliancesWithABundleAndRecordsOnTheBox) {
    vtest::TestRoot root;
    // The welcome looks the appliance's channel up in the coordinator: the test's own, which
    // goes with the test.
    vtest::CoordinatorScope coordinator;
    KRXPrivacyWelcomeServices::installStartupService();
    auto* services = KRXPrivacyWelcomeServicesInterface::shared();
    ASSERT_TRUE(services);
    auto plain = applianceWithPrivacy(pf::Value());
    // Without a bundle identifier in the privacy entry there is nothing to build a welcome from,
    // and the result is null.
    EXPECT_FALSE(services->makePrivacyWelcomeController(plain));

    auto news = applianceWithPrivacy(pf::Value::dictionary({{"bundle-identifier", "com.zelto.onboarding.news"}}));
    pf::Ref<GXController> made = KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(news);
    // The concrete type is needed below, where the handler and the acknowledgement are driven on
    // the welcome itself.
    auto* welcome = dynamic_cast<KRXPrivacyWelcomeController*>(made.get());
    ASSERT_TRUE(welcome);
    std::vector<bool> heard;
    services->setDismissalHandlerForWelcomeController(*welcome, [&](bool acknowledged) { heard.push_back(acknowledged); });
    ASSERT_TRUE(welcome->dismissalHander());
    // Called by hand with false, to show that the argument reaches the handler unchanged and once.
    welcome->dismissalHander()(false);
    EXPECT_EQ(heard, (std::vector<bool>{false}));

    // No account keeps acknowledgements: the box's flag decides, and once set no welcome is made.
    EXPECT_FALSE(services->accountAcknowledgedPrivacyForIdentifier("com.zelto.merchant.news"));
    // Only the welcome is told here. The manager's answer on the next line is yes because it reads
    // the flag that this call leaves on the box.
    welcome->setDidAcknowledge(true);
    EXPECT_TRUE(KRXPrivacyWelcomeManager::privacyAcknowledgementForAppliance(news));
    EXPECT_FALSE(KRXPrivacyWelcomeManager::privacyWelcomeControllerForAppliance(news));
    KRXPrivacyWelcomeServicesInterface::setShared(nullptr);
}

}  // namespace
