#pragma once

#include "ui/controllers/GXController.h"

#include <functional>

class GXTextControl;
class GXWaitSpinnerControl;

namespace pf {
class Error;
}

// The screen shown while the VPN connects: a prompt and a spinner. Once connected it waits 5 s,
// takes itself off its stack and then hands the result over; leaving it with Menu hands over
// KRXVPNErrorSuperseded at once and the later result is ignored. The handler runs once.
class KRXVPNConnectionController final : public GXController {
public:
    using ResultBlock = std::function<void(pf::Ref<pf::Error> error)>;
    static constexpr double kResultDelay = 5;

    static pf::Ref<KRXVPNConnectionController> controlWithResultBlock(ResultBlock block);
    explicit KRXVPNConnectionController(ResultBlock block);

    GXTextControl* prompt() const { return _prompt.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    bool abortedConnection() const { return _abortedConnection; }

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;

private:
    ~KRXVPNConnectionController() override;
    void connectionFinished(pf::Ref<pf::Error> error);
    void resultDelayPassed(pf::Ref<pf::Error> error);

    ResultBlock _resultBlock;
    pf::Ref<GXTextControl> _prompt;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    bool _abortedConnection = false;
};
