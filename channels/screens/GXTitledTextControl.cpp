/*
 * Stacks a title line over body text and reports the size the pair needs. The texts and the
 * picture live in the two child controls, so the accessors forward to them, and every change that
 * can alter the size asks for a new layout. Spacing and line heights are kept on the 1080-line
 * grid and converted to points when used.
 */
#include "channels/screens/GXTitledTextControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXImageAndTextControl.h"

#include <algorithm>
#include <cmath>

namespace {
// One body line's height on the 1080-line grid.
constexpr double kBodyLineHeight = 25;
}  // namespace

// Both children go in through their setters, which also make them subviews.
GXTitledTextControl::GXTitledTextControl()
    : _titleBodySpacing(KRXNormFromHeight(5, kKRXReferenceResolution1080)) {
    auto title = pf::make<KRXImageAndTextControl>();
    title->setPreferredImageHeight(std::floor(GXScaleHeightToScreen(14)));
    setTitleControl(std::move(title));
    setBodyControl(pf::make<GXTextControl>());
}

GXTitledTextControl::~GXTitledTextControl() = default;

// Without a title control there is no title: the getter gives null, and setTitle() drops the text
// it is handed.
pf::AttributedString* GXTitledTextControl::title() const { return _titleControl ? _titleControl->text() : nullptr; }

void GXTitledTextControl::setTitle(pf::Ref<pf::AttributedString> title) {
    if (_titleControl) _titleControl->setText(std::move(title));
    setNeedsLayout();
}

KRXImage* GXTitledTextControl::titleImage() const { return _titleControl ? _titleControl->image() : nullptr; }

void GXTitledTextControl::setTitleImage(pf::Ref<KRXImage> image) {
    if (_titleControl) _titleControl->setImage(std::move(image));
    setNeedsLayout();
}

pf::AttributedString* GXTitledTextControl::body() const {
    return _bodyControl ? _bodyControl->attributedString() : nullptr;
}

void GXTitledTextControl::setBody(pf::Ref<pf::AttributedString> body) {
    if (_bodyControl) _bodyControl->setAttributedString(std::move(body));
    setNeedsLayout();
}

// Expects a normalised height, as KRXNormFromHeight() gives, not points.
void GXTitledTextControl::setTitleBodySpacing(double spacing) {
    _titleBodySpacing = spacing;
    setNeedsLayout();
}

void GXTitledTextControl::setBodyMaxLines(uint32_t lines) {
    _bodyMaxLines = lines;
    setNeedsLayout();
}

// The new control brings its own text and picture; nothing is carried over from the old one. Null
// leaves the title out. Setting the same control again removes it and adds it back, with `control`
// holding it meanwhile.
void GXTitledTextControl::setTitleControl(pf::Ref<KRXImageAndTextControl> control) {
    if (_titleControl) _titleControl->removeFromSuperview();
    _titleControl = std::move(control);
    if (_titleControl) addSubview(_titleControl);
    setNeedsLayout();
}

// Works as setTitleControl() does: the old body's text goes with the old control.
void GXTitledTextControl::setBodyControl(pf::Ref<GXTextControl> control) {
    if (_bodyControl) _bodyControl->removeFromSuperview();
    _bodyControl = std::move(control);
    if (_bodyControl) addSubview(_bodyControl);
    setNeedsLayout();
}

// Three lines make 3 * 25 = 75 units of the grid, which is 50 points on a screen 720 points high.
// The limit is a height, so a font with taller lines shows fewer of them.
std::optional<double> GXTitledTextControl::bodyLineLimit() const {
    if (_bodyMaxLines == 0) return std::nullopt;
    return KRXNormToHeight(KRXNormFromHeight(_bodyMaxLines * kBodyLineHeight, kKRXReferenceResolution1080));
}

pf::Size GXTitledTextControl::sizeThatFits(pf::Size proposed) const {
    const pf::Size title = _titleControl ? _titleControl->sizeThatFits(proposed) : pf::Size{};
    const double spacing = KRXNormToHeight(_titleBodySpacing);
    // Without a line limit the body gets what the title and the spacing leave: of 100 points, a
    // title of 20 and a spacing of 5 leave 75. With a limit the proposed height is not considered,
    // so the result can be taller than the proposal.
    const double bodyHeight = bodyLineLimit().value_or(proposed.height - title.height - spacing);
    const pf::Size body =
        _bodyControl ? _bodyControl->renderedSizeWithMaxSize({proposed.width, std::max(0.0, bodyHeight)}) : pf::Size{};
    // The spacing counts even when one of the two parts is missing or empty.
    return {std::max(title.width, body.width), title.height + spacing + body.height};
}

// The body is measured first because its height decides where the title goes. y grows upwards, so
// the body sits at 0 and the title above it: a body of 50 and a spacing of 5 put the title at 55.
void GXTitledTextControl::layoutSubcontrols() {
    const pf::Rect frame = bounds();
    const double spacing = KRXNormToHeight(_titleBodySpacing);
    const double bodyHeight = bodyLineLimit().value_or(frame.size.height);
    const pf::Size body =
        _bodyControl ? _bodyControl->renderedSizeWithMaxSize({frame.size.width, bodyHeight}) : pf::Size{};
    const pf::Size title = _titleControl ? _titleControl->sizeThatFits(frame.size) : pf::Size{};
    if (_bodyControl) _bodyControl->setFrame({0, 0, body.width, body.height});
    if (_titleControl) _titleControl->setFrame({0, body.height + spacing, title.width, title.height});
}
