#pragma once

#include "ui/core/controls/GXControl.h"

class KRXProgressBarView;

// Holds a page's progress bar at its fixed size, at the left and centred vertically.
class KRXProgressBarContainerControl final : public GXControl {
public:
    KRXProgressBarView* progressBar() const { return _progressBar.get(); }
    // Null is ignored; a new bar takes the place of the previous one.
    void setProgressBar(pf::Ref<KRXProgressBarView> bar);

    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;

protected:
    ~KRXProgressBarContainerControl() override;

private:
    pf::Ref<KRXProgressBarView> _progressBar;
};
