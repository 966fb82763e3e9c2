/*
 * Measures and places the badges panel, the actions and the contributor line. The setters store a
 * piece and leave it to showIfAllowed whether it enters the view tree; setDisplayDisabled makes
 * the same decision again for the stored pieces. sizeThatFits and layoutSubcontrols share
 * rowHeight and lineRowHeight, so the height asked for and the heights laid out follow one rule.
 * Layout works upwards from the bottom edge: the contributor line first, then the row.
 */
#include "photos/KRXPhotoMetadataHeaderView.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

// The row height is given in 720-line design points, the two contributor line lengths in 1080-line
// ones; each is normalised against its own reference.
KRXPhotoMetadataHeaderView::KRXPhotoMetadataHeaderView()
    : _preferredHeight(KRXNormFromHeight(45, kKRXReferenceResolution720)),
      _preferredContributorLineHeight(KRXNormFromHeight(20, kKRXReferenceResolution1080)),
      _contributorLineHorizontalMargin(KRXNormFromWidth(6, kKRXReferenceResolution1080)) {
    setAcceptsFocus(true);
    setAvoidsCursor(true);
}

KRXPhotoMetadataHeaderView::~KRXPhotoMetadataHeaderView() = default;

// Ignores _displayDisabled, so the header asks for the same height while its pieces are hidden.
bool KRXPhotoMetadataHeaderView::contributorLineDisplayed() const {
    return _contributorLineView && _shouldDisplayContributorLine;
}

// The superview check keeps a piece that is already here from being added a second time.
void KRXPhotoMetadataHeaderView::showIfAllowed(GXControl* view, bool allowed) {
    if (view && allowed && !_displayDisabled && view->superview() != this) addSubview(pf::Ref<GXControl>(view));
}

void KRXPhotoMetadataHeaderView::setShouldDisplayContributorLine(bool display) {
    if (display == _shouldDisplayContributorLine) return;
    _shouldDisplayContributorLine = display;
    if (_contributorLineView) {
        if (display)
            showIfAllowed(_contributorLineView.get(), true);
        else
            _contributorLineView->removeFromSuperview();
    }
    setNeedsLayout();
    // The height from sizeThatFits grows or shrinks with the line, so the parent has to lay out
    // again too.
    if (GXControl* parent = superview()) parent->setNeedsLayout();
}

void KRXPhotoMetadataHeaderView::setImageRenderSize(pf::Size size) {
    if (size == _imageRenderSize) return;
    _imageRenderSize = size;
    setNeedsLayout();
}

void KRXPhotoMetadataHeaderView::setDisplayDisabled(bool disabled) {
    if (disabled == _displayDisabled) return;
    _displayDisabled = disabled;
    if (disabled) {
        for (GXControl* view : {static_cast<GXControl*>(_badgesPanel.get()), _actionsView.get(), _contributorLineView.get()})
            if (view) view->removeFromSuperview();
    } else {
        showIfAllowed(_badgesPanel.get(), true);
        showIfAllowed(_actionsView.get(), true);
        // The line comes back only if it was wanted; the flag may have changed while display was
        // disabled.
        showIfAllowed(_contributorLineView.get(), _shouldDisplayContributorLine);
    }
    setNeedsLayout();
}

void KRXPhotoMetadataHeaderView::setPhotoBadgeViews(std::vector<pf::Ref<GXControl>> views) {
    _photoBadgeViews = std::move(views);
    if (_badgesPanel) _badgesPanel->removeFromSuperview();
    // A new panel is built for each set of badges, and none for an empty set: layoutSubcontrols
    // takes a null panel as the sign that the actions have the row to themselves.
    _badgesPanel = nullptr;
    if (!_photoBadgeViews.empty()) {
        _badgesPanel = pf::make<GXPanelControl>();
        _badgesPanel->setPanelMode(GXPanelModeHorizontalFlow);
        _badgesPanel->setAcceptsFocus(false);
        for (const auto& badge : _photoBadgeViews) _badgesPanel->addSubview(badge);
        showIfAllowed(_badgesPanel.get(), true);
    }
    setNeedsLayout();
}

