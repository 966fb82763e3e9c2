#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"

// The page element "superShowcaseAdornment": what an adorned poster draws over its artwork (a
// slug, a title or a title image, a body, an action text and a logo), and where the stack of
// them stands ("verticalJustification").
class KRXFeedSuperShowcasePosterAdornmentElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedSuperShowcasePosterAdornmentElement, KRXFeedElement)

    const std::optional<std::string>& slug() const { return _slug; }
    const std::optional<std::string>& title() const { return _title; }
    const std::optional<std::string>& body() const { return _body; }
    const pf::Ref<KRXFeedImageElement>& titleImage() const { return _titleImage; }
    const pf::Ref<KRXFeedImageElement>& logoImage() const { return _logoImage; }
    const std::optional<std::string>& actionText() const { return _actionText; }
    const std::optional<std::string>& actionTextAlignment() const { return _actionTextAlignment; }
    const std::optional<std::string>& justification() const { return _justification; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _slug;
    std::optional<std::string> _title;
    std::optional<std::string> _body;
    pf::Ref<KRXFeedImageElement> _titleImage;
    pf::Ref<KRXFeedImageElement> _logoImage;
    std::optional<std::string> _actionText;
    std::optional<std::string> _actionTextAlignment;
    std::optional<std::string> _justification;
};
