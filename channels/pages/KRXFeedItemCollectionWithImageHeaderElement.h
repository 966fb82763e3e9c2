#pragma once

#include "channels/pages/KRXFeedGenericCollectionElement.h"

// A generic collection under an image header; its page styles colour the elements below it.
class KRXFeedItemCollectionWithImageHeaderElement : public KRXFeedGenericCollectionElement {
    KRX_FEED_ELEMENT(KRXFeedItemCollectionWithImageHeaderElement, KRXFeedGenericCollectionElement)

    pf::Value _stylesForKeyPath(const std::optional<std::string>& keyPath) const override;
};
