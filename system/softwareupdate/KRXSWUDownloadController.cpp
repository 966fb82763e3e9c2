#include "system/softwareupdate/KRXSWUDownloadController.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMainThread.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {
constexpr const char* kCancelDialog = "SWUProgressCancelConfirm";
}  // namespace

KRXSWUDownloadController::KRXSWUDownloadController(std::string cancelTitle, std::string cancelText,
                                                   std::string cancelContinueLabel, std::string cancelCancelLabel)
    : _cancelTitle(std::move(cancelTitle)),
      _cancelText(std::move(cancelText)),
      _cancelContinueLabel(std::move(cancelContinueLabel)),
      _cancelCancelLabel(std::move(cancelCancelLabel)) {
    addLabel(kKRXSWUControllerAllowsUpdateWithoutPromptLabel);
    _progressView = pf::make<KRXSWUProgressView>(false);
    setView(_progressView);
    observe(KRXSWUCheckStarted, &KRXSWUDownloadController::_updateCheckStarted);
    observe(KRXSWUCheckFinished, &KRXSWUDownloadController::_updateCheckFinished);
    observe(KRXSWUDownloadStarted, &KRXSWUDownloadController::_updateDownloadStarted);
    observe(KRXSWUDownloadFinished, &KRXSWUDownloadController::_updateDownloadFinished);
    observe(KRXSWUProgress, &KRXSWUDownloadController::_updateProgress);
    observe(KRXSWUApplyStarted, &KRXSWUDownloadController::_updateApplyStarted);
    observe(KRXSWUApplyFailed, &KRXSWUDownloadController::_updateApplyFailed);
}

KRXSWUDownloadController::~KRXSWUDownloadController() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}

void KRXSWUDownloadController::stopObservingUpdates() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    _observers.clear();
}

void KRXSWUDownloadController::observe(const char* name, void (KRXSWUDownloadController::*handler)(pf::Notification*)) {
    pf::Weak<KRXSWUDownloadController> weak(this);
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [weak, handler](pf::Notification* n) {
            if (auto self = weak.strongRef()) (self.get()->*handler)(n);
        }));
}

void KRXSWUDownloadController::wasPushed() {
    GXViewController::wasPushed();
    startOperation();
}

void KRXSWUDownloadController::wasPopped() {
    stopOperation();
    GXViewController::wasPopped();
}

bool KRXSWUDownloadController::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemoteMenuButton) return GXViewController::gxEventAction(event);
    if (event.value() == kGXEventValueButtonDown) {
        pf::Ref<KRXSWUDownloadController> self(this);
        KRXPerformBlockOnMainThread([self] { self->_requestCancel(); });
    }
    return true;
}

// The screen leaves its stack a turn later, after the notification's other observers.
void KRXSWUDownloadController::removeLater(const char* errorLine) {
    pf::Ref<KRXSWUDownloadController> self(this);
    std::string line = errorLine ? errorLine : "";
    KRXPerformBlockOnMainThread([self, line] {
        if (!line.empty()) KRXSWUErrorLog("%@", line);
        if (auto* stack = self->stack()) stack->removeController(pf::Ref<GXController>(self));
    });
}

void KRXSWUDownloadController::_requestCancel() {
    if (_applyStarted) {
        KRXSWUErrorLog("DLOAD: Cancel request ignored during operation: already applying.");
        return;
    }
    pf::Ref<KRXSWUDownloadController> self(this);
    int64_t answer = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            _cancelTitle, _cancelText, std::nullopt, _cancelContinueLabel, _cancelCancelLabel, std::nullopt, 0,
            std::string(kCancelDialog), 1, true, 1);
    if (answer != 1 || _applyStarted) return;
    KRXSWULog(false, "DLOAD: operation canceled.");
    cancelOperation();
    removeLater(nullptr);
}

void KRXSWUDownloadController::_updateCheckStarted(pf::Notification*) {
    KRXSWULog(false, "DLOAD: update check started.");
    _textBeforeCheck = _progressView->textControl()->text();
    _progressView->setText(localizedStoreString("SWUpdateDownloadCheckingText"));
}

