#pragma once

#include "ui/controllers/GXViewController.h"

#include <functional>

class GXWaitPromptControl;
class KRXDataQuery;

// Turns the personal stream on and asks whether it should become the screen saver, then leaves;
// the base of the activation screen, which asks the same question after turning the service on.
// Menu while the personal stream is being looked up ends the question without touching the
// screen saver; leaving by other means drops it. Main thread.
class KRXParvelActivateMyZFController : public GXViewController {
public:
    using CompletionHandler = std::function<void()>;

    KRXParvelActivateMyZFController();

    KRXDataQuery* query() const { return _query.get(); }
    GXWaitPromptControl* waitPrompt() const { return _waitPrompt.get(); }
    bool isAskingScreenSaverQuestion() const { return bool(_completionHandler); }

    void wasPushed() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;

    virtual void _onWasPushed();
    void _displayScreensaverDialogWithCompletionHandler(CompletionHandler handler);
    void _queryComplete(const pf::Value& collections);
    void _showSpinner();

protected:
    ~KRXParvelActivateMyZFController() override;
    // Removes this screen from its stack, when it is on one.
    void _removeSelf();
    // Runs the pending handler once.
    void _finishQuestion();

private:
    pf::Ref<KRXDataQuery> _query;
    pf::Ref<GXWaitPromptControl> _waitPrompt;
    CompletionHandler _completionHandler;
};
