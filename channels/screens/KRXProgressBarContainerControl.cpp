/*
 * Keeps one progress bar as its subcontrol and places it on each layout, with the bar's size
 * converted from 131 by 11 on the 1080 reference to the current screen.
 */
#include "channels/screens/KRXProgressBarContainerControl.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

KRXProgressBarContainerControl::~KRXProgressBarContainerControl() = default;

void KRXProgressBarContainerControl::setProgressBar(pf::Ref<KRXProgressBarView> bar) {
    if (!bar) return;
    if (_progressBar) _progressBar->removeFromSuperview();
    _progressBar = std::move(bar);
    addSubview(_progressBar);
}

void KRXProgressBarContainerControl::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    if (!_progressBar) return;
    const double width = KRXNormToWidth(KRXNormFromWidth(131, kKRXReferenceResolution1080));
    const double height = KRXNormToHeight(KRXNormFromHeight(11, kKRXReferenceResolution1080));
    // Rounded down to a whole unit: a spare height of 19 gives 9, not 9.5. In a container lower
    // than the bar the offset stays 0 instead of going negative.
    const double below = std::floor(std::max(0.0, bounds().size.height - height) / 2);
    _progressBar->setFrame({0, below, width, height});
}

pf::Size KRXProgressBarContainerControl::sizeThatFits(pf::Size) const { return GXScaleSizeToScreen({200, 21}); }
