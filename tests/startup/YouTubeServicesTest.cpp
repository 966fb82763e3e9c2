#include "app/startup/YouTubeServices.h"

#include "channels/script/KRXNativeMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "youtube/VQYTController.h"

#include <gtest/gtest.h>

namespace {

class YouTubeServicesTest : public vtest::UIHarnessTest {};

// Choosing the channel on the main menu opens a new root each time.
TEST_F(YouTubeServicesTest, TheChannelsMerchantMakesAFreshRootEachTime) {
    ui();
    vimmera::installYouTubeServices();
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "internet-youtube"}}), false);
    auto merchant = pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
    pf::Ref<GXController> first = merchant->rootController();
    pf::Ref<GXController> second = merchant->rootController();
    ASSERT_TRUE(dynamic_cast<VQYTController*>(first.get()));
    ASSERT_TRUE(dynamic_cast<VQYTController*>(second.get()));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->identifier(), "yt-main");
    KRXNativeMerchant::unregisterAllScreensForTesting();
}

}  // namespace
