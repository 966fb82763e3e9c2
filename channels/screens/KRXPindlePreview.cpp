/*
 * Draws a baseball game's texts and score strip itself and leaves the moving parts to subcontrols:
 * a banner cycler and a totals table reached through the base class, and an innings cycler of its
 * own. Three controllers are plugged in from outside, and each one feeds its part as both data
 * source and delegate. Positions are written in grid units and scaled to the screen, with y
 * growing upwards. placement() works out the text and strip rectangles afresh for each drawing
 * pass, while layoutSubcontrols() sets the frames of the subcontrols.
 */
#include "channels/screens/KRXPindlePreview.h"

#include "channels/screens/KRXFeedTextPlacement.h"
#include "channels/screens/KRXFeedTextTable.h"
#include "channels/screens/KRXPindleLineScore.h"
#include "channels/screens/KRXPindlePreviewImageCyclerController.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXTableView.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

double w(double x) { return GXScaleWidthToScreen(float(x)); }
double h(double y) { return GXScaleHeightToScreen(float(y)); }

}  // namespace

KRXPindlePreview::KRXPindlePreview()
    : _inningsCycler(cyclerAtGamePace()), _lineScoreStrip(imageFromPrimaryBundle("PindleLineScore", "png")) {
    addSubview(_inningsCycler);
}

KRXPindlePreview::~KRXPindlePreview() = default;

void KRXPindlePreview::setBannerController(pf::Ref<KRXPindlePreviewImageCyclerController> controller) {
    // The member has to be assigned first: the cycler is handed weak references, so this strong
    // one is what keeps the controller alive. The same order holds in the two setters below.
    _bannerController = std::move(controller);
    cycler()->setDataSource(pf::IWeak<GXCyclerDataSource>(_bannerController));
    cycler()->setDelegate(pf::IWeak<GXCyclerDelegate>(_bannerController));
}

void KRXPindlePreview::setInningsController(pf::Ref<KRXPindleLineScoreCyclerController> controller) {
    _inningsController = std::move(controller);
    _inningsCycler->setDataSource(pf::IWeak<GXCyclerDataSource>(_inningsController));
    _inningsCycler->setDelegate(pf::IWeak<GXCyclerDelegate>(_inningsController));
}

void KRXPindlePreview::setSummaryController(pf::Ref<KRXFeedUniformTextTableViewController> controller) {
    _summaryController = std::move(controller);
    summaryTable()->setDataSource(pf::IWeak<GXTableViewDataSource>(_summaryController));
    summaryTable()->setDelegate(pf::IWeak<GXTableViewDelegate>(_summaryController));
}

void KRXPindlePreview::controlWasActivated() {
    KRXGamePreviewControl::controlWasActivated();
    _inningsCycler->start();
}

KRXPindlePreview::Placement KRXPindlePreview::placement() const {
    Placement p;
    p.text = KRXFeedTextRectAt(_text, textAttributes(), {w(68), h(290)});
    // Measured back from the current width, so the text ends 25 units inside the right edge
    // however long it is; the placement has to be asked for again after a resize.
    p.rightJustifiedText =
        KRXFeedTextRectEndingAt(_rightJustifiedText, textAttributes(), bounds().size.width - w(25), h(290));
    p.topTableLabel = KRXFeedTextRectAt(_topTableLabel, labelAttributes(), {w(71), h(190)});
    p.bottomTableLabel = KRXFeedTextRectAt(_bottomTableLabel, labelAttributes(), {w(71), h(152)});
    p.lineScoreImage = {w(128), h(142), w(512), h(80)};
    return p;
}

void KRXPindlePreview::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    const Placement p = placement();
    KRXFeedDrawTextInRect(_text, textAttributes(), p.text, context);
    KRXFeedDrawTextInRect(_rightJustifiedText, textAttributes(), p.rightJustifiedText, context);
    KRXFeedDrawTextInRect(_topTableLabel, labelAttributes(), p.topTableLabel, context);
    KRXFeedDrawTextInRect(_bottomTableLabel, labelAttributes(), p.bottomTableLabel, context);
    if (_lineScoreStrip) _lineScoreStrip->drawImageInContextRect(context, p.lineScoreImage);
}

// The dividers are placed with the other parts rather than in the drawing pass, which changes no
// control of the tree.
void KRXPindlePreview::layoutSubcontrols() {
    cycler()->setFrame(GXScaleRectToScreen({71, 337, 568, 333}));
    // The innings take 358 units from x 128 and the totals start 35 units past them, at 128 + 358
    // + 35 = 521, ending at 641, just inside the dividers' right end at 67 + 576 = 643. Both parts
    // are 120 high, three rows of 40, and the strip's picture spans only the lower 80, from y 142
    // to 222.
    _inningsCycler->setFrame({w(128), h(142), w(358), h(120)});
    summaryTable()->setFrame({w(128) + w(358) + w(35), h(142), w(120), h(120)});
    topDivider()->setFrame({w(67), h(265), w(576), topDivider()->recommendedHeight()});
    bottomDivider()->setFrame({w(67), h(70), w(576), bottomDivider()->recommendedHeight()});
}

// Each team's label is read before the innings and again before the totals.
std::string KRXPindlePreview::accessibilityLabel() const {
    const std::string top = _topTableLabel.value_or(""), bottom = _bottomTableLabel.value_or("");
    return GXAXJoinLabels({_text.value_or(""), _rightJustifiedText.value_or(""), top, bottom,
                           _inningsCycler->accessibilityLabel(), top, bottom, summaryTable()->accessibilityLabel()});
}
