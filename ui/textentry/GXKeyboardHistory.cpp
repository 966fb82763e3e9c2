/*
 * Shows earlier typed texts as a list in place of keys, with one extra last row that clears them.
 * No copy of the list is kept: entries() asks the shared history each time, keyed by _clients and
 * _behaviors, so row count, row contents, selection and context menu all work from the store.
 * keyboardControl() builds the list, its scroller and the control around them on first use; until
 * then the list pointer is null, and methods that may run earlier test for it. Selecting a text
 * hands it to the text-entry control, then posts a notification. Frames are stored normalised and
 * converted back when asked for.
 */
#include "ui/textentry/GXKeyboardHistory.h"

#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXSelectionLozengeLayer.h"
#include "ui/textentry/GXKeyboardHistoryControl.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <algorithm>

namespace {

// Set on the delete item of the context menu and compared in _handleContextMenuSelection(), so
// both must use this constant.
constexpr const char* kDeleteItemIdentifier = "DeleteItem";

// Takes a rectangle in 720-reference units and returns it normalised. The frame getters undo this
// with KRXNormToRect, so a raw pixel rectangle must not be stored in the frame fields.
pf::Rect norm(double x, double y, double w, double h) { return KRXNormFromRect({x, y, w, h}, kKRXReferenceResolution720); }

// These three styles share one set of frames and one list inset. Style 6 has its own, with a text
// field, label and spinner.
bool isListStyle(int32_t style) { return style == 2 || style == 4 || style == 5; }

}  // namespace

GXKeyboardHistory::GXKeyboardHistory(int32_t textEntryStyle) : _textEntryStyle(textEntryStyle) {
    // A style outside both branches keeps a preferred width of 0 and default-constructed frames.
    if (isListStyle(textEntryStyle)) {
        _preferredTextEntryWidth = float(KRXNormFromWidth(400, kKRXReferenceResolution720));
        _keyboardControlFrame = norm(0, 54, 400, 447);
        _tabControlFrame = norm(0, 516, 400, 25);
    } else if (textEntryStyle == 6) {
        _preferredTextEntryWidth = float(KRXNormFromWidth(428, kKRXReferenceResolution720));
        // From the bottom up the parts do not overlap: the keyboard ends at 43 + 398 = 441, the
        // tabs run from 466 to 491, the field background from 514 to 557, and the label starts at
        // 559.
        _keyboardControlFrame = norm(0, 43, 428, 398);
        _textFieldBackgroundFrame = norm(13, 514, 400, 43);
        _textFieldFrame = norm(23, 518, 339, 35);
        // The spinner sits inside the right end of the field background: 357 + 32 = 389, while the
        // background reaches 13 + 400 = 413.
        _spinnerFrame = norm(357, 519, 32, 32);
        _textFieldLabelFrame = norm(13, 559, 400, 28);
        _tabControlFrame = norm(13, 466, 400, 25);
    }
    // The null object means a change from any sender counts. The list may not exist yet when one
    // arrives, which historyDidChange() allows for.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &GXKeyboardHistory::historyDidChange,
                                                                           kGXTextEntryHistoryDidChange, nullptr);
}

// Pairs with both registrations, the one in the constructor and the one for list focus in
// keyboardControl().
GXKeyboardHistory::~GXKeyboardHistory() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXKeyboardHistory> GXKeyboardHistory::initWithTextEntryStyle(int32_t textEntryStyle) {
    return pf::make<GXKeyboardHistory>(textEntryStyle);
}

std::string GXKeyboardHistory::switchToThisKeyboardIdentifier() const { return GXLocalizedString("Recent"); }

// Switches the list to another set of clients and behaviours. The fields are stored first because
// entries() reads them during the reload, and keyboardControl() is called for its side effect: it
// creates the control and list that the next two lines dereference.
void GXKeyboardHistory::displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                                           const std::vector<std::string>& behaviors) {
    _clients = clients;
    _behaviors = behaviors;
    (void)keyboardControl();
    // Needed even though keyboardControl() passes the same values, because a control built earlier
    // is returned as it is and would still count entries for the previous clients.
    _keyboardHistoryControl->setTextEntryHistoryClientsTextEntryBehaviorsList(clients, behaviors, _recentItemsList.get());
    _recentItemsList->reload();
}

std::vector<std::string> GXKeyboardHistory::entries() const {
    GXTextEntryHistory::Answer answer = GXTextEntryHistory::sharedInstance()->historyForClients(_clients, _behaviors);
    // An answer without a value is treated as an empty history, so callers need only one check.
    return answer ? *answer : std::vector<std::string>();
}

