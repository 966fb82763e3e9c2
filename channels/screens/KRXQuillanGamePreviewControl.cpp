/*
 * Shows a game preview whose banners, texts and score table sit at fixed places on the scaled
 * grid. The control is the banner cycler's data source and answers from _bannerControls, while a
 * table controller it creates and owns holds the data set and feeds the summary table. Texts and
 * the scoreboard picture are painted in drawRect(); the frames of the subcontrols, and of that
 * picture, are worked out in layoutSubcontrols(). The merchant has to be set before the banner
 * items, since it is used when the banners are made.
 */
#include "channels/screens/KRXQuillanGamePreviewControl.h"

#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedTextPlacement.h"
#include "channels/screens/KRXFeedTextTable.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXReady.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXTableView.h"

namespace {

constexpr double kTextX = 73;
constexpr double kTextY = 290;
constexpr double kRightMargin = 39;
constexpr double kTopLabelY = 190;
constexpr double kBottomLabelY = 152;
constexpr double kAreaWidth = 569;
constexpr double kTableWidth = 432;
constexpr double kTableY = 142;
constexpr double kTableHeight = 120;
constexpr double kRowsHeight = 80;
constexpr double kTopDividerY = 265;
constexpr double kBottomDividerY = 70;

pf::Rect bannerFrame() { return GXScaleRectToScreen({71, 337, 572, 333}); }

}  // namespace

KRXQuillanGamePreviewControl::KRXQuillanGamePreviewControl()
    : _tableViewController(pf::make<KRXFeedUniformTextTableViewController>()) {
    cycler()->setDataSource(pf::IWeak<GXCyclerDataSource>(this));
    // Six columns of 72 make up the table's width of 432, and three rows of 40 its height of 120;
    // changing one of these sizes means changing kTableWidth, kTableHeight or kRowsHeight with it.
    _tableViewController->setHeaderWidth(float(GXScaleWidthToScreen(72)));
    _tableViewController->setCellWidth(float(GXScaleWidthToScreen(72)));
    _tableViewController->setHeaderHeight(float(GXScaleHeightToScreen(40)));
    _tableViewController->setCellHeight(float(GXScaleHeightToScreen(40)));
    _tableViewController->setCellTextAttributes(GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 3));
    _tableViewController->setHeaderTextAttributes(
        GXTextAttributesForFontStyle(20, 0, PFColor::colorWithRGBA(1, 1, 1, 0.5).get(), 2, 3));
    summaryTable()->setDataSource(pf::IWeak<GXTableViewDataSource>(_tableViewController));
    summaryTable()->setDelegate(pf::IWeak<GXTableViewDelegate>(_tableViewController));
}

KRXQuillanGamePreviewControl::~KRXQuillanGamePreviewControl() = default;

// Banners already made are not made again for a new merchant; it counts from the next
// setBannerItems() on.
void KRXQuillanGamePreviewControl::setMerchant(pf::Ref<GXMerchant> merchant) { _merchant = std::move(merchant); }

void KRXQuillanGamePreviewControl::setBannerItems(const pf::Value& items) {
    _bannerItems = items.isArray() ? items : pf::Value::array();
    // _bannerItems keeps every item given, but _bannerControls only those that made a control, so
    // an index in one need not match the other: if the first of three items makes none, the
    // cycler's index 0 is item 1.
    _bannerControls.clear();
    for (const pf::Value& item : _bannerItems.arrayValue()) {
        pf::Ref<GXControl> control = KRXFeedControlFactory::controlForDictionaryMerchant(item, _merchant);
        if (!control) continue;
        control->setFrame(bannerFrame());
        if (auto* ready = dynamic_cast<GXReady*>(control.get())) ready->getReady();
        _bannerControls.push_back(control);
    }
    // Comes last, when the list that the cycler reads through this control is complete.
    cycler()->reload();
}

void KRXQuillanGamePreviewControl::setScoreboardBackgroundImage(pf::Ref<KRXImage> image) {
    _scoreboardBackgroundImage = std::move(image);
    // Layout is needed as well as drawing: the picture's frame is worked out only in
    // layoutSubcontrols(), and only while a picture is set.
    setNeedsLayout();
    setNeedsDisplay();
}

