#pragma once

#include "channels/pages/KRXFeedEventGroupElementInterface.h"
#include "channels/pages/KRXFeedRootElement.h"

// The class of the page element "eventGroup", the root of a live broadcast's event page. For now
// it reads what its base reads: the media model sees a group without events, with the chapter
// flags at their defaults.
class KRXFeedEventGroupElement : public KRXFeedRootElement,
                                 public KRXFeedEventGroupElementInterface {
public:
    using KRXFeedRootElement::KRXFeedRootElement;
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent) {
        return pf::make<KRXFeedEventGroupElement>(element, merchant, parent);
    }

    std::optional<std::string> title() const override { return std::nullopt; }
    int32_t refreshIntervalSec() const override { return 0; }
    std::optional<pf::Date> startDate() const override { return std::nullopt; }
    bool showChapterMarkers() const override { return true; }
    bool showDescriptionOnChapterSkip() const override { return true; }
    std::vector<pf::IRef<KRXFeedEventElementInterface>> events() const override { return {}; }
    pf::Ref<pf::Object> ownerDocumentObject() const override;

protected:
    ~KRXFeedEventGroupElement() override = default;
};
