/*
 * Draws a line of track text between two arrows and swaps the arrow pictures as their states
 * change. setRadioTrack fills the title and subtitle and asks for a new layout. sizeThatFits then
 * measures those texts to propose a width, while layoutSubcontrols shares out the width the bounds
 * really have. Both subtract or add the arrows through _arrowsAndMargins, so a line given its
 * proposed width gets the text area that was measured for it.
 */
#include "radio/screens/KRXRadioNPTrackInfoView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXAutoScrollingTextControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

double width1080(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }

// Room between each arrow and the text.
double arrowMargin() { return width1080(65); }
double minimumTextWidth() { return width1080(416); }
double maximumTextWidth() { return width1080(856); }

// A null item reads as an empty string, which lets setRadioTrack(nullptr) clear both texts.
std::string stringProperty(const KRXDataItem* item, const std::string& property) {
    return item ? item->valueForProperty(property).stringValue() : std::string();
}

}  // namespace

KRXRadioNPTrackInfoView::KRXRadioNPTrackInfoView() {
    // Both pictures must be loaded before the _setArrowState calls below, which hand one of them
    // to each arrow.
    _rightArrowActiveImage = imageFromPrimaryBundle("NPRightArrowActive", "png");
    _rightArrowInactiveImage = imageFromPrimaryBundle("NPRightArrowInactive", "png");
    // One picture serves both arrows: the left one is the right one turned round.
    _leftArrow = GXImageControl::imageControl();
    _leftArrow->layer()->setTransform(pf::Transform3D::makeAffineTransform(pf::AffineTransform::makeRotation(M_PI)));
    _setArrowState(*_leftArrow, false);
    _rightArrow = GXImageControl::imageControl();
    _setArrowState(*_rightArrow, false);
    _titleControl = pf::make<GXAutoScrollingTextControl>();
    _titleControl->setDisplaysText(true);
    _titleControl->setAutoScrollEnabled(true);
    _subTitleControl = GXTextControl::textControl();
    addSubview(_leftArrow);
    addSubview(_rightArrow);
    addSubview(_titleControl);
    addSubview(_subTitleControl);
    _titleAttributes = GXTextAttributesForFontStyle(30, 0, nullptr, 2, 3);
    _subTitleAttributes = GXTextAttributesForFontStyle(22, 1, GXColorGray68(), 2, 3);
}

// Defined here because the header only forward-declares the classes its references hold.
KRXRadioNPTrackInfoView::~KRXRadioNPTrackInfoView() = default;

void KRXRadioNPTrackInfoView::setLeftArrowState(bool active) {
    _leftArrowState = active;
    _setArrowState(*_leftArrow, active);
}

void KRXRadioNPTrackInfoView::setRightArrowState(bool active) {
    _rightArrowState = active;
    _setArrowState(*_rightArrow, active);
}

void KRXRadioNPTrackInfoView::_setArrowState(GXImageControl& arrow, bool active) {
    arrow.setImageAsContents(active ? _rightArrowActiveImage : _rightArrowInactiveImage);
}

void KRXRadioNPTrackInfoView::setRadioTrack(pf::Ref<KRXDataItem> item) {
    _radioTrack = std::move(item);
    _titleControl->setTextWithAttributes(stringProperty(_radioTrack.get(), kKRXDataPropertyName), _titleAttributes);
    std::string artist = stringProperty(_radioTrack.get(), kKRXDataPropertyArtistName);
    std::string album = stringProperty(_radioTrack.get(), kKRXDataPropertyCollectionName);
    // Artist "A" and album "B" give "A – B"; with one of them missing the other stands alone
    // without the dash, and with neither the string is empty.
    std::string subtitle = !artist.empty() && !album.empty() ? artist + " \u2013 " + album : artist.empty() ? album : artist;
    // A null string marks the missing subtitle: sizeThatFits and layoutSubcontrols test for it and
    // then leave the subtitle out.
    if (subtitle.empty())
        _subTitleControl->setAttributedString(nullptr);
    else
        _subTitleControl->setTextWithAttributes(subtitle, _subTitleAttributes);
    setNeedsLayout();
}

// An arrow without a picture counts as 0 x 0, so the sums and frames below still work.
pf::Size KRXRadioNPTrackInfoView::_arrowSize(const GXImageControl& arrow) const {
    return arrow.image() ? arrow.image()->pixelBounds().size : pf::Size{};
}

double KRXRadioNPTrackInfoView::_arrowsAndMargins() const {
    return _arrowSize(*_leftArrow).width + _arrowSize(*_rightArrow).width + 2 * arrowMargin();
}

pf::Size KRXRadioNPTrackInfoView::sizeThatFits(pf::Size proposed) const {
    double text = 0;
    if (auto* title = _titleControl->attributedString()) text = typographicBoundsWithConstraint(*title, proposed).width;
    if (_subTitleControl->attributedString()) text = std::max(text, _subTitleControl->renderedSizeWithMaxSize(proposed).width);
    // In design units a text 300 wide is given 416 and one 1000 wide is cut to 856; the title
    // scrolls through the rest.
    text = std::min(std::max(text, minimumTextWidth()), maximumTextWidth());
    return {std::floor(text + _arrowsAndMargins()), proposed.height};
}

void KRXRadioNPTrackInfoView::layoutSubcontrols() {
    pf::Rect bounds = this->bounds();
    double W = bounds.size.width;
    double H = bounds.size.height;
    pf::Size left = _arrowSize(*_leftArrow);
    pf::Size right = _arrowSize(*_rightArrow);
    // The turned arrow is placed by its bounds and centre: a frame is not defined under a turn.
    _leftArrow->setBounds({0, 0, left.width, left.height});
    // Rounding the edge, not the centre, keeps the picture on whole pixels: H 100 and height 41
    // give 29 + 20.5 = 49.5, so the edge is at 29.
    _leftArrow->setCenter({left.width / 2, std::floor((H - left.height) / 2) + left.height / 2});
    _rightArrow->setFrame({W - right.width, std::floor((H - right.height) / 2), right.width, right.height});
    double textWidth = W - _arrowsAndMargins();
    // With arrows 20 wide, margins of 65 and W 1000, the text is 830 wide and starts at 85.
    double textX = std::floor((W - textWidth) / 2);
    double titleHeight = GXScaleHeightToScreen(36);
    // y grows upwards: the title takes the top of the line and the subtitle starts from 0, beneath
    // it.
    _titleControl->setFrame({textX, H - titleHeight, textWidth, titleHeight});
    if (_subTitleControl->attributedString() && !_subTitleControl->attributedString()->string().empty()) {
        double height = _subTitleControl->renderedSizeWithMaxSize({textWidth, H}).height;
        _subTitleControl->setFrame({textX, 0, textWidth, height});
    }
}
