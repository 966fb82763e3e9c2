#pragma once

#include "ui/controllers/GXViewController.h"

#include <string>
#include <vector>

class KRXSWUProgressView;

namespace pf {
class Notification;
}  // namespace pf

// The base of every full-screen update progress screen: the progress view follows the engine's
// notifications, Menu offers a cancel dialog until the apply phase begins, and the screen takes
// itself off its stack when the update fails or there is nothing to install (a check the engine
// refused while this screen's process runs is not that: it changes nothing). Subclasses supply
// the cancel dialog's texts and the three hooks. Main thread.
class KRXSWUDownloadController : public GXViewController {
public:
    KRXSWUDownloadController(std::string cancelTitle, std::string cancelText, std::string cancelContinueLabel,
                             std::string cancelCancelLabel);

    // Called after the push, when popped and when the user confirmed the cancel dialog.
    virtual void startOperation() {}
    virtual void stopOperation() {}
    virtual void cancelOperation() {}

    void wasPushed() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;

    bool applyStarted() const { return _applyStarted; }
    KRXSWUProgressView* progressView() const { return _progressView.get(); }
    const std::string& cancelTitle() const { return _cancelTitle; }
    const std::string& cancelText() const { return _cancelText; }

    // The time text of a progress report: remaining seconds (missing: 0) and whether it waits in
    // a queue, as a localised key and the number it is formatted with.
    struct TimeText {
        const char* key;
        int64_t number;
    };
    struct TimeKeys {
        const char* queued;
        const char* hours;
        const char* minutes;
        const char* oneMinute;
        const char* lessThanOneMinute;
        const char* estimating;
    };
    static TimeText timeTextFor(double seconds, bool queued, bool lessThanOneMinute, const TimeKeys& keys);
    static const TimeKeys& progressScreenKeys();

protected:
    ~KRXSWUDownloadController() override;
    // The screen follows no more update notifications (a subclass leaving for good).
    void stopObservingUpdates();

private:
    void observe(const char* name, void (KRXSWUDownloadController::*handler)(pf::Notification*));
    void removeLater(const char* errorLine);
    void _requestCancel();
    void _updateCheckStarted(pf::Notification* notification);
    void _updateCheckFinished(pf::Notification* notification);
    void _updateDownloadStarted(pf::Notification* notification);
    void _updateDownloadFinished(pf::Notification* notification);
    void _updateProgress(pf::Notification* notification);
    void _updateApplyStarted(pf::Notification* notification);
    void _updateApplyFailed(pf::Notification* notification);

    std::string _cancelTitle;
    std::string _cancelText;
    std::string _cancelContinueLabel;
    std::string _cancelCancelLabel;
    bool _applyStarted = false;
    // What the view said before the last check started, for a check that is refused.
    std::string _textBeforeCheck;
    pf::Ref<KRXSWUProgressView> _progressView;
    std::vector<pf::Ref<pf::Object>> _observers;
};
