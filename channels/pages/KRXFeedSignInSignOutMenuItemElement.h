#pragma once

#include "channels/pages/KRXFeedMenuItemElement.h"

// The menu row that signs the user in to or out of the channel.
class KRXFeedSignInSignOutMenuItemElement : public KRXFeedMenuItemElement {
    KRX_FEED_ELEMENT(KRXFeedSignInSignOutMenuItemElement, KRXFeedMenuItemElement)

    bool signOutExitsApp() const { return _signOutExitsApp; }
    void setSignOutExitsApp(bool value) { _signOutExitsApp = value; }
    const std::optional<std::string>& confirmationTitle() const { return _confirmationTitle; }
    void setConfirmationTitle(std::optional<std::string> value) {
        _confirmationTitle = std::move(value);
    }
    const std::optional<std::string>& confirmationDescription() const {
        return _confirmationDescription;
    }
    void setConfirmationDescription(std::optional<std::string> value) {
        _confirmationDescription = std::move(value);
    }
    const std::optional<std::string>& signInPageURL() const { return _signInPageURL; }
    void setSignInPageURL(std::optional<std::string> value) { _signInPageURL = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;

private:
    bool _signOutExitsApp = false;
    std::optional<std::string> _confirmationTitle;
    std::optional<std::string> _confirmationDescription;
    std::optional<std::string> _signInPageURL;
};