// Takes the old piece out of the tree before the slot lets go of it. The new one is stored even
// when it may not be shown yet.
void KRXPhotoMetadataHeaderView::replacePiece(pf::Ref<GXControl>& slot, pf::Ref<GXControl> view, bool allowed) {
    if (view == slot) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(view);
    showIfAllowed(slot.get(), allowed);
    setNeedsLayout();
}

void KRXPhotoMetadataHeaderView::setActionsView(pf::Ref<GXControl> view) {
    replacePiece(_actionsView, std::move(view), true);
}

void KRXPhotoMetadataHeaderView::setContributorLineView(pf::Ref<GXControl> view) {
    replacePiece(_contributorLineView, std::move(view), _shouldDisplayContributorLine);
}

// The tallest of the three wins: with a preferred height of 45, a panel of 30 and actions of 60,
// the row is 60.
double KRXPhotoMetadataHeaderView::rowHeight(pf::Size panel, pf::Size actions) const {
    return std::max({KRXNormToHeight(_preferredHeight), panel.height, actions.height});
}

double KRXPhotoMetadataHeaderView::lineRowHeight(double measured) const {
    if (!contributorLineDisplayed()) return 0;
    return std::max(KRXNormToHeight(_preferredContributorLineHeight), measured);
}

pf::Size KRXPhotoMetadataHeaderView::sizeThatFits(pf::Size proposed) const {
    const pf::Size panel = _badgesPanel ? _badgesPanel->sizeThatFits(proposed) : pf::Size();
    const pf::Size actions = _actionsView ? _actionsView->sizeThatFits(proposed) : pf::Size();
    double line = 0;
    if (contributorLineDisplayed()) {
        // The line is measured against the photo's width less a margin on each side, not against
        // the proposed width.
        const double maxWidth = KRXNormToWidth(_imageRenderSize.width) - 2 * KRXNormToWidth(_contributorLineHorizontalMargin);
        line = lineRowHeight(
            _contributorLineView->sizeThatFits({maxWidth, KRXNormToHeight(_preferredContributorLineHeight)}).height);
    }
    return {proposed.width, rowHeight(panel, actions) + line};
}

void KRXPhotoMetadataHeaderView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    const double W = bounds.width, H = bounds.height;
    if (W == 0 || H == 0) return;
    const pf::Size panel = _badgesPanel ? _badgesPanel->sizeThatFits(bounds) : pf::Size();
    pf::Size actions = _actionsView ? _actionsView->sizeThatFits(bounds) : pf::Size();
    const double R = rowHeight(panel, actions);
    // Badges keep their width and the actions give way: in a width of 600, a panel of 200 cuts
    // actions of 500 to 400.
    if (actions.width + panel.width > W) actions.width = W - panel.width;

    const pf::Size render = KRXNormToSize(_imageRenderSize);
    const double preferredLine = KRXNormToHeight(_preferredContributorLineHeight);
    double L = render.width - 2 * KRXNormToWidth(_contributorLineHorizontalMargin);
    const pf::Size line = _contributorLineView ? _contributorLineView->sizeThatFits({L, preferredLine}) : pf::Size();
    const double Lh = lineRowHeight(line.height);
    if (!contributorLineDisplayed()) L = 0;

    // With badges the actions start at the left edge. Without them, actions narrower than the
    // photo start at its left edge (W 1000, photo 600: x = 200), and wider ones are centred (700
    // wide: x = 150).
    double actionsX = 0;
    if (!_badgesPanel) {
        if (actions.width < render.width)
            actionsX = std::round((W - render.width) / 2);
        else if (actions.width < W)
            actionsX = std::round((W - actions.width) / 2);
    }
    const double rowY = H - Lh - R - GXScaleHeightToScreen(2);
    if (_actionsView)
        _actionsView->setFrame({actionsX, rowY + std::round((R - actions.height) / 2), actions.width, actions.height});
    if (_badgesPanel)
        _badgesPanel->setFrame({W - panel.width, rowY + std::round((R - panel.height) / 2), panel.width, panel.height});
    if (_contributorLineView)
        _contributorLineView->setFrame({W - std::floor((W - L) / 2) - line.width,
                                        H - Lh + std::floor((Lh - line.height) / 2), line.width, line.height});
}
