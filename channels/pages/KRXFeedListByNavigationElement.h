#pragma once

#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedWithNavigation.h"

// The page "listByNavigation": a generic collection under a navigation bar.
class KRXFeedListByNavigationElement
    : public KRXFeedWithNavigation<KRXFeedGenericCollectionElement> {
    KRX_FEED_ELEMENT(KRXFeedListByNavigationElement,
                     KRXFeedWithNavigation<KRXFeedGenericCollectionElement>)
};
