#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"

// A header with a count and buttons.
class KRXFeedHeaderWithCountAndButtonsElement : public KRXFeedHeaderElement {
    KRX_FEED_ELEMENT(KRXFeedHeaderWithCountAndButtonsElement, KRXFeedHeaderElement)

    uint64_t count() const { return _count; }
    void setCount(uint64_t value) { _count = value; }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& buttons() const { return _buttons; }
    void setButtons(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _buttons = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    uint64_t _count = 0;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _buttons;
};
