#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"

// One section of a menu.
class KRXFeedMenuSectionElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedMenuSectionElement, KRXFeedElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& menuItems() const { return _menuItems; }
    void setMenuItems(std::vector<pf::Ref<KRXFeedElement>> value) { _menuItems = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    std::vector<pf::Ref<KRXFeedElement>> _menuItems;
};
