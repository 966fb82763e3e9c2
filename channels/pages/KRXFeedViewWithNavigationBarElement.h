#pragma once

#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedWithNavigation.h"

// The page "viewWithNavigationBar".
class KRXFeedViewWithNavigationBarElement : public KRXFeedWithNavigation<KRXFeedRootElement> {
    KRX_FEED_ELEMENT(KRXFeedViewWithNavigationBarElement, KRXFeedWithNavigation<KRXFeedRootElement>)


protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
};
