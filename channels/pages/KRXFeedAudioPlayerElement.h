#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The class of the page elements "audioPlayer". For now it reads what its base reads.
class KRXFeedAudioPlayerElement : public KRXFeedRootElement {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedAudioPlayerElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedAudioPlayerElement() override = default;
};