// Builds the whole view once and returns the same control afterwards. _keyboardHistoryControl is
// assigned last and is the marker that the list and scroller exist too.
GXKeyboardControl* GXKeyboardHistory::keyboardControl() {
    if (_keyboardHistoryControl) return _keyboardHistoryControl.get();
    auto control = pf::make<GXKeyboardHistoryControl>(_keyboardControlFrame.size);
    control->setAcceptsFocus(true);
    // For the list styles, 3 + 394 = 397 leaves a margin of 3 on both sides of the 400-wide frame.
    // Style 6 starts at 16 and ends at 410 of 428. The last branch passes the frame width
    // unconverted because it is already normalised.
    if (isListStyle(_textEntryStyle))
        control->setListOriginXOffsetListWidth(float(KRXNormFromWidth(3, kKRXReferenceResolution720)),
                                               float(KRXNormFromWidth(394, kKRXReferenceResolution720)));
    else if (_textEntryStyle == 6)
        control->setListOriginXOffsetListWidth(float(KRXNormFromWidth(16, kKRXReferenceResolution720)),
                                               float(KRXNormFromWidth(394, kKRXReferenceResolution720)));
    else
        control->setListOriginXOffsetListWidth(0, float(_keyboardControlFrame.size.width));

    _recentItemsList = pf::make<GXListView>();
    auto panel = pf::make<GXPanelControl>();
    panel->setPanelMode(GXPanelModeVerticalFlow);
    panel->setAcceptsFocus(true);
    panel->setAvoidsCursor(true);
    panel->addSubview(_recentItemsList);
    _scroller = pf::make<GXScrollControl>();
    _scroller->setContent(panel);
    _scroller->setFollowsFocus(false);

    _recentItemsList->setCursor(pf::make<GXBlueGlowSelectionLozengeLayer>());
    _recentItemsList->setBackingCursor(pf::make<GXBlueGlowSelectionLozengeLayerBacking>());
    // The list gets weak references back to the keyboard. The keyboard owns the list, so strong
    // ones would keep both alive for good.
    _recentItemsList->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _recentItemsList->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    // Passing the list as the object limits this to its own focus changes; other controls post
    // under the same name.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXKeyboardHistory::listViewFocusChanged, kGXControlFocusChangedNotification, _recentItemsList.get());
    control->addSubview(_scroller);
    control->setTextEntryHistoryClientsTextEntryBehaviorsList(_clients, _behaviors, _recentItemsList.get());
    _keyboardHistoryControl = control;
    return _keyboardHistoryControl.get();
}

// Hides the selection glow through its alpha when focus leaves the list. The layers stay attached,
// so regaining focus only has to set the alpha back to 1.
void GXKeyboardHistory::listViewFocusChanged(pf::Notification*) {
    if (!_recentItemsList) return;
    const double alpha = _recentItemsList->isFocused() ? 1.0 : 0.0;
    if (GXControl* cursor = static_cast<GXControl*>(_recentItemsList->cursor())) cursor->setAlpha(alpha);
    if (GXControl* backing = static_cast<GXControl*>(_recentItemsList->backingCursor())) backing->setAlpha(alpha);
}

void GXKeyboardHistory::historyDidChange(pf::Notification*) {
    if (_recentItemsList) _recentItemsList->reload();
}

// MARK: Frames

pf::Rect GXKeyboardHistory::keyboardControlFrame() { return KRXNormToRect(_keyboardControlFrame); }
pf::Rect GXKeyboardHistory::tabControlFrame() { return KRXNormToRect(_tabControlFrame); }
pf::Rect GXKeyboardHistory::textFieldBackgroundFrame() { return KRXNormToRect(_textFieldBackgroundFrame); }
pf::Rect GXKeyboardHistory::textFieldLabelFrame() { return KRXNormToRect(_textFieldLabelFrame); }
pf::Rect GXKeyboardHistory::textFieldFrame() { return KRXNormToRect(_textFieldFrame); }
pf::Rect GXKeyboardHistory::spinnerFrame() { return KRXNormToRect(_spinnerFrame); }
float GXKeyboardHistory::_preferredTextEntryControlWidth() const { return float(KRXNormToWidth(_preferredTextEntryWidth)); }

// MARK: The spinner and the glow around the text-entry control's parts

std::vector<pf::Ref<GXControl>> GXKeyboardHistory::customizedTextEntryFieldControls() {
    // Only style 6 has a spinner. It is created hidden and reused on later calls until
    // customizedTextFieldControlsWereRemoved() drops it; after that, startSpinning() and
    // stopSpinning() do nothing until this method makes a new one.
    if (_textEntryStyle != 6) return {};
    if (!_spinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setHidden(true);
        _spinner->setName("spinner");
    }
    return {_spinner};
}

void GXKeyboardHistory::customizedTextFieldControlsWereRemoved() { _spinner = nullptr; }

void GXKeyboardHistory::startSpinning() {
    if (!_spinner) return;
    _spinner->setSpins(true);
    _spinner->setHidden(false);
}

