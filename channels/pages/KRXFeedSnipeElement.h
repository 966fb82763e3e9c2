#pragma once

#include "channels/pages/KRXFeedElement.h"

// A banner across a poster's corner. Its colours are texts, not parsed here.
class KRXFeedSnipeElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedSnipeElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& titleColor() const { return _titleColor; }
    void setTitleColor(std::optional<std::string> value) { _titleColor = std::move(value); }
    const std::string& backgroundColorToken() const { return _backgroundColorToken; }
    void setBackgroundColorToken(std::string value) { _backgroundColorToken = std::move(value); }
    int32_t position() const { return _position; }
    void setPosition(int32_t value) { _position = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _titleColor;
    std::string _backgroundColorToken = "red";
    int32_t _position = 0;
};
