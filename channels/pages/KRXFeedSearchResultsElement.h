#pragma once

#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "searchResults".
class KRXFeedSearchResultsElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedSearchResultsElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedMenuElement>& menu() const { return _menu; }
    void setMenu(pf::Ref<KRXFeedMenuElement> value) { _menu = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedMenuElement> _menu;
};
