#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// An image header with buttons.
class KRXFeedImageHeaderWithButtonsElement : public KRXFeedHeaderElement {
    KRX_FEED_ELEMENT(KRXFeedImageHeaderWithButtonsElement, KRXFeedHeaderElement)

    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& buttons() const { return _buttons; }
    void setButtons(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _buttons = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _buttons;
};
