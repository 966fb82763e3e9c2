#pragma once

#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedShelfElement.h"

// A shelf with a background, titles, a logo and an action button.
class KRXFeedAdornedShelfElement : public KRXFeedShelfElement {
    KRX_FEED_ELEMENT(KRXFeedAdornedShelfElement, KRXFeedShelfElement)

    const pf::Ref<KRXFeedImageElement>& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(pf::Ref<KRXFeedImageElement> value) {
        _backgroundImage = std::move(value);
    }
    const std::optional<std::string>& slug() const { return _slug; }
    void setSlug(std::optional<std::string> value) { _slug = std::move(value); }
    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& titleImage() const { return _titleImage; }
    void setTitleImage(pf::Ref<KRXFeedImageElement> value) { _titleImage = std::move(value); }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    void setSubtitle(std::optional<std::string> value) { _subtitle = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& logoImage() const { return _logoImage; }
    void setLogoImage(pf::Ref<KRXFeedImageElement> value) { _logoImage = std::move(value); }
    const pf::Ref<KRXFeedActionButtonElement>& actionButton() const { return _actionButton; }
    void setActionButton(pf::Ref<KRXFeedActionButtonElement> value) {
        _actionButton = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _backgroundImage;
    std::optional<std::string> _slug;
    std::optional<std::string> _title;
    pf::Ref<KRXFeedImageElement> _titleImage;
    std::optional<std::string> _subtitle;
    pf::Ref<KRXFeedImageElement> _logoImage;
    pf::Ref<KRXFeedActionButtonElement> _actionButton;
};
