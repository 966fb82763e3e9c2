#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A question the store's service asks the user (sign in, confirm, a code), as a dialog to show.
// The answer goes back to the service once: a button, or a cancel.
class KRXPFUserNotification final : public pf::Object {
public:
    using Reply = std::function<void(const pf::Value& answer)>;
    // From the service's message {"source", "type", "token", "timeout", "header", "message",
    // "defaultButton", "alternateButton", "otherButton", "defaultButtonIndex",
    // "dialogDefaultButtonIndex", "fieldTitles", "fieldValues", "secureFields", "accountName",
    // "attempt"}.
    KRXPFUserNotification(const pf::Value& message, Reply reply);

    const std::string& notificationSource() const { return _source; }
    int64_t notificationType() const { return _message["type"].intValue(-1); }
    int64_t token() const { return _message["token"].intValue(); }
    int64_t timeout() const { return _message["timeout"].intValue(); }
    bool isAlive() const { return !_answered.load(); }
    std::string alertHeader() const { return _message["header"].stringValue(); }
    std::string alertMessage() const { return _message["message"].stringValue(); }
    std::string defaultButtonTitle() const { return _message["defaultButton"].stringValue(); }
    std::string alternateButtonTitle() const { return _message["alternateButton"].stringValue(); }
    std::string otherButtonTitle() const { return _message["otherButton"].stringValue(); }
    // The button that entered text answers with, and the button a dialog focuses first.
    int64_t defaultButtonIndex() const { return _message["defaultButtonIndex"].intValue(); }
    int64_t dialogDefaultButtonIndex() const { return _message["dialogDefaultButtonIndex"].intValue(); }
    std::vector<std::string> textFieldTitles() const;
    std::vector<std::string> textFieldInitialValues() const;
    bool isSecureTextField(size_t index) const;
    std::string accountName() const { return _message["accountName"].stringValue(); }
    int64_t attemptNumber() const { return _message["attempt"].intValue(); }
    // The kind of failure the service reports ("failureType"), none for a plain question.
    std::optional<int64_t> failureType() const;

    // Entered values go with the button that follows.
    void setTextFieldEnteredValues(std::vector<std::string> values);
    void didSelectButtonAtIndex(int64_t index);
    void cancel();

    // Message contents are kept out: a field may hold a password.
    std::string description() const override;

private:
    ~KRXPFUserNotification() override = default;
    void answer(pf::Value answer);

    const pf::Value _message;
    const std::string _source;
    const Reply _reply;
    std::vector<std::string> _entered;
    std::atomic<bool> _answered{false};
};
