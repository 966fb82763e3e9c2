#pragma once

#include "receiver/HNOlventSuspendablePresentation.h"
#include "ui/controllers/GXController.h"

class GXWaitPromptControl;
class PFLayer;
namespace pf {
class Timer;
}

// The stack label by which the receiver finds its presentation screen.
inline constexpr const char* kHNOlventPresentationControllerLabel = "kOlventPresentationControllerLabel";

// The full screen into whose layer the receiver service draws a sender's photos and slide shows.
// The remote's buttons go to the sender as events; Menu asks the sender to stop, and the fifth
// Menu leaves the screen whatever the sender does. While it shows, the player screen does not
// come back by itself, Play/Pause stays here and background work waits. Main thread.
class HNOlventPresentationController final : public GXController, public HNOlventSuspendablePresentation {
public:
    HNOlventPresentationController();

    // The layer the service draws into.
    PFLayer* presentationLayer() const;
    // The sender ended the presentation: the screen goes without telling it so.
    void stopPresentation();
    // A wait spinner over the presentation, at most one.
    void showProgress();
    void hideProgress();
    GXWaitPromptControl* waitPrompt() const { return _waitPrompt.get(); }
    // A video session plays over the presentation; leaving meanwhile is not the user's stop.
    void suspend() override { _suspended = true; }
    void resume() override { _suspended = false; }
    bool isSuspended() const { return _suspended; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void wasPopped() override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~HNOlventPresentationController() override;
    void _tellSenderOfStop();

    pf::Ref<GXControl> _presentationControl;
    pf::Ref<GXWaitPromptControl> _waitPrompt;
    int32_t _stopCount = 0;
    double _savedAutoPresentTimeout = 0;
    pf::Ref<pf::Timer> _backgroundTaskHoldoffTimer;
    bool _suspended = false;
    // Since the screen last showed.
    bool _senderToldOfStop = false;
};
