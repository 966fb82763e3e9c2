/*
 * Shows the loading of the cloud library on top of the plain panel, with a spinner and a progress
 * bar that share one place. A binding to the cloud client's musicSyncProgress drives
 * _updateBoundProgress, which swaps the spinner for the bar at the first advance and then moves
 * the bar. The bar's alpha also decides what accessibility reads out.
 */
#include "music/MusicCloudProgressView.h"

#include "music/MUSICNEWAppliance.h"
#include "platform/base/Format.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

namespace {

constexpr const char* kProgressBinding = "ProgressBinding";

// A free function, because the base class needs its description key before any member of this view
// exists.
bool fennickPurchased() { return KRXCloudDataClient::cloudDataClient()->isFennickPurchased(); }

}  // namespace

MusicCloudProgressView::MusicCloudProgressView()
    : MusicCloudAdView(fennickPurchased() ? "MusicLumoraMatchProgress" : "MusicVerdanzaSyncing", std::nullopt, false),
      _progressBar(pf::make<GXProgressBarWidget>()),
      _loadingSpinner(pf::make<GXWaitSpinnerControl>()),
      _bindings(pf::make<KRXBindingAdaptor>()) {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    const bool purchased = cloud->isFennickPurchased();
    // Bought music alone has no logo to show.
    setLogoFrame(purchased ? pf::Rect{0, 154, 361, 268} : pf::Rect{});
    // Both controls are subviews from the start; the bar stays transparent until progress arrives.
    _progressBar->setAlpha(0);
    _loadingSpinner->setSpins(true);
    addSubview(_progressBar);
    addSubview(_loadingSpinner);
    // Without the purchase the base panel's title is replaced, to go with the syncing description
    // chosen above.
    if (!purchased)
        titleControl()->setTextWithAttributes(
            GXApplianceLocalizedString("MusicVerdanzaSyncingTitle", kMusicApplianceIdentifier), titleAttributes());
    pf::Weak<MusicCloudProgressView> weak(this);
    _bindings->establishBinding(kProgressBinding, *cloud, "musicSyncProgress", pf::Value(), [weak] {
        if (auto self = weak.strongRef()) self->_updateBoundProgress();
    });
}

MusicCloudProgressView::~MusicCloudProgressView() { _bindings->unbind(kProgressBinding); }

void MusicCloudProgressView::_updateBoundProgress() {
    const float value = float(_bindings->valueForBinding(kProgressBinding).doubleValue());
    // A bar at 25 ignores 20 and a repeated 25 and moves at 26. An ignored value also leaves the
    // spinner turning.
    if (value <= _progressBar->percentage()) return;
    // The spinner's own state marks the first advance, so the swap happens once.
    if (_loadingSpinner->spins()) {
        _loadingSpinner->setAlpha(0);
        _loadingSpinner->setSpins(false);
        _progressBar->setAlpha(1);
    }
    _progressBar->setPercentage(value);
}

void MusicCloudProgressView::layoutSubcontrols() {
    const double width = bounds().size.width;
    const double barWidth = GXScaleWidthToScreen(386);
    // Centred and rounded up to a whole coordinate: a bar that scales to 579 in bounds 1920 wide
    // would start at 670.5 and is put at 671.
    _progressBar->setFrame({std::ceil((width - barWidth) / 2), GXScaleHeightToScreen(139), barWidth,
                            GXScaleHeightToScreen(41)});
    const double spinnerWidth = GXScaleWidthToScreen(42);
    _loadingSpinner->setFrame({std::ceil((width - spinnerWidth) / 2), GXScaleHeightToScreen(137), spinnerWidth,
                               GXScaleHeightToScreen(42)});
    MusicCloudAdView::layoutSubcontrols();
}

std::string MusicCloudProgressView::accessibilityLabel() const {
    // Until the bar is visible there is no percentage worth reading, so the panel's own label is
    // used. Afterwards the fraction is cut off: 42.7 is read as 42.
    if (_progressBar->alpha() <= 0) return MusicCloudAdView::accessibilityLabel();
    return pf::format(GXApplianceLocalizedString("MusicLumoraMatchProgressAX", kMusicApplianceIdentifier),
                      int64_t(_progressBar->percentage()));
}
