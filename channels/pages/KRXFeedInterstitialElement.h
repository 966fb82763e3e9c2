#pragma once

#include "channels/pages/KRXFeedElement.h"

// One ad break of a video, in gross seconds: [start, end).
class KRXFeedInterstitialElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedInterstitialElement, KRXFeedElement)

    float start() const { return _start; }
    void setStart(float value) { _start = value; }
    float end() const { return _end; }
    void setEnd(float value) { _end = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    float _start = 0;
    float _end = 0;
};
