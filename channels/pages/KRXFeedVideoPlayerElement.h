#pragma once

#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"

// The page "videoPlayer": the one video it plays.
class KRXFeedVideoPlayerElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedVideoPlayerElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedVideoAssetElement>& video() const { return _video; }
    void setVideo(pf::Ref<KRXFeedVideoAssetElement> value) { _video = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedVideoAssetElement> _video;
};
