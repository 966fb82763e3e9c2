#pragma once

#include "channels/pages/KRXFeedElement.h"

// The comments badge of a photo: 0 read, 1 unread.
class KRXFeedCommentsBadgeElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedCommentsBadgeElement, KRXFeedElement)

    int32_t style() const { return _style; }
    void setStyle(int32_t value) { _style = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    int32_t _style = 0;
};
