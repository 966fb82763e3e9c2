#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "platform/graphics/PFColor.h"

// An item detail under an image header; its page styles colour the elements below it.
class KRXFeedItemDetailWithImageHeaderElement : public KRXFeedItemDetailElement {
    KRX_FEED_ELEMENT(KRXFeedItemDetailWithImageHeaderElement, KRXFeedItemDetailElement)

    const std::optional<std::string>& layout() const { return _layout; }
    void setLayout(std::optional<std::string> value) { _layout = std::move(value); }
    const pf::Ref<KRXFeedHeaderElement>& imageHeader() const { return _imageHeader; }
    void setImageHeader(pf::Ref<KRXFeedHeaderElement> value) { _imageHeader = std::move(value); }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& userRatings() const {
        return _userRatings;
    }
    void setUserRatings(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _userRatings = std::move(value);
    }
    const std::optional<std::string>& posterAlignment() const { return _posterAlignment; }
    void setPosterAlignment(std::optional<std::string> value) {
        _posterAlignment = std::move(value);
    }

    pf::Ref<PFColor> titleColor() const;
    pf::Ref<PFColor> subtitleColor() const;
    pf::Value _stylesForKeyPath(const std::optional<std::string>& keyPath) const override;

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _layout;
    pf::Ref<KRXFeedHeaderElement> _imageHeader;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _userRatings;
    std::optional<std::string> _posterAlignment;
};
