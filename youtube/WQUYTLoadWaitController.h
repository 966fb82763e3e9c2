#pragma once

#include "ui/controllers/GXTextWithSpinnerController.h"

class WQUYTPlayerControlling;

// Shown when a list's last loaded video has ended while its next page loads. Leaving it with Menu
// abandons the playback; the aspect takes it away itself when the videos arrive.
class WQUYTLoadWaitController final : public GXTextWithSpinnerController {
public:
    explicit WQUYTLoadWaitController(pf::IWeak<WQUYTPlayerControlling> delegate);

    // Takes this very screen off its stack, wherever it stands, without abandoning playback.
    void pop();
    void wasPopped() override;

private:
    ~WQUYTLoadWaitController() override;

    pf::IWeak<WQUYTPlayerControlling> _delegate;
    bool _internalPop = false;
};
