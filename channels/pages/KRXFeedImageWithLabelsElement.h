#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// An image with labels.
class KRXFeedImageWithLabelsElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedImageWithLabelsElement, KRXFeedElement)

    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& labels() const { return _labels; }
    void setLabels(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _labels = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _labels;
};
