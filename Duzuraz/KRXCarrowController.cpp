/*
 * Builds the channel's root screen after checking that the merchant is the channel's own feed
 * merchant, and counts each push of that screen.
 */
#include "Duzuraz/KRXCarrowController.h"

#include "channels/script/KRXFeedMerchant.h"
#include "merchants/GXMerchant.h"
#include "media/model/GXMerchantInterface.h"
#include "ui/core/foundation/GXUsageReporter.h"

pf::Ref<KRXCarrowController> KRXCarrowController::controller() {
    GXMerchantInterface* channel = GXMerchantInterface::carrow();
    // The cast of a null channel is null too, so an unknown channel and one of another class both
    // end in a null controller.
    auto* merchant = dynamic_cast<GXMerchant*>(channel);
    return merchant ? controllerWithMerchant(pf::Ref<GXMerchant>(merchant)) : nullptr;
}

pf::Ref<KRXCarrowController> KRXCarrowController::controllerWithMerchant(const pf::Ref<GXMerchant>& merchant) {
    GXMerchantInterface* channel = GXMerchantInterface::carrow();
    // Compares identity through the same base pointer type: another merchant object is refused
    // even if its class matches.
    if (!merchant || !channel || static_cast<GXMerchantInterface*>(merchant.get()) != channel) return nullptr;
    auto* feed = dynamic_cast<KRXFeedMerchant*>(merchant.get());
    return feed ? pf::make<KRXCarrowController>(pf::Ref<KRXFeedMerchant>(feed)) : nullptr;
}

KRXCarrowController::KRXCarrowController(pf::Ref<KRXFeedMerchant> merchant) : KRXFeedRootController(std::move(merchant)) {}

void KRXCarrowController::wasPushed() {
    KRXFeedRootController::wasPushed();
    GXUsageReporter::incrementScalarKey(kVisitCounterKey);
}
