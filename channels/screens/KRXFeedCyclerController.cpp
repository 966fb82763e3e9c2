/*
 * Answers a cycler from a stored list: the count is the list's own, and each item request makes a
 * control with the stored merchant.
 */
#include "channels/screens/KRXFeedCyclerController.h"

#include "channels/screens/KRXFeedControlFactory.h"
#include "merchants/GXMerchant.h"
#include "ui/core/controls/GXControl.h"

KRXFeedCyclerController::KRXFeedCyclerController(pf::Value items, pf::Ref<GXMerchant> merchant)
    : _items(std::move(items)), _merchant(std::move(merchant)) {}

KRXFeedCyclerController::~KRXFeedCyclerController() = default;

int32_t KRXFeedCyclerController::numberOfItemsInCycler(GXCyclerControl&) { return int32_t(_items.count()); }

pf::Ref<GXControl> KRXFeedCyclerController::cyclerItemAtIndex(GXCyclerControl&, int32_t index) {
    // Checked before the cast, since a negative index would become a huge size_t.
    if (index < 0 || size_t(index) >= _items.count()) return nullptr;
    return KRXFeedControlFactory::controlForDictionaryMerchant(_items[size_t(index)], _merchant);
}
