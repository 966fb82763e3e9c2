#include "accounts/KRX2StepVerificationOperation.h"

#include "platform/base/Format.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controls/GXOptionAlertControlInterface.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kDigitsStyle = 3;

}  // namespace

std::optional<std::string> KRX2StepVerificationOperation::selectedDeviceLabel() const {
    std::lock_guard lock(_lock);
    return _selectedDeviceLabel;
}

std::string KRX2StepVerificationOperation::submitButtonTitle() const {
    std::lock_guard lock(_lock);
    return _submitButtonTitle;
}

std::string KRX2StepVerificationOperation::sendNewCodeButtonTitle() const {
    std::lock_guard lock(_lock);
    return _sendNewCodeButtonTitle;
}

void KRX2StepVerificationOperation::presentDevicesAlertWithTitleMessageDeviceListCompletion(
    const std::string& title, const std::string& message, const std::vector<std::string>& deviceList,
    IndexCompletion completion) {
    pf::Ref<KRX2StepVerificationOperation> self(this);
    KRXPerformBlockOnMainThread([self, title, message, deviceList, completion = std::move(completion)] {
        auto dialog = pf::make<GXModalOptionDialog>(true);
        dialog->setTitle(title);
        dialog->setPrimaryInfoText(message);
        for (const std::string& label : deviceList) dialog->addOptionText(label);
        dialog->setCancelIndex(kNoIndex);
        dialog->setAllowAutoDismissWithResult(false, kNoIndex);
        const int64_t chosen = dialog->runModal();
        {
            std::lock_guard lock(self->_lock);
            self->_selectedDeviceLabel = chosen >= 0 && size_t(chosen) < deviceList.size()
                                             ? std::optional(deviceList[size_t(chosen)])
                                             : std::nullopt;
        }
        if (completion) completion(chosen);
    });
}

void KRX2StepVerificationOperation::presentCodeEntryAlertWithTitleMessageNewCodeLabelSubmitLabelNewCodeRequestHandlerCompletion(
    const std::string& title, const std::string& message, const std::string& newCodeLabel,
    const std::string& submitLabel, std::function<void()> newCodeRequestHandler, TextCompletion completion) {
    pf::Ref<KRX2StepVerificationOperation> self(this);
    KRXPerformBlockOnMainThread([self, title, message, newCodeLabel, submitLabel,
                                 newCodeRequestHandler = std::move(newCodeRequestHandler),
                                 completion = std::move(completion)]() mutable {
        GXTextEntryButtonsDialogSettings settings;
        if (!title.empty() && !message.empty()) {
            settings.title = title;
            settings.primaryText = message;
        } else {
            settings.title = GXLocalizedString("ZVA_CodeEntryTitle");
            settings.primaryText =
                pf::format(GXLocalizedString("ZVA_CodeEntryMessage"), self->selectedDeviceLabel().value_or(std::string()));
        }
        {
            std::lock_guard lock(self->_lock);
            self->_submitButtonTitle = submitLabel;
            self->_sendNewCodeButtonTitle = newCodeLabel.empty() ? GXLocalizedString("ZVA_CodeEntrySendNewCode") : newCodeLabel;
            self->_requestNewCodeHandler = std::move(newCodeRequestHandler);
        }
        settings.textEntryStyle = kDigitsStyle;
        settings.displayTextEntryHistory = false;
        settings.backgroundColor = GXColorBlack();
        settings.allowAutoDismiss = false;
        settings.autoDismissResult = -1;
        std::optional<std::string> typed = GXTextEntryButtonsDialogInterface::runModalDialog(settings, *self);
        if (completion) completion(typed);
    });
}

void KRX2StepVerificationOperation::presentFailureAlertWithTitleMessageCompletion(const std::string& title,
                                                                                 const std::string& message,
                                                                                 std::function<void()> completion) {
    KRXPerformBlockOnMainThread([title, message, completion = std::move(completion)] {
        // The alert stays up on its own; the operation goes on at once.
        KRXPerformBlockOnMainThread([title, message] {
            GXOptionAlertControlInterface::postAlert(title, message, std::nullopt, localizedStoreString("OK"),
                                                     std::nullopt, std::nullopt, 0, kFailureIdentifier);
        });
        if (completion) completion();
    });
}

std::optional<std::string> KRX2StepVerificationOperation::textEntryTitleForButton(int64_t index) {
    std::lock_guard lock(_lock);
    if (index == 0) return _submitButtonTitle;
    if (index == 1) return _sendNewCodeButtonTitle;
    return std::nullopt;
}

void KRX2StepVerificationOperation::textEntryDidSelectButton(int64_t index) {
    if (index != 1) return;
    std::function<void()> handler;
    {
        std::lock_guard lock(_lock);
        handler = _requestNewCodeHandler;
    }
    if (handler) handler();
}
