/*
 * Describes a 3 by 3 keypad through its names, spacings and frames, and rearranges the action keys
 * the first time its control is requested. The base class supplies the control; the existing
 * action keys are then moved into a row that takes the main grid as its layout reference, and that
 * row replaces the old container.
 */
#include "ui/textentry/GXKeyboardNumbers.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXNumbersKeyboardActionKeysContainer.h"

GXKeyboardNumbers::GXKeyboardNumbers() { setCanWrapHorizontally(true);
    setCanWrapVertically(true);
}
GXKeyboardNumbers::~GXKeyboardNumbers() = default;

std::string GXKeyboardNumbers::name() const { return "Numbers"; }
std::string GXKeyboardNumbers::switchToThisKeyboardIdentifier() const { return GXLocalizedString("TextInputNumbersLabel"); }
std::string GXKeyboardNumbers::_keyboardDataFileName() const { return "GXKeyboardNumbers"; }
std::string GXKeyboardNumbers::_popupKeyboardDataFileName() const { return "GXKeyboardNumbersPopup"; }
int32_t GXKeyboardNumbers::_numberOfMainKeyRows() const { return 3; }
int32_t GXKeyboardNumbers::_numberOfMainKeyColumns() const { return 3; }
float GXKeyboardNumbers::_mainKeysVerticalSpacing() const { return 13; }
float GXKeyboardNumbers::_mainKeysHorizontalSpacing() const { return 60; }
float GXKeyboardNumbers::_verticalGapBetweenMainAndActionKeys() const { return 11; }
float GXKeyboardNumbers::_actionKeysContainerSpacing() const { return 30; }
float GXKeyboardNumbers::_preferredTextEntryControlWidth() const { return GXScaleWidthToScreen(353); }
// The width of 353 matches the preferred text-entry width above, and both are scaled to the
// screen; change them together.
pf::Rect GXKeyboardNumbers::keyboardControlFrame() { return GXScaleRectToScreen({0, 0, 353, 248}); }
std::vector<std::string> GXKeyboardNumbers::_optionCharactersForKeyboardInput() const { return {}; }

// The action keys stand under the keypad's columns: they move into a row that lines them up
// with the grid's bottom row, keeping the row's selection handler.
GXKeyboardControl* GXKeyboardNumbers::keyboardControl() {
    const bool firstRequest = !_replacedActionRow;
    GXKeyboardControl* control = GXKeyboard::keyboardControl();
    if (!control || !firstRequest) return control;
    // Set only once the base has returned a control, so a null result leaves the swap to a later
    // call. A control without an action container still counts as done and is not tried again.
    _replacedActionRow = true;
    GXControl* old = actionKeysContainer();
    if (!old) return control;
    auto row = pf::make<GXNumbersKeyboardActionKeysContainer>();
    row->setAcceptsFocus(true);
    row->setLayoutReferenceContainer(mainKeysGrid());
    // The row holds the handler, so strong references captured in it would keep the row alive
    // through a cycle. The handler returns false once the keyboard or the row is gone.
    pf::Weak<GXKeyboardNumbers> weakThis(this);
    pf::Weak<GXControl> weakRow(row.get());
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
        [weakThis, weakRow](GXControl&) {
            pf::Ref<GXKeyboardNumbers> keyboard = weakThis.strongRef();
            pf::Ref<GXControl> container = weakRow.strongRef();
            if (!keyboard || !container) return false;
            keyboard->_handleActionKeySelectionEvent(*container);
            return true;
        })));
    // Iterates over a copy because removing a key changes the old container's subview list. The
    // copied references also keep each key alive between its removal and its insertion in the new
    // row.
    for (const auto& key : std::vector<pf::Ref<GXControl>>(old->subviews())) {
        key->removeFromSuperview();
        row->addSubview(key);
    }
    _replaceActionKeysContainerWithContainer(row);
    return control;
}
