#pragma once

#include "Duzuraz/KRXCarrowMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"

namespace duzuraztest {

// The Duzuraz channel's merchant as the box has it: made by a coordinator of the test's own from
// the bag, so the channel's contexts count as the Duzuraz channel's (and get krx.duzuraz). The
// caller puts the shared coordinator back with KRXMerchantCoordinator::setSingleton(nullptr).
inline pf::Ref<KRXCarrowMerchant> coordinatorsCarrowMerchant(pf::Value bag) {
    KRXCarrowMerchant::registerMerchantClass();
    bag.setObjectForKey("duzuraz", "merchant");
    // The tests' program has no version of its own: a bag for every version.
    bag.setObjectForKey("", "minimum-required-version");
    auto coordinator = pf::make<KRXMerchantCoordinator>();
    coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(pf::Value::array({bag}), false);
    KRXMerchantCoordinator::setSingleton(coordinator);
    return pf::dynamicCast<KRXCarrowMerchant>(coordinator->merchantWithIdentifier("duzuraz"));
}

}  // namespace duzuraztest
