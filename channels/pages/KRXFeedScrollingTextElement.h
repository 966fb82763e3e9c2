#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "scrollingText".
class KRXFeedScrollingTextElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedScrollingTextElement, KRXFeedRootElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& text() const { return _text; }
    void setText(std::optional<std::string> value) { _text = std::move(value); }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& buttons() const { return _buttons; }
    void setButtons(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _buttons = std::move(value);
    }
    int32_t initialSelection() const { return _initialSelection; }
    void setInitialSelection(int32_t value) { _initialSelection = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _text;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _buttons;
    int32_t _initialSelection = 0;
};
