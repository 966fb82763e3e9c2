/*
 * Stacks three centred lines of white text that tell which mix is selected and what it draws on.
 * The label is set once at construction; each setter restyles its line together with the text. The
 * getters read from the controls, so no second copy of the strings can fall out of step.
 */
#include "musicmenus/MerrowMixClusterDescriptionView.h"

#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

constexpr int kCentered = 2;
constexpr int kTruncateTail = 3;

pf::Value attributes(float points, int style, float alpha) {
    pf::Ref<PFColor> color = GXCreateColorRGBA(1, 1, 1, alpha);
    return GXTextAttributesForFontStyle(points, style, color.get(), kCentered, kTruncateTail);
}

}  // namespace

MerrowMixClusterDescriptionView::MerrowMixClusterDescriptionView()
    : _clusterNameControl(pf::make<GXTextControl>()),
      _basedOnLabelControl(pf::make<GXTextControl>()),
      _basedOnTextControl(pf::make<GXMarqueeTextControl>()) {
    _basedOnLabelControl->setTextWithAttributes(GXLocalizedString("MerrowBasedOnLabel"), attributes(19, 2, 0.5f));
    addSubview(_clusterNameControl);
    addSubview(_basedOnLabelControl);
    addSubview(_basedOnTextControl);
}

MerrowMixClusterDescriptionView::~MerrowMixClusterDescriptionView() = default;

std::string MerrowMixClusterDescriptionView::clusterName() const { return _clusterNameControl->text(); }

void MerrowMixClusterDescriptionView::setClusterName(const std::string& name) {
    _clusterNameControl->setTextWithAttributes(name, attributes(27, 0, 0.9f));
}

std::string MerrowMixClusterDescriptionView::basedOnText() const {
    pf::AttributedString* text = _basedOnTextControl->attributedString();
    // A null attributed string reads as empty text, so callers get a string either way.
    return text ? text->string() : std::string();
}

void MerrowMixClusterDescriptionView::setBasedOnText(const std::string& text) {
    _basedOnTextControl->setTextWithAttributes(text, attributes(20, 0, 0.9f));
}

void MerrowMixClusterDescriptionView::layoutSubcontrols() {
    const float W = float(bounds().size.width);
    // Offsets count up from the bottom edge. Before scaling, the artists span 5 to 30, the label
    // 32 to 57 and the name 64 to 99, so the name is on top.
    _clusterNameControl->setFrame(pf::Rect(0, GXScaleHeightToScreen(64), W, GXScaleHeightToScreen(35)).integral());
    _basedOnLabelControl->setFrame(pf::Rect(0, GXScaleHeightToScreen(32), W, GXScaleHeightToScreen(25)).integral());
    // The artists get four fifths of the width, centred: W = 500 gives t = 400 and a left edge of
    // 50.
    const float t = std::floor(W * 0.8f);
    _basedOnTextControl->setFrame(
        pf::Rect((W - t) / 2, GXScaleHeightToScreen(5), t, GXScaleHeightToScreen(25)).integral());
}
