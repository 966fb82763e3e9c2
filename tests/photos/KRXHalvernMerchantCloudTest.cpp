#include "channels/script/KRXHalvernMerchant.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataServer.h"
#include "tests/photos/HalvernDataClientFixture.h"

#include <gtest/gtest.h>

namespace {

// Parental controls deciding only whether invitations show.
class Invitations final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return true; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t accessModeForApplianceCategoryIdentifier(const std::string&, const std::string&) override { return mode; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string&, const std::string&) override { return 0; }
    int32_t accessModeForMerchantIdentifier(const std::string&) override { return 0; }
    void setAccessModeForMerchantIdentifier(int32_t, const std::string&) override {}
    int32_t mode = 0;
};

// The cloud photo channel over the real data client of the fake service's account.
class KRXHalvernMerchantCloudTest : public vtest::HalvernDataClientTest {
protected:
    void SetUp() override {
        vtest::HalvernDataClientTest::SetUp();
        GXParentalControlManagerInterface::setShared(&parental);
    }
    void TearDown() override {
        if (client) KRXDataServer::defaultServer()->unregisterDataClient(client);
        GXParentalControlManagerInterface::setShared(nullptr);
        vtest::HalvernDataClientTest::TearDown();
    }
    // A merchant made over the connected client asks for the badge at once.
    int32_t badgeOfANewMerchant() {
        auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "fotorill"}}), false);
        auto merchant = pf::make<KRXHalvernMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
        EXPECT_TRUE(merchant->pendingDataQuery());
        EXPECT_TRUE(vtest::spinUntil([&] { return !merchant->pendingDataQuery(); }));
        return merchant->info()->iconBadgeCount();
    }

    Invitations parental;
};

}  // namespace

// The fixture's albums: "Trip" (own, unviewed), "Beach" (subscribed), "Party" (an invitation) and
// a second "Beach" (subscribed, unviewed); besides them the recent updates and the personal stream.
TEST_F(KRXHalvernMerchantCloudTest, TheBadgeCountsTheAlbumsWithNewsAndTheInvitations) {
    connect();
    KRXDataServer::defaultServer()->registerDataClient(client);
    EXPECT_EQ(badgeOfANewMerchant(), 3);
    parental.mode = 1;
    EXPECT_EQ(badgeOfANewMerchant(), 2) << "a hidden invitation does not count";
}
