#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "preview": one preview element filling the screen.
class KRXFeedPreviewElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedPreviewElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedElement>& preview() const { return _preview; }
    void setPreview(pf::Ref<KRXFeedElement> value) { _preview = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedElement> _preview;
};
