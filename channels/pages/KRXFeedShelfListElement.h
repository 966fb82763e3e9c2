#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedShelfElement.h"

// The page "shelfList".
class KRXFeedShelfListElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedShelfListElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const pf::Ref<KRXFeedShelfElement>& centerShelf() const { return _centerShelf; }
    void setCenterShelf(pf::Ref<KRXFeedShelfElement> value) { _centerShelf = std::move(value); }
    const pf::Ref<KRXFeedMenuElement>& menu() const { return _menu; }
    void setMenu(pf::Ref<KRXFeedMenuElement> value) { _menu = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    pf::Ref<KRXFeedShelfElement> _centerShelf;
    pf::Ref<KRXFeedMenuElement> _menu;
};
