/*
 * Draws a rating as stars and turns remote presses into rating changes or callbacks. The state is
 * _rating and _userSet; the setters that change either one end in update(), which works out the
 * star fills and the caption afresh and asks for layout. A Left or Right press goes from
 * gxEventAction to setRating, which also marks the rating as the user's, while Select and Menu
 * leave the state alone and only call their blocks.
 */
#include "ui/widgets/KRXRateControl.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

// Five stars of two halves make ten steps, which matches the tenths in clampedRating, kStep and
// the factor 10 in update(); a change to one needs the others changed too.
constexpr int kStarCount = 5;
constexpr int32_t kExitSound = 2;

// Brings a number to the nearest tenth from 0 to 1: 0.34 becomes 0.3, and 1.1 becomes 1.
float clampedRating(float rating) {
    // The negated test also catches NaN, for which every comparison is false, so it becomes 0 as
    // negative numbers do.
    if (!(rating >= 0)) return 0;
    // Whole tenths, so that repeated steps land on the half stars exactly.
    return std::min(1.0f, std::round(rating * 10) / 10);
}

}  // namespace

// One star, drawn filled up to its fill (0, half or whole) over a faint whole star.
class KRXRateControl::Star final : public GXControl {
public:
    void setFill(float fill) {
        // update() sets all the stars on each change, so this test limits redrawing to the stars
        // whose fill really differs.
        if (fill == _fill) return;
        _fill = fill;
        setNeedsDisplay();
    }
    float fill() const { return _fill; }
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect&, pf::GraphicsContext& context) override {
        const pf::Rect box = bounds();
        const double cx = box.origin.x + box.size.width / 2, cy = box.origin.y + box.size.height / 2;
        const double outer = std::min(box.size.width, box.size.height) / 2, inner = outer * 0.4;
        auto star = pf::Path::path();
        // Ten corners 36 degrees apart, alternating between the outer and the inner radius; the
        // first is at 90 degrees, so one tip points straight up.
        for (int i = 0; i < 10; ++i) {
            const double angle = M_PI / 2 + i * M_PI / 5;
            const double radius = i % 2 == 0 ? outer : inner;
            pf::Point point{cx + radius * std::cos(angle), cy + radius * std::sin(angle)};
            if (i == 0) star->moveTo(point);
            else star->lineTo(point);
        }
        star->closePath();
        context.saveGState();
        context.addPath(*star);
        context.setFillColor(GXCreateColorRGBA(1, 1, 1, 0.25f).get());
        context.fillPath();
        context.restoreGState();
        // The fill is a clip, not another shape: with 0.5 on a box 60 wide, only the left 30 of
        // the white star show. Restoring the state afterwards removes the clip.
        if (_fill > 0) {
            context.saveGState();
            context.addRect(pf::Rect(box.origin.x, box.origin.y, box.size.width * _fill, box.size.height));
            context.clipToPath();
            context.addPath(*star);
            context.setFillColor(GXColorWhite());
            context.fillPath();
            context.restoreGState();
        }
    }

private:
    ~Star() override = default;
    float _fill = 0;
};

KRXRateControl::KRXRateControl()
    : _titleControl(pf::make<GXTextControl>()), _captionControl(pf::make<GXTextControl>()) {
    setAcceptsFocus(true);
    addSubview(_titleControl);
    for (int i = 0; i < kStarCount; ++i) {
        auto star = pf::make<Star>();
        _stars.push_back(star);
        addSubview(star);
    }
    addSubview(_captionControl);
    setFrame(GXScaleRectToScreen({340, 210, 600, 300}));
    // Must come after the loop and the captions, because update() indexes all kStarCount stars and
    // writes to the caption control.
    update();
}

KRXRateControl::~KRXRateControl() = default;

void KRXRateControl::setTitle(const std::string& title) {
    _titleControl->setTextWithAttributes(title, GXTextAttributesForFontStyle(GXScaleWidthToScreen(30), 2, GXColorWhite(), 2, 3));
    setNeedsLayout();
}

std::string KRXRateControl::title() const { return _titleControl->text(); }

