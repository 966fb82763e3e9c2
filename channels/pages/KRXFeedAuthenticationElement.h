#pragma once

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "authentication": the texts of a channel's sign-in screens.
class KRXFeedAuthenticationElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedAuthenticationElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    const std::optional<std::string>& accountNameTitle() const { return _accountNameTitle; }
    void setAccountNameTitle(std::optional<std::string> value) {
        _accountNameTitle = std::move(value);
    }
    const std::optional<std::string>& accountNameInstructions() const {
        return _accountNameInstructions;
    }
    void setAccountNameInstructions(std::optional<std::string> value) {
        _accountNameInstructions = std::move(value);
    }
    const std::optional<std::string>& accountNameLabel() const { return _accountNameLabel; }
    void setAccountNameLabel(std::optional<std::string> value) {
        _accountNameLabel = std::move(value);
    }
    const std::optional<std::string>& accountNameFootnote() const { return _accountNameFootnote; }
    void setAccountNameFootnote(std::optional<std::string> value) {
        _accountNameFootnote = std::move(value);
    }
    const std::optional<std::string>& accountPasswordTitle() const { return _accountPasswordTitle; }
    void setAccountPasswordTitle(std::optional<std::string> value) {
        _accountPasswordTitle = std::move(value);
    }
    const std::optional<std::string>& accountPasswordInstructions() const {
        return _accountPasswordInstructions;
    }
    void setAccountPasswordInstructions(std::optional<std::string> value) {
        _accountPasswordInstructions = std::move(value);
    }
    const std::optional<std::string>& accountPasswordLabel() const { return _accountPasswordLabel; }
    void setAccountPasswordLabel(std::optional<std::string> value) {
        _accountPasswordLabel = std::move(value);
    }
    const std::optional<std::string>& connectionString() const { return _connectionString; }
    void setConnectionString(std::optional<std::string> value) {
        _connectionString = std::move(value);
    }
    const std::optional<std::string>& failureTitle() const { return _failureTitle; }
    void setFailureTitle(std::optional<std::string> value) { _failureTitle = std::move(value); }
    const std::optional<std::string>& failureInstructions() const { return _failureInstructions; }
    void setFailureInstructions(std::optional<std::string> value) {
        _failureInstructions = std::move(value);
    }
    const std::optional<std::string>& urlToLoadAfterAuth() const { return _urlToLoadAfterAuth; }
    void setUrlToLoadAfterAuth(std::optional<std::string> value) {
        _urlToLoadAfterAuth = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedImageElement> _image;
    std::optional<std::string> _accountNameTitle;
    std::optional<std::string> _accountNameInstructions;
    std::optional<std::string> _accountNameLabel;
    std::optional<std::string> _accountNameFootnote;
    std::optional<std::string> _accountPasswordTitle;
    std::optional<std::string> _accountPasswordInstructions;
    std::optional<std::string> _accountPasswordLabel;
    std::optional<std::string> _connectionString;
    std::optional<std::string> _failureTitle;
    std::optional<std::string> _failureInstructions;
    std::optional<std::string> _urlToLoadAfterAuth;
};
