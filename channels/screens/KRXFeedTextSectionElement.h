#pragma once

#include "channels/pages/KRXFeedElement.h"

class KRXFeedBadgeLabelElement;

// The page element "textSection": a title line (or a badge label in its place) above a block
// of text, each with its colour and weight (0 normal, 1 light, 2 heavy).
class KRXFeedTextSectionElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTextSectionElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    int32_t titleWeight() const { return _titleWeight; }
    const pf::Ref<PFColor>& titleColor() const { return _titleColor; }
    const pf::Ref<KRXFeedBadgeLabelElement>& badgeLabelElement() const { return _badgeLabelElement; }
    const std::optional<std::string>& text() const { return _text; }
    int32_t textWeight() const { return _textWeight; }
    const pf::Ref<PFColor>& textColor() const { return _textColor; }
    uint32_t textMaxLines() const { return _textMaxLines; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    int32_t _titleWeight = 2;
    pf::Ref<PFColor> _titleColor;
    pf::Ref<KRXFeedBadgeLabelElement> _badgeLabelElement;
    std::optional<std::string> _text;
    int32_t _textWeight = 0;
    pf::Ref<PFColor> _textColor;
    uint32_t _textMaxLines = 0;
};
