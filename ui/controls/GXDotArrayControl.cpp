/*
 * Shows page dots through a grid view that this control both owns and feeds as data source and
 * delegate. The setters change the count or the lit index and reload the grid, which then takes
 * its dots from gridItemAtIndex. Layout derives the row's width and gaps from the control's height
 * and centres the row.
 */
#include "ui/controls/GXDotArrayControl.h"

#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {
constexpr uint32_t kAllEdges = 15;
// The gap between dots, in dot heights.
constexpr double kGapFactor = 1.375;
}  // namespace

GXDotArrayControl::GXDotArrayControl(int32_t dotCount)
    : _dotCount(dotCount),
      _dotGrid(pf::make<GXGridView>()),
      _dotOnImage(imageFromPrimaryBundle("PageDotOn", "png")),
      _dotOffImage(imageFromPrimaryBundle("PageDotOff", "png")) {
    // The grid gets weak references because this control owns it; strong ones would form a cycle.
    _dotGrid->setDataSource(pf::IWeak<GXGridViewDataSource>(this));
    _dotGrid->setDelegate(pf::IWeak<GXGridViewDelegate>(this));
    addSubview(_dotGrid);
}

GXDotArrayControl::~GXDotArrayControl() = default;

void GXDotArrayControl::setDotCount(int32_t count) {
    if (count == _dotCount) return;
    _dotCount = count;
    _dotGrid->reload();
}

void GXDotArrayControl::setActiveDot(int32_t index) {
    if (index == _activeDot || index < 0 || index >= _dotCount) return;
    _activeDot = index;
    _dotGrid->reload();
}

std::optional<pf::Ref<GXControl>> GXDotArrayControl::gridItemAtIndex(GXGridView&, int32_t index) {
    auto dot = pf::make<GXImageControl>();
    // Lit or unlit is settled when the dot is made, so moving the active dot needs a reload.
    dot->setImage(index == _activeDot ? _dotOnImage : _dotOffImage);
    dot->layer()->setEdgeAntialiasingMask(kAllEdges);
    return pf::Ref<GXControl>(dot);
}

std::optional<float> GXDotArrayControl::gridHeightForItemAtIndex(GXGridView&, int32_t) {
    return GXScaleHeightToScreen(8);
}

void GXDotArrayControl::layoutSubcontrols() {
    const pf::Size size = frame().size;
    const double H = size.height;
    _dotGrid->setHorizontalGap(float(KRXNormFromWidth(kGapFactor * H, 0)));
    // Five dots at height 8 take 40 plus four gaps of 11, so w is 84; in a width of 200 the row
    // starts at ceil(57.5) = 58.
    const double w = H * _dotCount + kGapFactor * H * (_dotCount - 1);
    _dotGrid->setFrame({std::ceil((size.width - w) / 2 - 0.5), 0, w, H});
}
