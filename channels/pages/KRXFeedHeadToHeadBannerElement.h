#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// A banner of two teams.
class KRXFeedHeadToHeadBannerElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedHeadToHeadBannerElement, KRXFeedElement)

    const pf::Ref<KRXFeedImageElement>& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(pf::Ref<KRXFeedImageElement> value) {
        _backgroundImage = std::move(value);
    }
    const pf::Ref<KRXFeedImageElement>& leftImage() const { return _leftImage; }
    void setLeftImage(pf::Ref<KRXFeedImageElement> value) { _leftImage = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& rightImage() const { return _rightImage; }
    void setRightImage(pf::Ref<KRXFeedImageElement> value) { _rightImage = std::move(value); }
    const std::optional<std::string>& imageSeparatorText() const { return _imageSeparatorText; }
    void setImageSeparatorText(std::optional<std::string> value) {
        _imageSeparatorText = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _backgroundImage;
    pf::Ref<KRXFeedImageElement> _leftImage;
    pf::Ref<KRXFeedImageElement> _rightImage;
    std::optional<std::string> _imageSeparatorText;
};
