#pragma once

#include "ui/controllers/GXTextWithSpinnerController.h"

#include <functional>

namespace pf {
class Timer;
}

// The wait screen shown while a channel's list has run out and its script is still looking for
// more assets. It takes itself off its stack after the pop interval; leaving it that way, or by
// the user's Menu, runs the pop block. Taken away by `discard`, it runs nothing.
class KRXJSPlayerMoreAssetsSpinnerController final : public GXTextWithSpinnerController {
public:
    KRXJSPlayerMoreAssetsSpinnerController(std::function<void()> popBlock, double popInterval);

    void discard();
    bool isDiscarded() const { return _isDiscarded; }
    double popInterval() const { return _popInterval; }

    void wasPushed() override;
    void wasPopped() override;

private:
    ~KRXJSPlayerMoreAssetsSpinnerController() override;
    void _timerFired();

    std::function<void()> _popBlock;
    double _popInterval;
    pf::Ref<pf::Timer> _popTimer;
    bool _isDiscarded = false;
};
