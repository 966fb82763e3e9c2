#pragma once

#include "channels/pages/KRXFeedElement.h"

// A progress bar, in percent.
class KRXFeedProgressBarElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedProgressBarElement, KRXFeedElement)

    int32_t percentage() const { return _percentage; }
    void setPercentage(int32_t value) { _percentage = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    int32_t _percentage = 0;
};
