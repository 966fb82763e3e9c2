#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// A text detail page part: columns of text sections and a button.
class KRXFeedTextDetailElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTextDetailElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& columns() const { return _columns; }
    void setColumns(std::vector<pf::Ref<KRXFeedElement>> value) { _columns = std::move(value); }
    const std::optional<std::string>& buttonText() const { return _buttonText; }
    void setButtonText(std::optional<std::string> value) { _buttonText = std::move(value); }
    const pf::Ref<PFColor>& backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(pf::Ref<PFColor> value) { _backgroundColor = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _columns;
    std::optional<std::string> _buttonText;
    pf::Ref<PFColor> _backgroundColor;
};