void KRXSWUDownloadController::_updateCheckFinished(pf::Notification* notification) {
    KRXSWULog(false, "DLOAD: update check finished.");
    const pf::Value& info = notification->userInfo();
    // A check the engine refused because this screen's own process is under way (a background
    // check during a restore) says nothing of that process: the screen stays, as it was.
    auto error = info[KRXSWUFailedErrorKey].objectValueAs<pf::Error>();
    if (error && error->domain() == KRXSWUErrorDomain && error->code() == KRXSWUErrorCheckRefused) {
        KRXSWULog(false, "DLOAD: refused update check ignored.");
        _progressView->setText(_textBeforeCheck);
        return;
    }
    if (info[KRXSWUAvailableKey].boolValue()) return;
    _progressView->setText(localizedStoreString("SWUpdateDownloadNoUpdatesText"));
    removeLater(nullptr);
}

void KRXSWUDownloadController::_updateDownloadStarted(pf::Notification*) {
    KRXSWULog(false, "DLOAD: update download started.");
    _progressView->setText(localizedStoreString("SWUpdateDownloadText"));
}

void KRXSWUDownloadController::_updateDownloadFinished(pf::Notification* notification) {
    KRXSWULog(false, "DLOAD: update download finished.");
    _progressView->setPercentComplete(100);
    _progressView->setText(localizedStoreString("SWUpdateDownloadPreparingText"));
    const pf::Value& info = notification->userInfo();
    if (!info[KRXSWUSucceededKey].boolValue() || !info[KRXSWUFailedErrorKey].isNull())
        removeLater("DLOAD: download failed: canceling operation.");
}

const KRXSWUDownloadController::TimeKeys& KRXSWUDownloadController::progressScreenKeys() {
    static const TimeKeys keys{"SWUpdateDownloadQueuedText",   "SWUpdateDownloadHoursText",
                               "SWUpdateDownloadMinutesText",  "SWUpdateDownloadOneMinuteText",
                               "SWUpdateDowloadLessThanOneMinuteText", "SWUpdateDownloadEstimatingText"};
    return keys;
}

KRXSWUDownloadController::TimeText KRXSWUDownloadController::timeTextFor(double seconds, bool queued,
                                                                        bool lessThanOneMinute, const TimeKeys& keys) {
    int64_t t = std::isfinite(seconds) ? int64_t(seconds) : 0;
    if (queued) return {keys.queued, 0};
    if (t >= 7200) return {keys.hours, t / 3600};
    if (t >= 120) return {keys.minutes, t / 60};
    if (t >= 60) return {keys.oneMinute, 0};
    return {lessThanOneMinute ? keys.lessThanOneMinute : keys.estimating, 0};
}

void KRXSWUDownloadController::_updateProgress(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    const pf::Value& amount = info[KRXSWUProgressAmountKey];
    const pf::Value& time = info[KRXSWUProgressTimeKey];
    bool queued = info[KRXSWUProgressQueuedKey].boolValue();
    KRXSWUProgressLog(false, "DLOAD: progress: percent:%@ time:%@ queued:%d.", amount.description(),
                      time.description(), queued);
    _progressView->setPercentComplete(float(amount.doubleValue()));
    double seconds = time.doubleValue();
    TimeText text = timeTextFor(seconds, queued, seconds > 0, progressScreenKeys());
    std::string timeText = pf::format(localizedStoreString(text.key), text.number);
    _progressView->setText(pf::format("%@\n%@.", localizedStoreString("SWUpdateDownloadText"), timeText));
}

void KRXSWUDownloadController::_updateApplyStarted(pf::Notification*) {
    _applyStarted = true;
    if (GXDialog::isDialogPostedWithIdentifier(kCancelDialog)) {
        KRXSWULog(false, "DLOAD: Dismissed cancel dialog: apply started.");
        GXDialog::dismissDialogWithIdentifier(kCancelDialog);
    }
}

void KRXSWUDownloadController::_updateApplyFailed(pf::Notification*) {
    removeLater("DLOAD: update failed: canceling operation.");
}
