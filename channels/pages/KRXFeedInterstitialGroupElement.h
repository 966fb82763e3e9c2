#pragma once

#include "channels/pages/KRXFeedInterstitialElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "platform/services/KRXXMLNode.h"

// The root of an interstitial document: the ad breaks of a video, in page order. It keeps its XML.
class KRXFeedInterstitialGroupElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedInterstitialGroupElement, KRXFeedRootElement)

    const pf::Ref<KRXXMLElement>& xml() const { return _xml; }
    const std::vector<pf::Ref<KRXFeedInterstitialElement>>& interstitials() const {
        return _interstitials;
    }
    void setInterstitials(std::vector<pf::Ref<KRXFeedInterstitialElement>> value) {
        _interstitials = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXXMLElement> _xml;
    std::vector<pf::Ref<KRXFeedInterstitialElement>> _interstitials;
};
