/*
 * Stacks the two parts of an item detail screen and adds up their heights. The style, mode and
 * alignment settings are stored in the top part; the setters here pass them on, and those that can
 * change a part's height also ask this view for a new layout. sizeThatFits and layoutSubcontrols
 * both take the heights from the parts themselves, so the two must keep the same order and the
 * same sums.
 */
#include "channels/screens/KRXItemDetailWithImageHeaderView.h"

#include "channels/screens/KRXItemDetailWithImageHeaderBottomPart.h"
#include "channels/screens/KRXItemDetailWithImageHeaderTopPart.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

namespace {

constexpr double kFootHeight = 34;  // 720-line units

}  // namespace

KRXItemDetailWithImageHeaderView::KRXItemDetailWithImageHeaderView()
    : _topPart(pf::make<KRXItemDetailWithImageHeaderTopPart>()),
      _bottomPart(pf::make<KRXItemDetailWithImageHeaderBottomPart>()),
      _cursor(pf::make<GXCursorControl>()) {
    addSubview(pf::Ref<GXControl>(_topPart));
    addSubview(pf::Ref<GXControl>(_bottomPart));
    // Added last so that it lies over both parts.
    addSubview(pf::Ref<GXControl>(_cursor));
    setAcceptsFocus(true);
}

KRXItemDetailWithImageHeaderView::~KRXItemDetailWithImageHeaderView() = default;

int32_t KRXItemDetailWithImageHeaderView::layoutStyle() const { return _topPart->layoutStyle(); }
void KRXItemDetailWithImageHeaderView::setLayoutStyle(int32_t style) {
    _topPart->setLayoutStyle(style);
    setNeedsLayout();
}
int32_t KRXItemDetailWithImageHeaderView::displayMode() const { return _topPart->displayMode(); }
// Only the compact layout changes its height with the mode.
void KRXItemDetailWithImageHeaderView::setDisplayMode(int32_t mode) {
    // The mode has to reach the top part before the layout request, since layoutSubcontrols reads
    // the new height from there.
    _topPart->setDisplayMode(mode);
    if (layoutStyle() == KRXItemDetailWithImageHeaderTopPart::kLayoutCompact) setNeedsLayout();
}
int32_t KRXItemDetailWithImageHeaderView::mainImageStyle() const { return _topPart->mainImageStyle(); }
void KRXItemDetailWithImageHeaderView::setMainImageStyle(int32_t style) { _topPart->setMainImageStyle(style); }
int32_t KRXItemDetailWithImageHeaderView::posterAlignment() const { return _topPart->posterAlignment(); }
void KRXItemDetailWithImageHeaderView::setPosterAlignment(int32_t alignment) {
    _topPart->setPosterAlignment(alignment);
}

pf::Size KRXItemDetailWithImageHeaderView::sizeThatFits(pf::Size) const {
    const pf::Size screen = GXScreen::drawingBounds().size;
    const double top = _topPart->sizeThatFits(screen).height;
    const double bottom = _bottomPart->sizeThatFits(screen).height;
    // The foot is counted only here. layoutSubcontrols puts nothing in it, so it stays as an empty
    // strip under the bottom part.
    return {screen.width, top + bottom + KRXNormToHeight(KRXNormFromHeight(kFootHeight, 1))};
}

void KRXItemDetailWithImageHeaderView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double height = bounds.size.height;
    const pf::Size top = _topPart->sizeThatFits(bounds.size);
    // The origin is at the lower left, so the parts are placed downwards from the top edge. With a
    // height of 1000, a top part of 700 and a bottom part of 250, they start at 300 and 50.
    _topPart->setFrame({0, height - top.height, top.width, top.height});
    const pf::Size bottom = _bottomPart->sizeThatFits(bounds.size);
    _bottomPart->setFrame({0, height - top.height - bottom.height, bottom.width, bottom.height});
}

std::string KRXItemDetailWithImageHeaderView::accessibilityLabel() const {
    std::vector<std::string> labels;
    // A view that has not been set is left out of the label.
    if (auto* header = _topPart->imageHeaderView()) labels.push_back(header->accessibilityLabel());
    if (auto* title = _topPart->titleView()) labels.push_back(title->accessibilityLabel());
    if (auto* summary = _topPart->summaryView()) labels.push_back(summary->accessibilityLabel());
    return GXAXJoinLabels(labels);
}

std::string KRXItemDetailWithImageHeaderView::accessibilityScreenContent() const {
    GXTableView* table = _topPart->tableView();
    return table ? table->accessibilityLabel() : std::string();
}
