#pragma once

#include "ui/controllers/GXViewController.h"

#include <string>

class KRXSWUProgressView;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The screen while a downloaded update is applied, until the box restarts: the apply's progress,
// deaf to the remote, and keeping the screen saver and background work away. Main thread.
class KRXRebootWaitController final : public GXViewController {
public:
    static constexpr double kHoldOffInterval = 25.0;

    KRXRebootWaitController();
    // Makes it the screen the update director shows while an update applies; start-up calls it.
    static void installScreenMaker();

    KRXSWUProgressView* progressView() const { return _progressView.get(); }
    // "" without a view.
    std::string secondaryProgressImagePath() const;
    bool hasHoldoffTimer() const { return bool(_holdoffTimer); }

    // Every event is taken and nothing done.
    bool gxEventAction(GXEvent& event) override;
    void wasPopped() override;

private:
    ~KRXRebootWaitController() override;
    void progress(pf::Notification* notification);
    static void holdOff();

    pf::Ref<KRXSWUProgressView> _progressView;
    pf::Ref<pf::Timer> _holdoffTimer;
};
