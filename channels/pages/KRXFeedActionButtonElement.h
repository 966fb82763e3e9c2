#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// An action button ("actionButton", "dashedActionButton").
class KRXFeedActionButtonElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedActionButtonElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    void setSubtitle(std::optional<std::string> value) { _subtitle = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& focusedImage() const { return _focusedImage; }
    void setFocusedImage(pf::Ref<KRXFeedImageElement> value) { _focusedImage = std::move(value); }
    const std::optional<std::string>& badge() const { return _badge; }
    void setBadge(std::optional<std::string> value) { _badge = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXFeedImageElement> _focusedImage;
    std::optional<std::string> _badge;
};