// Leaves _userSet as it is, unlike setRating, so a rating loaded in advance does not switch the
// caption to the save text.
void KRXRateControl::setInitialRating(float rating) {
    _rating = clampedRating(rating);
    update();
}

void KRXRateControl::setInitialRatingType(bool userSet) {
    _userSet = userSet;
    update();
}

void KRXRateControl::setRateText(const std::string& text) {
    _rateText = text;
    update();
}

void KRXRateControl::setSaveText(const std::string& text) {
    _saveText = text;
    update();
}

std::vector<float> KRXRateControl::starFills() const {
    std::vector<float> fills;
    for (const auto& star : _stars) fills.push_back(star->fill());
    return fills;
}

std::string KRXRateControl::captionText() const { return _userSet ? _saveText : _rateText; }

// The path for the user's own changes. It sets _userSet even when the number stays put: Left at 0
// is held at 0, yet the caption becomes the save text.
void KRXRateControl::setRating(float rating) {
    _rating = clampedRating(rating);
    _userSet = true;
    update();
}

// Spreads the rating over the stars from the left, two halves to each. A rating of 0.7 gives 7
// halves, which the clamp deals out as 2, 2, 2, 1, 0, so the fills are 1, 1, 1, 0.5, 0.
void KRXRateControl::update() {
    const int halves = int(std::lround(_rating * 10));
    for (int i = 0; i < kStarCount; ++i) {
        const int filled = std::clamp(halves - 2 * i, 0, 2);
        _stars[size_t(i)]->setFill(filled / 2.0f);
    }
    _captionControl->setTextWithAttributes(captionText(),
                                           GXTextAttributesForFontStyle(GXScaleWidthToScreen(22), 0, GXColorWhite(), 2, 3));
    setNeedsLayout();
}

bool KRXRateControl::gxEventAction(GXEvent& event) {
    if (event.value() != kGXEventValueButtonDown) return GXControl::gxEventAction(event);
    // A block called below may drop the last outside reference to this control; this one keeps it
    // alive until the method returns.
    pf::Ref<KRXRateControl> protectedThis(this);
    switch (event.remoteAction()) {
    case kGXRemoteLeftButton:
    case kGXRemoteRightButton: {
        const float step = event.remoteAction() == kGXRemoteLeftButton ? -kStep : kStep;
        setRating(_rating + step);
        return true;
    }
    case kGXRemoteSelectButton:
    case kGXRemotePlayPauseSelectButton:
        // The block is copied before the call, so it may set a new handler on this control without
        // destroying the function that is running. The press counts as handled even with no block
        // set.
        if (RatingBlock block = _onRatingSelected) block(_rating);
        return true;
    case kGXRemoteMenuButton:
        GXSoundHandler::playSound(kExitSound);
        if (CancelBlock block = _onCancel) block();
        return true;
    default: return GXControl::gxEventAction(event);
    }
}

void KRXRateControl::layoutSubcontrols() {
    const pf::Rect box = bounds();
    const double starSize = GXScaleWidthToScreen(60), gap = GXScaleWidthToScreen(16);
    // Five stars and the four gaps between them. In unscaled units that is 5 * 60 + 4 * 16 = 364,
    // so in a box 600 wide the row starts at 118.
    const double rowWidth = kStarCount * starSize + (kStarCount - 1) * gap;
    const double rowY = box.size.height / 2 - starSize / 2;
    for (int i = 0; i < kStarCount; ++i)
        _stars[size_t(i)]->setFrame({(box.size.width - rowWidth) / 2 + i * (starSize + gap), rowY, starSize, starSize});
    const double lineHeight = GXScaleWidthToScreen(44);
    // y grows upwards, so the larger y puts the title above the stars and the smaller one puts the
    // caption below them.
    _titleControl->setFrame({0, rowY + starSize + gap, box.size.width, lineHeight});
    _captionControl->setFrame({0, rowY - gap - lineHeight, box.size.width, lineHeight});
}

std::string KRXRateControl::accessibilityLabel() const { return GXAXJoinLabels(title(), captionText()); }
