#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedEventElementInterface.h"

// The class of the page element "event", one event of a live broadcast. For now it reads what
// its base reads, so the media model sees an event without times, texts or artwork.
class KRXFeedEventElement : public KRXFeedElement, public KRXFeedEventElementInterface {
public:
    using KRXFeedElement::KRXFeedElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedEventElement>(element, merchant, parent);
    }

    std::optional<pf::Date> startDate() const override { return std::nullopt; }
    std::optional<pf::Date> endDate() const override { return std::nullopt; }
    std::optional<std::string> title() const override { return std::nullopt; }
    std::optional<std::string> eventDescription() const override { return std::nullopt; }
    std::optional<std::string> imageURL() const override { return std::nullopt; }

protected:
    ~KRXFeedEventElement() override = default;
};
