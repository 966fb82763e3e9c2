#pragma once

#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"

// The video offered to play next.
class KRXFeedUpNextItemElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedUpNextItemElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedVideoAssetElement>& videoAsset() const { return _videoAsset; }
    void setVideoAsset(pf::Ref<KRXFeedVideoAssetElement> value) { _videoAsset = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedVideoAssetElement> _videoAsset;
};