void GXKeyboardHistory::stopSpinning() {
    if (!_spinner) return;
    _spinner->setSpins(false);
    _spinner->setHidden(true);
}

// Puts the glow layers at the two ends of the base class's control list. With a base result of [a,
// cursor, b] the answer is [backing, a, b, cursor]. Without a list there are no layers, and the
// base result is returned unchanged.
std::vector<pf::Ref<GXControl>> GXKeyboardHistory::customizeTextEntryControls(GXTextEntryControl& control) {
    std::vector<pf::Ref<GXControl>> controls = GXKeyboard::customizeTextEntryControls(control);
    if (!_recentItemsList) return controls;
    pf::Ref<GXControl> cursor(static_cast<GXControl*>(_recentItemsList->cursor()));
    pf::Ref<GXControl> backing(static_cast<GXControl*>(_recentItemsList->backingCursor()));
    auto drop = [&](const pf::Ref<GXControl>& c) {
        if (c) controls.erase(std::remove(controls.begin(), controls.end(), c), controls.end());
    };
    // Both are taken out before being inserted again, so a layer already in the base result does
    // not appear twice.
    drop(cursor);
    drop(backing);
    if (backing) controls.insert(controls.begin(), backing);
    if (cursor) controls.push_back(cursor);
    return controls;
}

// Detaches a layer only while it is a direct child of this control, so one that has since been
// placed under another parent is left there.
void GXKeyboardHistory::removeCustomizedTextEntryControls(GXTextEntryControl& control) {
    if (!_recentItemsList) return;
    for (GXControl* glow : {static_cast<GXControl*>(_recentItemsList->cursor()),
                            static_cast<GXControl*>(_recentItemsList->backingCursor())})
        if (glow && glow->superview() == &control) glow->removeFromSuperview();
}

// MARK: The list

std::optional<int32_t> GXKeyboardHistory::listNumberOfRowsInSection(GXListView&, int32_t) {
    // The extra row is the clear row: three entries give four rows with the clear row at index 3,
    // and an empty history still gives one row.
    return int32_t(entries().size()) + 1;
}

std::optional<pf::Ref<GXControl>> GXKeyboardHistory::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    const std::vector<std::string> items = entries();
    const int32_t row = path.row();
    // A row equal to the entry count is valid, as it is the clear row. Anything outside the range
    // gets an engaged optional holding a null control, not an empty optional.
    if (row < 0 || row > int32_t(items.size())) return pf::Ref<GXControl>();
    auto item = GXMenuItem::control();
    if (row < int32_t(items.size())) {
        item->setText(items[size_t(row)]);
    } else {
        item->setText(GXLocalizedString("ClearRecent"));
        // Nothing to clear: the row is dimmed, which the screen reader says too.
        item->setDimmed(items.empty());
    }
    return pf::Ref<GXControl>(item);
}

std::optional<float> GXKeyboardHistory::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(52);
}

// Handles a click on a row and returns true on every path. With three entries, row 1 chooses the
// second text, row 3 asks to clear, and a null path becomes -1 and plays the refusal sound. An
// empty history is refused for every row, including the dimmed clear row.
bool GXKeyboardHistory::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    // Keeps the keyboard alive to the end of the method, since the alert and the notification
    // observers run other code that could release it.
    pf::Ref<GXKeyboardHistory> protectedThis(this);
    // One snapshot serves the range check and the lookup, so the index stays valid for it.
    const std::vector<std::string> items = entries();
    const int32_t n = int32_t(items.size());
    const int32_t row = path ? path->row() : -1;
    if (n == 0 || row < 0 || row > n) {
        GXSoundHandler::playSound(17);
        return true;
    }
    GXSoundHandler::playSound(1);
    if (row == n) {
        // Menu answers "Cancel", the first button: backing out keeps the history.
        const int64_t answer = GXOptionAlertControl::
            postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
                std::nullopt, GXLocalizedString("ClearRecentConfirmationMessage"), std::string(), GXLocalizedString("Cancel"),
                GXLocalizedString("ClearRecentConfirmation"), std::nullopt, 0, std::string("KeyboardClearHistoryModalIdentifier"),
                0, false, 0);
        // Answers count from 0, so 1 is the second button, the one that confirms. Any other result
        // leaves the history alone.
        if (answer != 1) return true;
        GXTextEntryHistory::sharedInstance()->deleteAllHistoryItemsForClientsTextEntryBehaviors(_clients, _behaviors);
        // Posted after the deletion, so observers that query the history do so afterwards. It
        // carries no user info, which tells it apart from the deletion of a single entry.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXKeyboardHistoryItemsDeletedNotification, this);
        return true;
    }
    const std::string text = items[size_t(row)];
    // The text goes to the control before the notification is posted, so observers run after it
    // has been handed over.
    if (pf::Ref<GXTextEntryControl> control = textEntryControl()) control->setInitialText(text);
    (void)list;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kGXKeyboardHistoryItemSelectedNotification, this, pf::Value::dictionary({{kGXKeyboardHistoryItemSelectedKey, text}}));
    return true;
}

