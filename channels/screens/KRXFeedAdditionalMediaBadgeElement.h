#pragma once

#include "channels/pages/KRXFeedImageElement.h"

// The page element "urlBadge" of "additionalMediaBadges": an extra badge picture and the place
// among the media badges it goes to.
class KRXFeedAdditionalMediaBadgeElement : public KRXFeedImageElement {
    KRX_FEED_ELEMENT(KRXFeedAdditionalMediaBadgeElement, KRXFeedImageElement)

    int32_t insertIndex() const { return _insertIndex; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    int32_t _insertIndex = 0;
};
