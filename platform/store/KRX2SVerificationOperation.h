#pragma once

#include "platform/base/Object.h"
#include "platform/store/KRXPFUserNotification.h"
#include "platform/store/KRXUserNotificationCenter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Resolves a store request that failed for want of two-step verification: it asks the store for
// the account's trusted devices, has the shell present its three prompts (a device, the code sent
// to it, a failure), sends the code and verifies it. The question it resolves is answered once:
// button 0 when the code was verified, else cancelled. The shell's subclass presents the prompts.
class KRX2SVerificationOperation : public pf::Object, public KRXUserNotificationOperation {
public:
    using IndexCompletion = std::function<void(int64_t index)>;
    using TextCompletion = std::function<void(const std::optional<std::string>& text)>;

    // The question of the service this operation resolves; answered once, button 0 when verified.
    void setNotification(pf::Ref<KRXPFUserNotification> notification) { _notification = std::move(notification); }
    const pf::Ref<KRXPFUserNotification>& notification() const { return _notification; }

    void start() override;

    // Each may be called on any thread; the completion is called on the main thread.
    virtual void presentDevicesAlertWithTitleMessageDeviceListCompletion(const std::string& title,
                                                                        const std::string& message,
                                                                        const std::vector<std::string>& deviceList,
                                                                        IndexCompletion completion) = 0;
    virtual void presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
        const std::string& title, const std::string& message, const std::string& newCodeLabel,
        const std::string& submitLabel, std::function<void()> newCodeRequestHandler, TextCompletion completion) = 0;
    virtual void presentFailureAlertWithTitleMessageCompletion(const std::string& title, const std::string& message,
                                                              std::function<void()> completion) = 0;

protected:
    ~KRX2SVerificationOperation() override = default;

private:
    void chooseDevice(const pf::Value& answer);
    void sendCode(int64_t device);
    void askForCode(int64_t device, const pf::Value& answer);
    void verify(int64_t device, const std::string& code);
    void finish(bool verified);

    pf::Ref<KRXPFUserNotification> _notification;
};
