#pragma once

#include "channels/pages/KRXFeedElement.h"

// One section of a shelf.
class KRXFeedShelfSectionElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedShelfSectionElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& shelfItems() const { return _shelfItems; }
    void setShelfItems(std::vector<pf::Ref<KRXFeedElement>> value) {
        _shelfItems = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::vector<pf::Ref<KRXFeedElement>> _shelfItems;
};
