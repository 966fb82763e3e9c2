/*
 * Assembles the parts common to game previews and sets the banners turning once the control is
 * activated. The texts are only stored here, each change marking the control for redrawing.
 */
#include "channels/screens/KRXGamePreviewControl.h"

#include "ui/controls/GXCyclerControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/lists/GXTableView.h"

// Created once and deliberately kept for the life of the process, so callers may hold the
// reference; the label attributes work the same way.
const pf::Value& KRXGamePreviewControl::textAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(22, 0, GXColorWhite(), 2, 3));
    return *kept;
}

const pf::Value& KRXGamePreviewControl::labelAttributes() {
    static const pf::Value* kept = new pf::Value(GXTextAttributesForFontStyle(20, 0, GXColorWhite(), 2, 3));
    return *kept;
}

pf::Ref<GXCyclerControl> KRXGamePreviewControl::cyclerAtGamePace() {
    auto cycler = pf::make<GXCyclerControl>();
    // The start interval equals the regular one, so the first wait is as long as the later ones.
    cycler->setStartInterval(kCycleInterval);
    cycler->setInterval(kCycleInterval);
    cycler->setReturnsToStart(false);
    return cycler;
}

KRXGamePreviewControl::KRXGamePreviewControl()
    : _cycler(cyclerAtGamePace()),
      _summaryTable(pf::make<GXTableView>()),
      _topDivider(pf::make<GXHorizontalDividerControl>()),
      _bottomDivider(pf::make<GXHorizontalDividerControl>()) {
    // The children are added without frames; nothing here positions them.
    setContentMode(3);
    addSubview(_cycler);
    addSubview(_topDivider);
    addSubview(_bottomDivider);
    addSubview(_summaryTable);
}

KRXGamePreviewControl::~KRXGamePreviewControl() = default;

// The new value is not compared with the old, so setting an equal text also redraws. The other
// three setters behave alike.
void KRXGamePreviewControl::setText(std::optional<std::string> text) {
    _text = std::move(text);
    setNeedsDisplay();
}
void KRXGamePreviewControl::setRightJustifiedText(std::optional<std::string> text) {
    _rightJustifiedText = std::move(text);
    setNeedsDisplay();
}
void KRXGamePreviewControl::setTopTableLabel(std::optional<std::string> label) {
    _topTableLabel = std::move(label);
    setNeedsDisplay();
}
void KRXGamePreviewControl::setBottomTableLabel(std::optional<std::string> label) {
    _bottomTableLabel = std::move(label);
    setNeedsDisplay();
}

void KRXGamePreviewControl::controlWasActivated() {
    GXControl::controlWasActivated();
    // The cycler is created idle and started from here, after the base class has handled
    // activation.
    _cycler->start();
}
