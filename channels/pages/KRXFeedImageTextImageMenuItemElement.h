#pragma once

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"

// A menu row with an image, a separator text and a second image.
class KRXFeedImageTextImageMenuItemElement : public KRXFeedMenuItemElement {
    KRX_FEED_ELEMENT(KRXFeedImageTextImageMenuItemElement, KRXFeedMenuItemElement)

    const std::optional<std::string>& imageSeparatorText() const { return _imageSeparatorText; }
    void setImageSeparatorText(std::optional<std::string> value) {
        _imageSeparatorText = std::move(value);
    }
    const pf::Ref<KRXFeedImageElement>& leftImage() const { return _leftImage; }
    void setLeftImage(pf::Ref<KRXFeedImageElement> value) { _leftImage = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& rightImage() const { return _rightImage; }
    void setRightImage(pf::Ref<KRXFeedImageElement> value) { _rightImage = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _imageSeparatorText;
    pf::Ref<KRXFeedImageElement> _leftImage;
    pf::Ref<KRXFeedImageElement> _rightImage;
};
