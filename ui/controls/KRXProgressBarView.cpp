/*
 * Supplies the percentage indicator with its six picture paths, an on and an off one for each of
 * the left cap, centre and right cap.
 */
#include "ui/controls/KRXProgressBarView.h"

#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/BundleGXAdditions.h"

#include <string>

namespace {

// With scaled set, "PlayProgress_LeftCap_ON" becomes "PlayProgress_LeftCap_ON_Scale". Without a
// bundle the path is empty.
std::string barImagePath(const char* name, bool scaled) {
    auto bundle = primaryResourceBundle();
    if (!bundle) return {};
    return pathForImageOfType(*bundle, std::string(name) + (scaled ? "_Scale" : ""), "png");
}

}  // namespace

KRXProgressBarView::KRXProgressBarView(bool scaledAssets)
    : GXPercentageIndicatorLayer(barImagePath("PlayProgress_LeftCap_ON", scaledAssets),
                                 barImagePath("PlayProgress_LeftCap_OFF", scaledAssets),
                                 barImagePath("PlayProgress_CenterCap_ON", scaledAssets),
                                 barImagePath("PlayProgress_CenterCap_OFF", scaledAssets),
                                 barImagePath("PlayProgress_RightCap_ON", scaledAssets),
                                 barImagePath("PlayProgress_RightCap_OFF", scaledAssets)) {}