// MARK: The context menu

bool GXKeyboardHistory::handleEvent(GXEvent& event) {
    if (event.remoteAction() != kGXRemoteContextMenu) return false;
    return openContextMenu();
}

// Opens the delete menu for the selected entry and returns whether the event was used. With three
// entries, row 1 opens the menu, row 3 is the clear row and only plays a sound, and -1 returns
// false.
bool GXKeyboardHistory::openContextMenu() {
    if (!_recentItemsList) return false;
    const std::vector<std::string> items = entries();
    const int32_t n = int32_t(items.size());
    const int32_t row = _recentItemsList->selection();
    // Tested before the empty check, so row 0 of an empty history counts as the clear row and uses
    // up the event.
    if (row == n) {
        GXSoundHandler::playSound(17);
        return true;
    }
    if (n == 0 || row < 0 || row >= n) return false;

    // The keyboard owns the menu, which holds these items and their handlers, so a strong capture
    // would form a reference cycle.
    pf::Weak<GXKeyboardHistory> weakThis(this);
    auto deleteItem = GXMenuItem::control();
    deleteItem->setTextWithAttributes(GXLocalizedString("ContextMenuDeleteLabel"), deleteItem->centeredTextAttributes());
    deleteItem->setIdentifier(kDeleteItemIdentifier);
    // The item carries the text, not the row number, because the history may change while the menu
    // is open and shift the rows.
    deleteItem->setObject(pf::Value(items[size_t(row)]));
    deleteItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl& item) {
        if (auto keyboard = weakThis.strongRef()) keyboard->_handleContextMenuSelection(item);
        return true;
    })));
    auto cancelItem = GXMenuItem::control();
    cancelItem->setTextWithAttributes(GXLocalizedString("Cancel"), cancelItem->centeredTextAttributes());
    cancelItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl& item) {
        if (auto keyboard = weakThis.strongRef()) keyboard->_contextMenuCancelItemSelected(item);
        return true;
    })));
    std::vector<pf::IRef<GXProvider>> providers = {
        pf::IRef<GXProvider>(GXMediatorProvider::providerWithMediator(
            GXControlMediator::mediatorWithControlIdentifier(deleteItem, std::string(kDeleteItemIdentifier)))),
        pf::IRef<GXProvider>(GXMediatorProvider::providerWithMediator(
            GXControlMediator::mediatorWithControlIdentifier(cancelItem, std::nullopt)))};

    // Hides a menu that is still open before its reference is replaced below.
    closeContextMenu();
    _contextMenu = pf::make<GXContextMenuControl>();
    _contextMenu->setProviders(std::move(providers));
    _contextMenu->setStartPositionControl(_recentItemsList.get());
    pf::Ref<GXTextEntryControl> control = textEntryControl();
    // Falls back to the list when there is no text-entry control or it has no parent.
    GXControl* end = control && control->superview() ? control->superview() : _recentItemsList.get();
    _contextMenu->setEndPositionControl(end);
    _contextMenu->setDimControl(_recentItemsList.get());
    _contextMenu->setDimOption(0);
    _contextMenu->setIsVisible(true);
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.visit.contextmenu");
    return true;
}

void GXKeyboardHistory::_handleContextMenuSelection(GXControl& item) {
    // Observers of the deletion may release the keyboard, and closeContextMenu() still needs it
    // afterwards.
    pf::Ref<GXKeyboardHistory> protectedThis(this);
    if (item.identifier() == kDeleteItemIdentifier) {
        const std::string text = item.object().stringValue();
        if (pf::Ref<GXTextEntryControl> control = textEntryControl())
            control->deleteTextEntryHistoryItemForTextEntryHistoryClientsTextEntryBehaviors(text, std::nullopt, std::nullopt);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kGXKeyboardHistoryItemsDeletedNotification, this, pf::Value::dictionary({{kGXKeyboardHistoryItemDeletedKey, text}}));
    }
    GXSoundHandler::playSound(2);
    // Comes last because the menu holds the item passed in, and closing it may release that item.
    closeContextMenu();
}

void GXKeyboardHistory::_contextMenuCancelItemSelected(GXControl&) {
    GXSoundHandler::playSound(2);
    closeContextMenu();
}

void GXKeyboardHistory::closeContextMenu() {
    if (!_contextMenu) return;
    // The member is emptied before the menu is hidden, so a nested call returns at once, while the
    // local reference keeps the menu alive until hiding has finished.
    pf::Ref<GXContextMenuControl> menu = std::move(_contextMenu);
    menu->setIsVisible(false);
}
