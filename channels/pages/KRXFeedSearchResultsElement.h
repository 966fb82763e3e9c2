#pragma once

#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "searchResults".
class KRXFeedSearchResultsElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedSearchResultsElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedMenuElement>& menu() const { return _menu; }
    void setMenu(pf::Ref<KRXFeedMenuElement> value) { _menu = std::move(value); }

private:
    pf::Ref<KRXFeedMenuElement> _menu;
};
