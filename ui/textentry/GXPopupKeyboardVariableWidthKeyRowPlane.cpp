/*
 * Measures and places the keys of a popup in a single pass from left to right. Both sizeThatFits()
 * and layoutSubcontrols() run that pass, so the reported width and the frames agree. The held key
 * gives the row its height and its usual key width; without it, or without keys, the size is zero
 * and nothing is placed.
 */
#include "ui/textentry/GXPopupKeyboardVariableWidthKeyRowPlane.h"

#include "platform/graphics/AttributedString.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"

namespace {

// A null key, or one that is not an action control, gives null; the layout pass skips such a child
// without leaving a gap.
GXControl* wrappedOf(const GXControl* key) {
    auto* action = dynamic_cast<const GXKeyboardActionControl*>(key);
    return action ? action->wrappedControl() : nullptr;
}

std::string textOf(const GXControl* wrapped) {
    auto* text = dynamic_cast<const GXTextControl*>(wrapped);
    return text && text->attributedString() ? text->attributedString()->string() : std::string();
}

// Needs a wrapped control that is not null; the layout pass checks this before each call.
bool isCharacterGlyph(const GXControl* wrapped) {
    return wrapped->valueForKey(kGXGlyphTypeKey).stringValue() == kGXGlyphTypeCharacter;
}

}  // namespace

GXPopupKeyboardVariableWidthKeyRowPlane::GXPopupKeyboardVariableWidthKeyRowPlane(pf::Ref<GXControl> baseKeyControl)
    : _baseKeyControl(std::move(baseKeyControl)) {}

GXPopupKeyboardVariableWidthKeyRowPlane::~GXPopupKeyboardVariableWidthKeyRowPlane() = default;

pf::Size GXPopupKeyboardVariableWidthKeyRowPlane::sizeThatFits(pf::Size) const { return performActionWithSubcontrols(false); }

void GXPopupKeyboardVariableWidthKeyRowPlane::layoutSubcontrols() { (void)performActionWithSubcontrols(true); }

pf::Size GXPopupKeyboardVariableWidthKeyRowPlane::performActionWithSubcontrols(bool place) const {
    GXControl* base = wrappedOf(_baseKeyControl.get());
    if (subviews().empty() || !base) return {0, 0};
    const pf::Size baseSize = _baseKeyControl->sizeThatFits({0, 0});
    const std::string baseText = textOf(base);
    const bool baseIsCharacter = isCharacterGlyph(base);
    const double top = GXScaleHeightToScreen(14), gap = GXScaleWidthToScreen(14);
    double x = 0, w = 0, h = 0, total = gap;
    for (const auto& child : subviews()) {
        GXControl* wrapped = wrappedOf(child.get());
        if (!wrapped) continue;
        // At this point w is still the previous key's width. With a gap of 14 and widths 43 and
        // 60, x becomes 14 and then 71, and total ends at 145, the last gap included.
        x += gap + w;
        if (dynamic_cast<GXImageControl*>(wrapped)) {
            w = GXScaleWidthToScreen(43);
            h = GXScaleHeightToScreen(43);
        } else {
            // Single characters share the held key's width even when their own glyphs are narrower
            // or wider, which keeps the row even; a longer variant takes the width it needs.
            const bool sameAsBase = textOf(wrapped) == baseText || (isCharacterGlyph(wrapped) && baseIsCharacter);
            w = sameAsBase ? baseSize.width : child->sizeThatFits({0, 0}).width;
            h = baseSize.height;
        }
        if (place) child->setFrame({x, top + GXScaleHeightToScreen(2), w, h});
        total += gap + w;
    }
    return {total, baseSize.height};
}