KRXFeedTextTableDataSet* KRXQuillanGamePreviewControl::dataSet() const { return _tableViewController->dataSet().get(); }

void KRXQuillanGamePreviewControl::setDataSet(pf::Ref<KRXFeedTextTableDataSet> dataSet) {
    _tableViewController->setDataSet(std::move(dataSet));
    summaryTable()->reload();
}

int32_t KRXQuillanGamePreviewControl::numberOfItemsInCycler(GXCyclerControl&) {
    return int32_t(_bannerControls.size());
}

pf::Ref<GXControl> KRXQuillanGamePreviewControl::cyclerItemAtIndex(GXCyclerControl&, int32_t index) {
    if (index < 0 || size_t(index) >= _bannerControls.size()) return nullptr;
    return _bannerControls[size_t(index)];
}

KRXQuillanGamePreviewControl::Placement KRXQuillanGamePreviewControl::placement() const {
    Placement p;
    p.text = KRXFeedTextRectAt(_text, textAttributes(), GXScalePointToScreen({kTextX, kTextY}));
    p.rightJustifiedText = KRXFeedTextRectEndingAt(_rightJustifiedText, textAttributes(),
                                                   bounds().size.width - GXScaleWidthToScreen(kRightMargin),
                                                   GXScaleHeightToScreen(kTextY));
    // The labels' heights fall inside the table's two lower rows, which run from 182 to 222 and
    // from 142 to 182.
    p.topTableLabel = KRXFeedTextRectAt(_topTableLabel, labelAttributes(), GXScalePointToScreen({kTextX, kTopLabelY}));
    p.bottomTableLabel =
        KRXFeedTextRectAt(_bottomTableLabel, labelAttributes(), GXScalePointToScreen({kTextX, kBottomLabelY}));
    return p;
}

void KRXQuillanGamePreviewControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    const Placement p = placement();
    KRXFeedDrawTextInRect(_text, textAttributes(), p.text, context);
    KRXFeedDrawTextInRect(_rightJustifiedText, textAttributes(), p.rightJustifiedText, context);
    KRXFeedDrawTextInRect(_topTableLabel, labelAttributes(), p.topTableLabel, context);
    KRXFeedDrawTextInRect(_bottomTableLabel, labelAttributes(), p.bottomTableLabel, context);
    if (_scoreboardBackgroundImage)
        _scoreboardBackgroundImage->drawImageInContextRect(context, _scoreboardBackgroundImageFrame);
}

void KRXQuillanGamePreviewControl::layoutSubcontrols() {
    cycler()->setFrame(bannerFrame());
    // The table's right edge lines up with the dividers' right end.
    const double tableX = GXScaleWidthToScreen(kTextX) + GXScaleWidthToScreen(kAreaWidth) - GXScaleWidthToScreen(kTableWidth);
    // Here 73 + 569 - 432 = 210, and 210 + 432 = 642 is where the dividers end too. Each length is
    // scaled by itself, just as for the dividers, so the edges meet even if scaling rounds.
    summaryTable()->setFrame({tableX, GXScaleHeightToScreen(kTableY), GXScaleWidthToScreen(kTableWidth),
                             GXScaleHeightToScreen(kTableHeight)});
    // Only the lower 80 of the table's 120 units get the picture, y 142 to 222; the header row
    // above them stays without.
    if (_scoreboardBackgroundImage)
        _scoreboardBackgroundImageFrame = {tableX, GXScaleHeightToScreen(kTableY), GXScaleWidthToScreen(kTableWidth),
                                           GXScaleHeightToScreen(kRowsHeight)};
    const double width = GXScaleWidthToScreen(kAreaWidth);
    topDivider()->setFrame({GXScaleWidthToScreen(kTextX), GXScaleHeightToScreen(kTopDividerY), width,
                           topDivider()->recommendedHeight()});
    bottomDivider()->setFrame({GXScaleWidthToScreen(kTextX), GXScaleHeightToScreen(kBottomDividerY), width,
                              bottomDivider()->recommendedHeight()});
}

std::string KRXQuillanGamePreviewControl::accessibilityLabel() const {
    return GXAXJoinLabels({_text.value_or(""), _rightJustifiedText.value_or(""), _topTableLabel.value_or(""),
                           _bottomTableLabel.value_or(""), summaryTable()->accessibilityLabel()});
}
