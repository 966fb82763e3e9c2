#pragma once

#include "channels/pages/KRXFeedElement.h"

// The class of the page elements "image", "defaultImage", "leftImage", "rightImage",
// "decoratorImage", "focusedImage", "backgroundImage", "onBaseImage", "badge", "uberImage",
// "uberTitleImage", "uberDecoratorImage", "titleImage", "logoImage". For now it reads what its
// base reads.
class KRXFeedImageElement : public KRXFeedElement {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedImageElement>(element, merchant, parent);
    }

protected:
    ~KRXFeedImageElement() override = default;
};
