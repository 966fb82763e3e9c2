/*
 * Shows text tables as the pages of a cycler, with a fade picture just outside each edge beyond
 * which more pages lie. For a requested index the cycler controller wraps the page's data set in a
 * table controller and puts a line score view around that. The view uses the table controller as
 * both data source and delegate, and the page's position decides which fades show.
 */
#include "channels/screens/KRXPindleLineScore.h"

#include "channels/screens/KRXFeedTextTable.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

// Fades start hidden, so a line score made outside the cycler shows none until one is turned on.
pf::Ref<GXImageControl> fadeNamed(const char* name) {
    auto fade = GXImageControl::imageControl();
    fade->setImage(imageFromPrimaryBundle(name, "png"));
    fade->setHidden(true);
    return fade;
}

// A fade without a picture measures 0 by 0, which keeps the layout valid.
pf::Size pixelSize(const GXImageControl& fade) {
    return fade.image() ? fade.image()->pixelBounds().size : pf::Size{};
}

}  // namespace

pf::Ref<KRXFeedUniformTextTableViewController> KRXPindleLineScoreTableController(
    pf::Ref<KRXFeedTextTableDataSet> dataSet) {
    auto controller = pf::make<KRXFeedUniformTextTableViewController>();
    // One scaled length serves for header and cell, width and height alike, so all are squares and
    // the headers line up with the cells.
    const float side = GXScaleHeightToScreen(40);
    controller->setHeaderWidth(side);
    controller->setHeaderHeight(side);
    controller->setCellWidth(side);
    controller->setCellHeight(side);
    controller->setCellTextAttributes(GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 3));
    controller->setHeaderTextAttributes(
        GXTextAttributesForFontStyle(20, 0, PFColor::colorWithRGBA(1, 1, 1, 0.5).get(), 2, 3));
    controller->setDataSet(std::move(dataSet));
    return controller;
}

KRXPindleLineScore::KRXPindleLineScore(pf::Ref<KRXFeedUniformTextTableViewController> controller)
    : _controller(std::move(controller)),
      _leftFade(fadeNamed("PindleLineScoreLeftFade")),
      _rightFade(fadeNamed("PindleLineScoreRightFade")) {
    // The table receives the controller only as a weak interface; the _controller member is what
    // keeps it alive. The constructor's parameter has been moved from by now, so the member is
    // used.
    setDataSource(pf::IWeak<GXTableViewDataSource>(_controller));
    setDelegate(pf::IWeak<GXTableViewDelegate>(_controller));
    addSubview(_leftFade);
    addSubview(_rightFade);
}

KRXPindleLineScore::~KRXPindleLineScore() = default;

void KRXPindleLineScore::setLeftFadeOn(bool on) {
    _leftFadeOn = on;
    _leftFade->setHidden(!on);
}

void KRXPindleLineScore::setRightFadeOn(bool on) {
    _rightFadeOn = on;
    _rightFade->setHidden(!on);
}

void KRXPindleLineScore::layoutSubcontrols() {
    GXTableView::layoutSubcontrols();
    const pf::Size left = pixelSize(*_leftFade);
    // The left fade ends where the view begins and the right one starts where it ends. With
    // pictures 30 wide and a view 400 wide they cover -30 to 0 and 400 to 430, so a parent that
    // clips to the view's bounds would hide both.
    _leftFade->setFrame({-left.width, 0, left.width, left.height});
    const pf::Size right = pixelSize(*_rightFade);
    _rightFade->setFrame({bounds().size.width, 0, right.width, right.height});
}

KRXPindleLineScoreCyclerController::~KRXPindleLineScoreCyclerController() = default;

pf::Ref<GXControl> KRXPindleLineScoreCyclerController::cyclerItemAtIndex(GXCyclerControl&, int32_t index) {
    const size_t count = items().count();
    if (index < 0 || size_t(index) >= count) return nullptr;
    auto page = items()[size_t(index)].objectValueAs<KRXFeedTextTableDataSet>();
    // An item that is not a text table data set gives no page, just like an index out of range.
    if (!page) return nullptr;
    auto lineScore = pf::make<KRXPindleLineScore>(KRXPindleLineScoreTableController(page));
    // More pages on a side are shown by that side's fade; a single page needs neither.
    if (count > 1) {
        // Of three pages, index 0 shows only the right fade, index 1 both and index 2 only the
        // left.
        lineScore->setLeftFadeOn(index > 0);
        lineScore->setRightFadeOn(size_t(index) + 1 < count);
    }
    return lineScore;
}
