/*
 * Builds the track information box out of text controls and an optional artwork control. The
 * setters swap the controls first, then hand the current set to the background, then ask for
 * layout, because layout only places what those steps left behind. The background is this
 * control's only child and the parent of the text and artwork, so the visible box can be made
 * narrower than the control's own bounds.
 */
#include "ui/controls/GXTrackInfoLayer.h"

#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCornerRadius = 0.05;   // of the height
constexpr double kPadding = 0.07;        // of the height, inside the rounded corners
constexpr double kArtAdvance = 1.11;     // the artwork's width, to the start of the lines
constexpr double kLineGap = 0.27;        // of a slot, shared among the slots
constexpr int kScaleAspectFit = 1;

}  // namespace

GXTrackInfoLayer::GXTrackInfoLayer() : _background(GXControl::control()) {
    _background->setName("TrackInfoBackground");
    _background->setBackgroundColor(GXCreateColorRGBA(0.1f, 0.1f, 0.1f, 0.95f));
}

GXTrackInfoLayer::~GXTrackInfoLayer() = default;

void GXTrackInfoLayer::setLinesWithImage(const std::vector<std::string>& lines, pf::Ref<KRXImage> image) {
    _lines.assign(lines.begin(), lines.begin() + std::min(lines.size(), kMaximumLines));
    _lineControls.clear();
    _maxLength = 0;
    pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme();
    for (size_t i = 0; i < _lines.size(); ++i) {
        auto text = GXTextControl::textControl();
        text->setTextWithAttributes(_lines[i], i == 0 ? theme->trackInfoPrimaryAttributes()
                                                      : theme->trackInfoSecondaryAttributes());
        // The widest line at its natural width, before any limit is applied; layout compares it
        // with the room it has to decide how far to narrow the box.
        _maxLength = std::max(_maxLength, float(text->renderedSize().width));
        _lineControls.push_back(text);
    }
    _replaceArt(std::move(image));
    _updateSublayers();
    setNeedsLayout();
}

void GXTrackInfoLayer::setImage(pf::Ref<KRXImage> image) {
    _replaceArt(std::move(image));
    _updateSublayers();
    setNeedsLayout();
}

KRXImage* GXTrackInfoLayer::image() const { return _art ? _art->image() : nullptr; }

void GXTrackInfoLayer::setMaxLines(int32_t maxLines) {
    // At least one slot, because layout divides by the slot count even when there are no lines.
    _maxLines = std::max(1, maxLines);
    setNeedsLayout();
}

// Changes only the member; the caller must run _updateSublayers afterwards to take the former
// artwork out of the tree and put the new one in.
void GXTrackInfoLayer::_replaceArt(pf::Ref<KRXImage> image) {
    _art = nullptr;
    if (!image) return;
    _art = GXImageControl::imageControl();
    _art->setName("TrackInfoImage");
    _art->setImage(std::move(image));
    _art->setContentMode(kScaleAspectFit);
}

void GXTrackInfoLayer::_updateSublayers() {
    if (_lineControls.empty() && !_art) {
        _background->setControls({});
        setControls({});
        return;
    }
    std::vector<pf::Ref<GXControl>> shown(_lineControls.begin(), _lineControls.end());
    if (_art) shown.push_back(_art);
    _background->setControls(shown);
    setControls({_background});
}

void GXTrackInfoLayer::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double radius = std::ceil(size.height * kCornerRadius);
    _background->layer()->setCornerRadius(radius);
    const double padding = std::ceil(size.height * kPadding);
    const size_t lines = _lineControls.size();
    const double inset = radius + padding;
    double ax = inset, ay = inset;
    double aw = size.width - 2 * inset, ah = size.height - 2 * inset;
    if (_art) {
        _art->setFrame({ax, ay, ah, ah});
        const double shift = lines > 0 ? std::ceil(ah * kArtAdvance) : ah;
        ax += shift;
        aw -= shift;
    }
    double narrowing = 0;
    // Artwork without lines has a longest length of 0, so all the room beside it is cut and the
    // box closes around the picture.
    if (aw > _maxLength) {
        narrowing = aw - _maxLength;
        aw = _maxLength;
    }
    // More lines than slots: one slot a line, so that the block stays inside the box.
    const double slots = double(std::max<size_t>(size_t(_maxLines), lines));
    // For a height of 100, the inset is 5 + 7 = 12 and ah is 76. Three slots give slot 25, gap 2
    // and step 23. Two lines then have top 73 and start at y 50 and 27, a block from 27 to 73
    // centred on 50. The first line gets the largest y.
    const double slot = std::floor(ah / slots);
    const double gap = std::floor(slot * kLineGap / slots);
    const double step = slot - gap;
    const double top = ay + (ah + double(lines) * step) * 0.5;
    for (size_t i = 0; i < lines; ++i) {
        GXTextControl& text = *_lineControls[i];
        pf::Size fitted = text.renderedSizeWithMaxSize({aw, step});
        text.setFrame({ax, top - double(i + 1) * step, fitted.width, fitted.height});
    }
    _background->setFrame({0, 0, size.width - narrowing, size.height});
}

std::string GXTrackInfoLayer::accessibilityLabel() const { return GXAXJoinLabels(_lines); }
