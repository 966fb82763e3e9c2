/*
 * Measures, places and voices one key around its wrapped control. A fixed size, when set, outranks
 * the wrapped control's own measure, and the focus cursor takes its width from that same answer
 * rather than from the frame. Spoken text starts from the wrapped control's label, with localised
 * wording put in for the delete and layout-switching keys.
 */
#include "ui/textentry/GXKeyboardActionControl.h"

#include "platform/base/Format.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/textentry/GXKeyboardLayoutData.h"

#include <algorithm>
#include <cmath>

GXKeyboardActionControl::GXKeyboardActionControl() = default;
GXKeyboardActionControl::~GXKeyboardActionControl() = default;

GXControl* GXKeyboardActionControl::wrappedControl() const {
    return subviews().empty() ? nullptr : subviews().front().get();
}

pf::Size GXKeyboardActionControl::sizeThatFits(pf::Size proposed) const {
    const pf::Size preferred = KRXNormToSize(_characterControlSize);
    // One positive side is enough for the fixed size to win; the wrapped control is then not
    // measured at all.
    if (preferred.width > 0 || preferred.height > 0) return preferred;
    GXControl* wrapped = wrappedControl();
    if (!wrapped) return proposed;
    pf::Size size = wrapped->sizeThatFits(proposed);
    size.width += GXScaleWidthToScreen(7);
    return size;
}

void GXKeyboardActionControl::layoutSubcontrols() {
    GXControl* wrapped = wrappedControl();
    if (!wrapped) return;
    const pf::Size natural = wrapped->sizeThatFits({0, 0});
    const pf::Size box = bounds().size;
    const std::string type = wrapped->valueForKey(kGXGlyphTypeKey).stringValue();
    // A label wider than a character key keeps its full width and overhangs both sides evenly.
    const double width = type == kGXGlyphTypeCharacter ? std::max(natural.width, box.width) : box.width;
    const double height = type == kGXGlyphTypeImage ? box.height : natural.height;
    // Centring also handles overhang: a 50-wide character in a 42-wide box gets x = -4, so 4 stick
    // out on each side.
    wrapped->setFrame({std::floor((box.width - width) / 2), std::floor((box.height - height) / 2), width, height});
}

pf::Rect GXKeyboardActionControl::focusCursorFrame() const {
    pf::Rect cursor = frame();
    const double width = sizeThatFits({0, 0}).width;
    // A frame 60 wide at x = 100 with a natural width of 42 gives a cursor at x = 109.
    cursor.origin.x += std::floor((cursor.size.width - width) / 2);
    cursor.origin.y -= GXScaleHeightToScreen(2);
    cursor.size.width = width;
    return cursor;
}

std::vector<std::string> GXKeyboardActionControl::accessibilityTraitsList() const {
    std::vector<std::string> traits{"KeyboardKey"};
    if (GXControl* wrapped = wrappedControl(); wrapped && wrapped->accessibilityLabel() == "Back")
        traits.push_back("KeyboardDeleteKey");
    return traits;
}

std::string GXKeyboardActionControl::accessibilityLabel() const {
    GXControl* wrapped = wrappedControl();
    const std::string label = wrapped ? wrapped->accessibilityLabel() : std::string();
    if (label == "Back") return GXLocalizedStringManager::accessibilityLocalizedStringForKey("backButtonKeyboard");
    static const std::pair<const char*, const char*> kMoreKeys[] = {
        {"TextInputMoreSymbolsLabel", "keyboardSymbols"},
        {"TextInputMoreCharactersLabel", "keyboardLetters"},
        {"TextInputMoreCharactersUppercaseLabel", "keyboardCapitalLetters"}};
    // An empty label leaves early, so it can't match a localised string that is itself empty.
    if (label.empty()) return label;
    for (const auto& [shown, spoken] : kMoreKeys) {
        // The wrapped control carries the localised text, so the comparison is with the localised
        // form, not the string key.
        if (label != GXLocalizedString(shown)) continue;
        const std::string format = GXLocalizedStringManager::accessibilityLocalizedStringForKey("keyboardMoreFormatter");
        const std::string said =
            pf::format(format, GXLocalizedStringManager::accessibilityLocalizedStringForKey(spoken));
        return said.empty() ? label : said;
    }
    return label;
}
