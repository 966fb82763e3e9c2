#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "scriptRunner", "scriptView". For now it reads what its base
// reads.
class KRXFeedScriptArrayElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedScriptArrayElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedScriptArrayElement() override = default;
};
