#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// A header: title, subtitle, image and alignments.
class KRXFeedHeaderElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedHeaderElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    void setSubtitle(std::optional<std::string> value) { _subtitle = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::optional<std::string>& horizontalAlignment() const { return _horizontalAlignment; }
    void setHorizontalAlignment(std::optional<std::string> value) {
        _horizontalAlignment = std::move(value);
    }
    const std::optional<std::string>& titleAlignment() const { return _titleAlignment; }
    void setTitleAlignment(std::optional<std::string> value) { _titleAlignment = std::move(value); }
    const std::optional<std::string>& uberImageSourceID() const { return _uberImageSourceID; }
    void setUberImageSourceID(std::optional<std::string> value) {
        _uberImageSourceID = std::move(value);
    }
    const std::optional<float>& uberImageCrossfadeDuration() const {
        return _uberImageCrossfadeDuration;
    }
    void setUberImageCrossfadeDuration(std::optional<float> value) {
        _uberImageCrossfadeDuration = std::move(value);
    }
    const std::optional<float>& gradientVerticalOffet() const { return _gradientVerticalOffet; }
    void setGradientVerticalOffet(std::optional<float> value) {
        _gradientVerticalOffet = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::string> _horizontalAlignment;
    std::optional<std::string> _titleAlignment;
    std::optional<std::string> _uberImageSourceID;
    std::optional<float> _uberImageCrossfadeDuration;
    std::optional<float> _gradientVerticalOffet;
};
