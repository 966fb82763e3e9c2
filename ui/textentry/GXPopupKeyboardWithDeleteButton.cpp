/*
 * Turns the held key's variants into a popup. The key data is filtered to put a delete key in
 * front, the inherited code builds the keys from it, and keyboardControl() sets them in a row
 * plane inside a popup control. That control is made once and kept; the questions about the
 * selected key are answered from its focus. A selection in the row comes back to this object
 * through its handler.
 */
#include "ui/textentry/GXPopupKeyboardWithDeleteButton.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/textentry/GXKeyboardActionControl.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXPopupKeyboardControl.h"
#include "ui/textentry/GXPopupKeyboardVariableWidthKeyRowPlane.h"
#include "ui/core/theme/GXScaling.h"

#include <set>

namespace {

// The glyph name "Back" is also the key name that
// popupKeyboardShouldRemainDisplayedAfterCharacterSelection() looks for, so the two must change
// together.
pf::Value deleteChunk() {
    return pf::Value::dictionary(
        {{kGXGlyphNameKey, "Back"}, {kGXGlyphTypeKey, kGXGlyphTypeImage}, {kGXRawGlyphDataKey, "DeleteKey"}});
}

// The held key's point size: its label's first character's, 36 without a label.
int64_t pointSizeOf(GXControl* baseKey) {
    auto* key = dynamic_cast<GXKeyboardActionControl*>(baseKey);
    auto* label = key ? dynamic_cast<GXTextControl*>(key->wrappedControl()) : nullptr;
    if (!label || !label->attributedString() || label->attributedString()->length() == 0) return 36;
    // A label whose first character carries no point size also falls back to 36.
    const pf::Value size = label->attributedString()->attributesAtIndex(0)["GXFontPointSize"];
    return size.isNull() ? 36 : int64_t(size.doubleValue());
}

}  // namespace

GXPopupKeyboardWithDeleteButton::GXPopupKeyboardWithDeleteButton(GXControl* baseKeyControl, GXKeyboard* baseKeyboard,
                                                                 GXTextEntryControl* textEntryControl)
    : GXKeyboard(baseKeyControl, baseKeyboard, textEntryControl) {}

GXPopupKeyboardWithDeleteButton::~GXPopupKeyboardWithDeleteButton() = default;

std::string GXPopupKeyboardWithDeleteButton::_keyboardDataFileName() const {
    pf::Ref<GXKeyboard> base = baseKeyboard();
    // The opening keyboard names the file, so the same key can have other variants on another
    // keyboard.
    return base ? base->_popupKeyboardDataFileName() : std::string();
}

pf::Value GXPopupKeyboardWithDeleteButton::_filterRawKeyboardData(const pf::Value& file) {
    pf::Value data = GXKeyboard::_filterRawKeyboardData(file);
    // With no variants listed, the key's own name becomes the one variant: holding a key named "q"
    // offers delete and "q".
    if (data.isNull() || data.dictionaryValue().empty()) {
        pf::Ref<GXControl> base = baseKeyControl();
        const std::string name = base ? base->name() : std::string();
        static const std::set<std::string> kNoVariants = {"Back", "Space", "Clear", "Done", "More", "SwitchInput"};
        // These keys act instead of typing, so their names are no characters to offer. Returning
        // before the delete key is added avoids a popup that holds nothing else.
        if (name.empty() || kNoVariants.count(name)) return pf::Value();
        pf::Value fallback = pf::Value::dictionary(
            {{kGXGlyphTypeKey, kGXGlyphTypeCharacter},
             {kGXRawGlyphDataKey, name},
             {kGXGlyphAttributesKey,
              pf::Value::dictionary({{kGXTextColorValuesKey, pf::Value::dictionary({{"red", 1.0}, {"green", 1.0}, {"blue", 1.0}, {"alpha", 1.0}})},
                                     {"GXFontPoints", pointSizeOf(base.get())},
                                     {"GXTextAlignmentKey", 2}})}});
        // The fallback takes the same shape as data from the file, so the steps below handle both
        // alike.
        data = pf::Value::dictionary({{kGXKeyDataChunksKey, pf::Value::array({fallback})}});
    }
    pf::Value::Array chunks = data[kGXKeyDataChunksKey].arrayValue();
    // The delete key has to come first, because GXPopupKeyboardControl takes index 0 for it and
    // starts the focus at index 1. Three variants thus make four chunks.
    chunks.insert(chunks.begin(), deleteChunk());
    data.setObjectForKey(pf::Value(std::move(chunks)), kGXKeyDataChunksKey);
    return data;
}

GXKeyboardControl* GXPopupKeyboardWithDeleteButton::keyboardControl() {
    if (_popupKeyboardControl) return _popupKeyboardControl.get();
    if (mainKeyControls().empty()) (void)keyboardCharacterSet();  // builds the keys
    // Nothing is kept in this case, so a later call tries to build the keys again.
    if (mainKeyControls().empty()) return nullptr;
    // The row gets the held key to measure its own keys against.
    auto row = pf::make<GXPopupKeyboardVariableWidthKeyRowPlane>(baseKeyControl());
    row->setAcceptsFocus(true);
    // Adding the keys in data order keeps the delete key as the row's first child.
    for (const auto& key : mainKeyControls()) row->addSubview(key);
    auto control = pf::make<GXPopupKeyboardControl>(row, nullptr);
    control->setBackgroundColor(PFColor::colorWithRGBA(0.05, 0.05, 0.05, 1.0));
    control->setBorderColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    control->setBorderWidth(GXScaleWidthToScreen(3));
    // The handler belongs to the row, which lives inside the control this object keeps. Strong
    // references here would form a cycle, and none of them would be freed.
    pf::Weak<GXPopupKeyboardWithDeleteButton> weakThis(this);
    pf::Weak<GXControl> weakRow(row.get());
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis, weakRow](GXControl&) {
        pf::Ref<GXPopupKeyboardWithDeleteButton> keyboard = weakThis.strongRef();
        pf::Ref<GXControl> keys = weakRow.strongRef();
        if (!keyboard || !keys) return false;
        keyboard->_handleActionKeySelectionEvent(*keys);
        return true;
    })));
    _popupKeyboardControl = control;
    return _popupKeyboardControl.get();
}

bool GXPopupKeyboardWithDeleteButton::popupKeyboardShouldRemainDisplayedAfterCharacterSelection() const {
    // Deleting keeps the popup open, so that more can be deleted; choosing a variant does not.
    // Before the control is built the answer is false.
    GXControl* key = _popupKeyboardControl ? _popupKeyboardControl->focusedKeyControl() : nullptr;
    return key && key->name() == "Back";
}

bool GXPopupKeyboardWithDeleteButton::isLastCharacterSelected() const {
    GXControl* key = _popupKeyboardControl ? _popupKeyboardControl->focusedKeyControl() : nullptr;
    GXControl* row = _popupKeyboardControl ? _popupKeyboardControl->mainKeysContainer() : nullptr;
    // The comparison is by position, so in a row of one key that key is also the last.
    return key && row && !row->subviews().empty() && row->subviews().back().get() == key;
}
