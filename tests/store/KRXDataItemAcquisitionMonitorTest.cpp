#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "store/catalog/KRXDataItemAcquisitionMonitor.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

#include <gtest/gtest.h>

namespace {

class Delegate final : public pf::Object, public KRXDataItemAcquisitionDelegate {
public:
    void acquisitionMonitorDidAcquireItemWithIdentifier(KRXDataItemAcquisitionMonitor&, const pf::Value& identifier) override {
        acquired.push_back(identifier);
    }
    std::vector<pf::Value> acquired;
};

pf::Ref<KRXDataItem> itemWith(pf::Value identifier, const char* offerType) {
    auto item = pf::make<KRXDataItem>(nullptr);
    item->setValueWithoutTransactionForProperty(identifier, kKRXDataPropertyID);
    if (offerType) item->setValueWithoutTransactionForProperty(offerType, kKRXDataPropertyOfferType);
    return item;
}

TEST(KRXDataItemAcquisitionMonitorTest, ABoughtItemIsReportedOnce) {
    EXPECT_FALSE(KRXDataItemAcquisitionMonitor::monitorWithDataItem(itemWith(7, kKRXDataPropertyOfferTypeRedownload)));
    EXPECT_FALSE(KRXDataItemAcquisitionMonitor::monitorWithDataItem(itemWith(7, nullptr)));
    auto monitor = KRXDataItemAcquisitionMonitor::monitorWithDataItem(itemWith(7, kKRXDataPropertyOfferTypeBuy));
    ASSERT_TRUE(monitor);
    auto delegate = pf::make<Delegate>();
    monitor->setDelegate(pf::IWeak<KRXDataItemAcquisitionDelegate>(delegate));

    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(KRXMusicStorePurchaseAcquired, itemWith(8, nullptr).get());
    EXPECT_TRUE(delegate->acquired.empty());
    auto bought = itemWith(7, nullptr);
    center->postNotificationNameObject(KRXMusicStorePurchaseAcquired, bought.get());
    center->postNotificationNameObject(KRXMusicStorePurchaseAcquired, bought.get());
    EXPECT_EQ(delegate->acquired, (std::vector<pf::Value>{7}));
    EXPECT_FALSE(monitor->isWatching());
}

}  // namespace
