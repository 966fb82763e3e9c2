/*
 * Stacks up to four optional pieces from the top down and works out the height they need. The
 * setters create, update or remove a piece and then ask for layout, and a null control pointer is
 * the one sign that a piece is absent. sizeThatFits and layoutSubcontrols each measure the pieces
 * afresh, so they must agree on the top margin, the text width and the gaps.
 */
#include "ui/controls/KRXParvelSignInHeaderView.h"

#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"

#include <cmath>

KRXParvelSignInHeaderView::KRXParvelSignInHeaderView() = default;

KRXParvelSignInHeaderView::~KRXParvelSignInHeaderView() = default;

pf::Ref<KRXParvelSignInHeaderView> KRXParvelSignInHeaderView::control() { return pf::make<KRXParvelSignInHeaderView>(); }

// The gap is taken as a share of the 1080-high design, then turned back into a height for the
// current display.
double KRXParvelSignInHeaderView::gapA() { return KRXNormToHeight(KRXNormFromHeight(kGapA, kKRXReferenceResolution1080)); }
double KRXParvelSignInHeaderView::gapB() { return KRXNormToHeight(KRXNormFromHeight(kGapB, kKRXReferenceResolution1080)); }

// Takes the member pointer by reference, so one routine can create, refill or clear whichever text
// piece it is given. A missing optional and an empty string both count as no content.
void KRXParvelSignInHeaderView::setText(pf::Ref<GXTextControl>& control, const std::optional<std::string>& text,
                                        const pf::Value& attributes) {
    if (!text || text->empty()) {
        // The control must leave the view tree before the pointer is cleared, since the pointer is
        // the means of reaching it. Layout and sizing then skip the piece.
        if (control) control->removeFromSuperview();
        control = nullptr;
    } else {
        if (!control) {
            control = GXTextControl::textControl();
            addSubview(control);
        }
        control->setTextWithAttributes(*text, attributes);
    }
    setNeedsLayout();
}

void KRXParvelSignInHeaderView::setTitle(const std::optional<std::string>& title) {
    setText(_titleControl, title, GXThemeInfo::sharedTheme()->menuTitleTextAttributes());
}

void KRXParvelSignInHeaderView::setInstructionText(const std::optional<std::string>& text) {
    setText(_instructionControl, text, GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
}

void KRXParvelSignInHeaderView::setLowerInstructionText(const std::optional<std::string>& text) {
    setText(_lowerInstructionControl, text, GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
}

// Follows the same steps as setText: a null image removes the piece, and a later image reuses the
// existing control instead of adding a second one.
void KRXParvelSignInHeaderView::setMainImage(pf::Ref<KRXImage> image) {
    if (!image) {
        if (_mainImageControl) _mainImageControl->removeFromSuperview();
        _mainImageControl = nullptr;
    } else {
        if (!_mainImageControl) {
            _mainImageControl = GXImageControl::imageControl();
            addSubview(_mainImageControl);
        }
        _mainImageControl->setImage(std::move(image));
    }
    setNeedsLayout();
}

std::string KRXParvelSignInHeaderView::title() const { return _titleControl ? _titleControl->text() : std::string(); }
std::string KRXParvelSignInHeaderView::instructionText() const {
    return _instructionControl ? _instructionControl->text() : std::string();
}
std::string KRXParvelSignInHeaderView::lowerInstructionText() const {
    return _lowerInstructionControl ? _lowerInstructionControl->text() : std::string();
}
KRXImage* KRXParvelSignInHeaderView::mainImage() const { return _mainImageControl ? _mainImageControl->image() : nullptr; }

// An absent piece counts as 0 high. Text is measured against the given width, because its height
// depends on where the lines wrap; the title and the picture are measured with an empty size.
float KRXParvelSignInHeaderView::heightOf(const GXControl* control, float textWidth, bool text) {
    if (!control) return 0;
    return float(control->sizeThatFits(text ? pf::Size{textWidth, 0} : pf::Size{}).height);
}

// The proposed size is ignored in favour of the screen's drawing width. With a width of 1920, the
// text width is 0.66 * 1920 = 1267.2, rounded up to 1268. All four gaps are added whichever pieces
// exist: 41 + 68 + 68 + 41 = 218 in design units.
pf::Size KRXParvelSignInHeaderView::sizeThatFits(pf::Size) const {
    const float width = float(GXScreen::drawingBounds().size.width);
    const float textWidth = std::ceil(float(kTextWidthFraction) * width);
    const double height = GXScaleHeightToScreen(kTopMargin) + heightOf(_titleControl.get(), 0, false) + gapA() +
                          heightOf(_instructionControl.get(), textWidth, true) + gapB() +
                          heightOf(_mainImageControl.get(), 0, false) + gapB() +
                          heightOf(_lowerInstructionControl.get(), textWidth, true) + gapA();
    return pf::Size{width, std::ceil(height)};
}

void KRXParvelSignInHeaderView::layoutSubcontrols() {
    const pf::Rect area = bounds();
    const double width = area.size.width;
    // Uses the same fraction and rounding as sizeThatFits, but on the actual bounds, so the lines
    // wrap as measured when the header gets the width it asked for.
    const double textWidth = std::ceil(kTextWidthFraction * width);
    // y is measured upward from the bottom edge; each piece hangs below the one above it.
    double below = area.size.height - GXScaleHeightToScreen(kTopMargin);
    // Places one piece centred and moves the running edge down to its bottom. With below at 500, a
    // gap of 41 and a height of 100.5, the edge drops to 459 and y is floor(358.5) = 358, where
    // the next piece starts. Rounding down keeps the origin whole and never makes pieces overlap.
    auto place = [&](GXControl* piece, pf::Size size, double gapAbove) {
        below -= gapAbove;
        const double y = std::floor(below - size.height);
        piece->setFrame(pf::Rect{{std::floor((width - size.width) / 2), y}, size});
        below = y;
    };
    // Each piece that is present sets the gap for the next one, so a missing piece leaves no hole
    // here. With a title but no instruction, the picture hangs gapA below the title; without a
    // title, the first piece starts right at the top margin.
    double gap = 0;
    if (_titleControl) {
        place(_titleControl.get(), _titleControl->sizeThatFits(pf::Size{}), 0);
        gap = gapA();
    }
    if (_instructionControl) {
        place(_instructionControl.get(), _instructionControl->sizeThatFits(pf::Size{textWidth, area.size.height}), gap);
        gap = gapB();
    }
    if (_mainImageControl) {
        place(_mainImageControl.get(), _mainImageControl->sizeThatFits(pf::Size{}), gap);
        gap = gapB();
    }
    if (_lowerInstructionControl)
        place(_lowerInstructionControl.get(), _lowerInstructionControl->sizeThatFits(pf::Size{textWidth, area.size.height}), gap);
}
