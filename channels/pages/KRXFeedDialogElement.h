#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "dialog": a title and a message; it describes itself by its message.
class KRXFeedDialogElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedDialogElement, KRXFeedRootElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& message() const { return _message; }
    void setMessage(std::optional<std::string> value) { _message = std::move(value); }

    std::string description() const override { return _message.value_or(""); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _message;
};
