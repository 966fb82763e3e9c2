/*
 * Moves the focus of a search screen between a keyboard editor and the list of results beside it.
 * Events are handled by the side that has the focus: what the editor leaves over can move the
 * focus to the list, and left, a group key or Menu brings it back. Both moves run through
 * setFocusedSearchViewControl, which changes the editor's state, moves the focus and then tells
 * the delegate. The editor is made in the constructor and stays owned by the view even while it is
 * outside the view tree.
 */
#include "ui/widgets/KRXSearchView.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSearchTextEntryStyle = 6;
constexpr int32_t kSoundExit = 2;
constexpr int32_t kSoundSelectionChange = 12;
constexpr int32_t kSoundLimit = 16;

bool isPress(const GXEvent& event) { return event.value() == kGXEventValueButtonDown; }
bool isGroupKey(int32_t action) { return action == kGXNextGroupKey || action == kGXPreviousGroupKey; }

}  // namespace

KRXSearchView::KRXSearchView(bool previewEnabled) : _previewEnabled(previewEnabled) {
    _verticalDividerImage = verticalDividerImageControl();
    if (_verticalDividerImage) addSubview(_verticalDividerImage);
    _editor = searchEditor();
    addSubview(_editor);
    setAcceptsFocus(true);
    setDefaultFocus(_editor.get());
    setFocusedControl(_editor.get());
}

KRXSearchView::~KRXSearchView() = default;

pf::Ref<KRXSearchView> KRXSearchView::initWithPreviewEnabled(bool previewEnabled) {
    return pf::make<KRXSearchView>(previewEnabled);
}

pf::Ref<GXImageControl> KRXSearchView::verticalDividerImageControl() {
    pf::Ref<KRXImage> image = imageFromPrimaryBundle("VerticalDivider", "png");
    if (!image) return nullptr;
    auto divider = GXImageControl::imageControl();
    divider->setImage(image);
    divider->setAlpha(0.5);
    return divider;
}

pf::Ref<GXTextEntryControl> KRXSearchView::searchEditor() {
    auto editor = GXTextEntryControl::initWithTextEntryStyle(kSearchTextEntryStyle);
    // With wrapping off, a right press at the edge is not spent on jumping to the other side of
    // the keyboard.
    editor->setCanWrapHorizontally(false);
    editor->setTextFieldLabel(GXLocalizedString("SearchForLabel"));
    editor->setAcceptsFocus(true);
    // Play/Pause changes keyboards only while the editor has the focus; in the results it plays.
    editor->bindDisplayPlayPauseMessageToObjectWithKeyPath(*editor, "focused");
    return editor;
}

void KRXSearchView::layoutEditorBesideDivider(GXTextEntryControl& editor, GXImageControl* divider, pf::Size bounds) {
    const pf::Rect line = GXScaleRectToScreen({544, 87, 1, 492});
    if (divider) divider->setFrame(line);
    const pf::Size size = editor.sizeThatFits(bounds);
    // Nine design units above centred on the divider.
    const double y = std::floor(line.origin.y + (line.size.height - size.height) * 0.5) - GXScaleHeightToScreen(-9);
    // In design units, an editor 300 wide and 400 high gets x = 544 - 300 - 20 = 224 and y = 87 +
    // 46 + 9 = 142. An editor wider than 524 is held at the left edge instead of starting outside
    // the view.
    editor.setFrame({std::max(0.0, line.origin.x - size.width - GXScaleWidthToScreen(20)), y, size.width, size.height});
}

bool KRXSearchView::hardwareSelectGoesToList(const GXTextEntryControl& editor, const GXEvent& event, bool listFocused) {
    return event.remoteAction() == kGXRemotePlayPauseSelectButton && isPress(event) &&
           event.originator() == kGXEventOriginatorKeyboard && !editor.focusIsOnActionKeys() && !editor.isRecentsActive() &&
           !editor.isPopupKeyboardActive() && !listFocused;
}

void KRXSearchView::setSearchDescriptionPreview(pf::Ref<GXControl> preview) {
    // Setting the same preview again must not take it out of the view and lay everything out anew.
    if (preview == _searchDescriptionPreview) return;
    if (_searchDescriptionPreview) _searchDescriptionPreview->removeFromSuperview();
    _searchDescriptionPreview = std::move(preview);
    if (_searchDescriptionPreview) addSubview(_searchDescriptionPreview);
    setNeedsLayout();
}

// MARK: Focus

int32_t KRXSearchView::focusedSearchViewControl() const {
    // An open pop-up keyboard counts as the editor even when the focused child is another one. A
    // request for the list therefore still goes through while the pop-up is open.
    return focusedControl() != _editor.get() && !_editor->isPopupKeyboardActive() ? kListControl : kEditorControl;
}

void KRXSearchView::setFocusedSearchViewControl(int32_t control) {
    // Asking for the side that already has the focus does nothing and does not tell the delegate.
    if (control == focusedSearchViewControl()) return;
    pf::Ref<KRXSearchView> protectedThis(this);
    if (control == kListControl) {
        // An empty list cannot take the focus; the editor is left as it was and the delegate hears
        // nothing.
        if (list()->dataCount() == 0) return;
        _hideEditor();
        // The list stands in its scroller, which is the child that takes the focus.
        setFocusedControl(scroller());
        // Told last, so that the delegate finds the editor already hidden and the focus in the
        // list.
        _focusDidChangeToControl(kListControl);
    } else if (control == kEditorControl) {
        _displayEditor();
        setFocusedControl(_editor.get());
        _focusDidChangeToControl(kEditorControl);
    }
}

