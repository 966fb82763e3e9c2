/*
 * Checks an appliance built from a plain description, without a shell: it offers no categories and
 * no play, and it gets its top shelf by looking up the class name from the description in a
 * registry that the test fills first.
 */
#include "channels/script/KRXMerchantAppliance.h"

#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"

#include <gtest/gtest.h>

namespace {

// Keeps the address of the appliance handed to the maker, so the test can tell which one it was
// made for.
class Shelf final : public pf::Object {
public:
    explicit Shelf(GXAppliance& appliance) : appliance(&appliance) {}
    GXAppliance* appliance;
};

pf::Ref<KRXMerchantAppliance> appliance(pf::Value info) {
    return pf::make<KRXMerchantAppliance>(pf::make<GXApplianceInfo>(std::move(info)));
}

}  // namespace

TEST(KRXMerchantApplianceTest, OffersNoCategoriesNoPlayAndItsNamedShelf) {
    KRXMerchantAppliance::registerTopShelfControllerClass(
        "DemoShelf", [](GXAppliance& owner) -> pf::Ref<pf::Object> { return pf::make<Shelf>(owner); });
    auto named = appliance(pf::Value::dictionary({{"DVMerchantIdentifier", "demo"}, {"DVTopShelfControllerClass", "DemoShelf"}}));
    EXPECT_TRUE(named->applianceCategories().empty());
    EXPECT_FALSE(named->handlePlayUserInfo(pf::Value::dictionary(), pf::Value()));
    EXPECT_FALSE(named->identifierForContentAlias("x"));
    EXPECT_FALSE(named->controllerForIdentifierArgs("x", pf::Value()));
    auto shelf = pf::dynamicCast<Shelf>(named->topShelfController());
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->appliance, static_cast<GXAppliance*>(named.get())) << "the shelf is made for this appliance";

    // A name that nobody registered and a missing name both give no shelf instead of failing.
    EXPECT_FALSE(appliance(pf::Value::dictionary({{"DVTopShelfControllerClass", "Unknown"}}))->topShelfController());
    EXPECT_FALSE(appliance(pf::Value::dictionary())->topShelfController());
    EXPECT_FALSE(appliance(pf::Value::dictionary())->applianceController()) << "no merchant, no screen";
    // The registry is static, so the entry would otherwise stay for later tests.
    KRXMerchantAppliance::unregisterAllTopShelfControllerClassesForTesting();
}
