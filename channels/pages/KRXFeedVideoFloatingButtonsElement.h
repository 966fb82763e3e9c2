#pragma once

#include "channels/pages/KRXFeedElement.h"

// A set of buttons shown over a playing video for a while.
class KRXFeedVideoFloatingButtonsElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedVideoFloatingButtonsElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& buttons() const { return _buttons; }
    void setButtons(std::vector<pf::Ref<KRXFeedElement>> value) { _buttons = std::move(value); }
    float presentationTime() const { return _presentationTime; }
    void setPresentationTime(float value) { _presentationTime = value; }
    float presentationDuration() const { return _presentationDuration; }
    void setPresentationDuration(float value) { _presentationDuration = value; }
    const std::optional<std::string>& position() const { return _position; }
    void setPosition(std::optional<std::string> value) { _position = std::move(value); }
    int32_t defaultIndex() const { return _defaultIndex; }
    void setDefaultIndex(int32_t value) { _defaultIndex = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _buttons;
    float _presentationTime = 0;
    float _presentationDuration = 0;
    std::optional<std::string> _position;
    int32_t _defaultIndex = -1;
};