void KRXSearchView::_hideEditor() {
    _editor->dismissPopupKeyboard();
    // Without a preview the editor stays visible beside the list and only stops taking the focus.
    // With one it leaves the view together with the divider, which also opens setPreview for use.
    if (!_previewEnabled) {
        _editor->setAcceptsFocus(false);
        return;
    }
    _editor->removeFromSuperview();
    if (_verticalDividerImage) _verticalDividerImage->removeFromSuperview();
}

void KRXSearchView::_displayEditor() {
    if (!_previewEnabled) {
        _editor->setAcceptsFocus(true);
        return;
    }
    // The base class is called directly because this class's setPreview ignores calls while the
    // editor is in the view. The preview has to go before the editor returns to its place.
    GXMediaMenuView::setPreview(nullptr);
    // The superview checks keep a child that never left from being added twice.
    if (_verticalDividerImage && !_verticalDividerImage->superview()) addSubview(_verticalDividerImage);
    if (!_editor->superview()) addSubview(_editor);
    setNeedsLayout();
}

void KRXSearchView::setPreview(pf::Ref<GXControl> preview) {
    // A preview that arrives now is dropped, not kept for later; it has to be set again once the
    // list has the focus.
    if (_editor->superview()) return;
    GXMediaMenuView::setPreview(std::move(preview));
}

void KRXSearchView::_focusDidChangeToControl(int32_t control) {
    if (pf::IRef<KRXSearchViewDelegate> told = _delegate.strongRef()) told->searchViewFocusDidChangeToControl(*this, control);
}

// MARK: Events

bool KRXSearchView::_shouldSetFocusToListForEvent(const GXEvent& event) const {
    return hardwareSelectGoesToList(*_editor, event, _listIsFocused());
}

bool KRXSearchView::moveFocusToList() {
    // With nothing to move to, the press is answered with the limit sound and still counts as
    // handled, so it goes no further.
    if (list()->dataCount() == 0) {
        GXSoundHandler::playSound(kSoundLimit);
        return true;
    }
    // Read before the move, since the move itself dismisses the pop-up keyboard.
    const bool popup = _editor->isPopupKeyboardActive();
    setFocusedSearchViewControl(kListControl);
    GXSoundHandler::playSound(kSoundSelectionChange);
    if (popup) _editor->dismissPopupKeyboard();
    return true;
}

bool KRXSearchView::gxEventAction(GXEvent& event) {
    pf::Ref<KRXSearchView> protectedThis(this);
    const int32_t action = event.remoteAction();
    const bool press = isPress(event);
    if (focusedControl() == _editor.get() || _editor->isPopupKeyboardActive()) {
        // Asked before the editor sees the event, so that a Return meant for the results is not
        // taken as a press on the focused key.
        if (_shouldSetFocusToListForEvent(event)) return moveFocusToList();
        if (_editor->gxEventAction(event)) return true;
        const bool right = action == kGXRemoteRightButton || action == kGXRemoteTouchRight;
        // Reached only when the editor declined the event. A group key leaves from anywhere in the
        // editor, a right press only from the last column of the pop-up keyboard; other events go
        // to the base class.
        if ((isGroupKey(action) && press) || (right && press && _editor->isPopupKeyboardAtRightmostControl()))
            return moveFocusToList();
        return GXMediaMenuView::gxEventAction(event);
    }

    // Choosing or playing a result records the typed text in the history. The event is not used up
    // here and goes on to the base class below.
    if (action == kGXRemotePlayPauseSelectButton || action == kGXRemotePlayPauseButton) _editor->saveTextEntryHistory();
    const bool left = action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft;
    const bool menu = action == kGXRemoteMenuButton;
    // Left and the group keys act on the press alone, while Menu is taken whatever its value, so
    // no part of it reaches the base class.
    if ((left && press) || (isGroupKey(action) && press) || menu) {
        setFocusedSearchViewControl(kEditorControl);
        // Only Menu puts the focus on the clear glyph; the other ways back leave the editor's
        // glyph focus alone.
        if (menu) (void)_editor->setFocusToGlyphNamed(kGXClearGlyphName);
        GXSoundHandler::playSound(menu ? kSoundExit : kSoundSelectionChange);
        return true;
    }
    return GXMediaMenuView::gxEventAction(event);
}

// MARK: Layout

void KRXSearchView::layoutSubcontrols() {
    GXMediaMenuView::layoutSubcontrols();
    const pf::Size box = bounds().size;
    layoutEditorBesideDivider(*_editor, _verticalDividerImage.get(), box);

    // Read after the base class has laid out, because that pass may place the list anew.
    pf::Rect listBox = listFrame();
    const double tallest = GXScaleHeightToScreen(566);
    if (listBox.size.height > tallest) {
        // Only the height changes. A list 600 design units high becomes 566 and, as y grows
        // upwards, loses the 34 units at its top.
        listBox.size.height = tallest;
        setListFrame(listBox);
    }
    // Without a preview the header spans the whole view less a margin on each side: at one pixel
    // per design unit, a view 1280 wide gives a header from 64 to 1216, 1152 wide.
    if (!_previewEnabled && listHeader()) {
        pf::Rect header = listHeader()->frame();
        const double margin = GXScaleWidthToScreen(64);
        header.origin.x = margin;
        header.size.width = box.width - 2 * margin;
        listHeader()->setFrame(header.integral());
    }
    // The frame is asked for again so that the description gets the list's height after the limit
    // above.
    if (_searchDescriptionPreview) _searchDescriptionPreview->setFrame(listFrame());
}
