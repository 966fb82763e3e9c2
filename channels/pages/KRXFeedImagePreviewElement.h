#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// An image preview with a label.
class KRXFeedImagePreviewElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedImagePreviewElement, KRXFeedElement)

    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::optional<std::string>& label() const { return _label; }
    void setLabel(std::optional<std::string> value) { _label = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::string> _label;
};
