#pragma once

#include "platform/store/KRX2SVerificationOperation.h"
#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"

#include <mutex>
#include <optional>
#include <string>

// The shell's two-step verification prompts, with the framework's dialogs: the choice of a
// trusted device, the entry of its code (with a button that asks for a new one) and a failure.
class KRX2StepVerificationOperation final : public KRX2SVerificationOperation, public GXTextEntryButtonsDialogDelegate {
public:
    // The index a prompt left without a choice answers.
    static constexpr int64_t kNoIndex = 2147483647;
    static constexpr const char* kFailureIdentifier = "Invalid2SVModalIdentifier";

    KRX2StepVerificationOperation() = default;

    void presentDevicesAlertWithTitleMessageDeviceListCompletion(const std::string& title, const std::string& message,
                                                                const std::vector<std::string>& deviceList,
                                                                IndexCompletion completion) override;
    void presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
        const std::string& title, const std::string& message, const std::string& newCodeLabel,
        const std::string& submitLabel, std::function<void()> newCodeRequestHandler, TextCompletion completion) override;
    void presentFailureAlertWithTitleMessageCompletion(const std::string& title, const std::string& message,
                                                      std::function<void()> completion) override;

    std::optional<std::string> textEntryTitleForButton(int64_t index) override;
    bool textEntryShouldDismissOnButton(int64_t index) override { return index != 1; }
    void textEntryDidSelectButton(int64_t index) override;

    std::optional<std::string> selectedDeviceLabel() const;
    std::string submitButtonTitle() const;
    std::string sendNewCodeButtonTitle() const;

private:
    ~KRX2StepVerificationOperation() override = default;

    mutable std::mutex _lock;
    std::optional<std::string> _selectedDeviceLabel;
    std::string _submitButtonTitle;
    std::string _sendNewCodeButtonTitle;
    std::function<void()> _requestNewCodeHandler;
};
