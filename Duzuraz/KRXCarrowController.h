#pragma once

#include "channels/script/KRXFeedRootController.h"

class GXMerchant;

// The Duzuraz channel's first screen: the script channel's root screen, for the Duzuraz merchant
// only, counting each visit.
class KRXCarrowController : public KRXFeedRootController {
public:
    static constexpr const char* kVisitCounterKey = "com.zelto.vimmera.visit.carrow";

    // A root screen of the Duzuraz channel's merchant; null before the channel is known.
    static pf::Ref<KRXCarrowController> controller();
    // Null unless the merchant is the Duzuraz channel's own.
    static pf::Ref<KRXCarrowController> controllerWithMerchant(const pf::Ref<GXMerchant>& merchant);
    explicit KRXCarrowController(pf::Ref<KRXFeedMerchant> merchant);

    void wasPushed() override;

protected:
    ~KRXCarrowController() override = default;
};
