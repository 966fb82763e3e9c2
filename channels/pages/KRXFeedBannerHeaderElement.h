#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"

// A banner header: background, texts, rating, badges and buttons.
class KRXFeedBannerHeaderElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedBannerHeaderElement, KRXFeedElement)

    const pf::Ref<KRXFeedImageElement>& backgroundImage() const { return _backgroundImage; }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    const std::optional<std::string>& title() const { return _title; }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& buttons() const { return _buttons; }
    const std::optional<std::string>& footer() const { return _footer; }
    const std::optional<std::string>& rating() const { return _rating; }
    const std::optional<std::string>& summary() const { return _summary; }
    const pf::Ref<KRXFeedMediaBadgesElement>& mediaBadges() const { return _mediaBadges; }
    void setMediaBadges(pf::Ref<KRXFeedMediaBadgesElement> value) {
        _mediaBadges = std::move(value);
    }
    const std::optional<std::string>& decoratorImageURL() const { return _decoratorImageURL; }
    const std::optional<std::string>& horizontalAlignment() const { return _horizontalAlignment; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _backgroundImage;
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::string> _title;
    std::optional<std::string> _subtitle;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _buttons;
    std::optional<std::string> _footer;
    std::optional<std::string> _rating;
    std::optional<std::string> _summary;
    pf::Ref<KRXFeedMediaBadgesElement> _mediaBadges;
    std::optional<std::string> _decoratorImageURL;
    std::optional<std::string> _horizontalAlignment;
};
