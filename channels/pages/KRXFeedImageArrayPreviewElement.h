#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// A set of images shown as a parade, a cross-fade or a media preview.
class KRXFeedImageArrayPreviewElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedImageArrayPreviewElement, KRXFeedElement)

    bool inOrder() const { return _inOrder; }
    void setInOrder(bool value) { _inOrder = value; }
    bool shuffle() const { return _shuffle; }
    void setShuffle(bool value) { _shuffle = value; }
    const std::vector<pf::Ref<KRXFeedImageElement>>& images() const { return _images; }
    void setImages(std::vector<pf::Ref<KRXFeedImageElement>> value) { _images = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    bool _inOrder = false;
    bool _shuffle = false;
    std::vector<pf::Ref<KRXFeedImageElement>> _images;
};
