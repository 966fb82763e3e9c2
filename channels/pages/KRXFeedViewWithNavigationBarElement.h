#pragma once

#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedWithNavigation.h"

// The page "viewWithNavigationBar".
class KRXFeedViewWithNavigationBarElement : public KRXFeedWithNavigation<KRXFeedRootElement> {
    KRX_FEED_ELEMENT(KRXFeedViewWithNavigationBarElement, KRXFeedWithNavigation<KRXFeedRootElement>)
};
