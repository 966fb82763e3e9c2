/*
 * Runs an on-screen keyboard that types into a text field. A style number and the user's language
 * pick an input method, whose keyboards supply the keys, tabs and frames, and whose key presses
 * come back here as named actions. Most actions, like the answers of a remote device's prompt, end
 * in editText(), which hands the field a key event made here. Replacing a keyboard follows a fixed
 * order: take down the old one's extras, install the new one, add its extras, then settle the
 * focus. The popup keyboard, the remembered focus points and the remote prompt's session are state
 * shared across these paths, so a change to one path has to leave them consistent for the others.
 */
#include "ui/textentry/GXTextEntryControl.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXLog.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXDropShadowControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXInputMethod.h"
#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardControl.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXRemotePromptNotifications.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextEntryPlayPauseMessage.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/textentry/GXTextFieldNotifications.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr const char* kEnglishLanguageKey = "WQUSettingKeyboardLanguageEnglish";
constexpr const char* kEnglish = "eng";
// Stamped as the originator on the key events that editText() builds itself.
constexpr uint32_t kOwnKeyEventOriginator = 5;
// Function-key characters of key events: clear the text, delete its last character, end the entry.
constexpr const char* kClearDisplayCharacter = "\xEF\x9C\xBA";     // U+F73A
constexpr const char* kDeleteCharacterCharacter = "\xEF\x9C\xBE";  // U+F73E
constexpr const char* kExecuteCharacter = "\xEF\x9D\x82";          // U+F742
// The HID usage of the space bar. gxEventAction() compares it with the key code so that a typed
// space arriving as play/pause does not move to the next tab.
constexpr int32_t kSpaceBarUsage = 44;
// Seconds between a keyboard switch and the attempt to open the new keyboard's popup. Until then a
// popup carried over from the old keyboard stays up.
constexpr double kPopupSwapDelay = 0.11;
// Seconds between gaining focus and opening the remote prompt, which therefore starts from the run
// loop and not inside the focus callback.
constexpr double kRemoteKeyboardStartDelay = 0.01;

// May be null. The helpers below then answer no languages, none enabled and none last used, and
// setLastUsedLanguage() does nothing.
KRXSettingsFacadeInterface* settings() { return KRXSettingsFacadeInterface::shared(); }
GXApplicationInterface* application() { return GXApplicationInterface::shared(); }

// Keeps the facade's order, which is also the order _inputActionSwitchInputMethod() steps through.
// Entries that are not strings are skipped.
std::vector<std::string> languageKeys() {
    std::vector<std::string> keys;
    if (KRXSettingsFacadeInterface* facade = settings())
        if (std::optional<pf::Value> list = facade->keyboardLanguageKeys())
            for (const auto& key : list->arrayValue())
                if (key.isString()) keys.push_back(key.stringValue());
    return keys;
}

bool languageEnabled(const std::string& key) {
    KRXSettingsFacadeInterface* facade = settings();
    return facade && facade->keyboardLanguageEnabled(key);
}

std::optional<std::string> lastUsedLanguage() {
    KRXSettingsFacadeInterface* facade = settings();
    return facade ? facade->lastUsedKeyboardLanguage() : std::nullopt;
}

void setLastUsedLanguage(const std::string& key) {
    if (KRXSettingsFacadeInterface* facade = settings()) facade->setLastUsedKeyboardLanguage(key);
}

// Counts the first press as well as its repeats. A release gives false, so in gxEventAction() it
// neither sets a direction nor closes a popup.
bool isRepeating(const GXEvent& event) {
    return event.value() == kGXEventValueButtonDown || event.value() == kGXEventValueRepeat;
}

// Measured in decomposed characters, the unit setInitialText() also uses against the length limit.
// A missing field counts as 0.
size_t textLength(const GXTextFieldControl* field) {
    return field ? pf::decomposedLength(field->stringValue()) : 0;
}

}  // namespace

// MARK: Creation

GXTextEntryControl::GXTextEntryControl()
    : _textFieldBackground(pf::make<GXTextFieldBackgroundLayer>()),
      _textField(pf::make<GXTextFieldControl>()),
      _deviceKeyboardMessage(pf::make<GXDeviceKeyboardMessage>()),
      _uniqueIDForPlayPauseRegistration(pf::UUID::random().UUIDString()) {
    _textField->setName("text entry field");
    addSubview(_textField);
    setKeyEventTargetControl(_textField.get());
    _textField->setTextAttributes(GXThemeInfo::sharedTheme()->textEntryInputFieldAttributes());
    _textFieldBackground->setName("text field background");
    // Index 0 puts the background behind the field, which is already a subview at this point.
    insertSubviewAtIndex(_textFieldBackground, 0);

    // -1 stands for no limit; setTextLengthLimit() turns any value below 1 into it.
    _textField->setTextLengthLimit(-1);
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    _deviceKeyboardMessage->setVersion(GXDeviceKeyboardMessage::kEditorVersion);

    // Registered without naming a sender, so the subscriptions stay as they are when
    // setTextField() swaps the field. The destructor takes them back.
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXTextEntryControl::deviceKeyboardMessageHandler,
                                          GXRemotePromptReceivedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXTextEntryControl::textDidChange,
                                          kGXTextFieldControlTextDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &GXTextEntryControl::textDidEndEditing,
                                          kGXTextfieldControlTextDidEndEditingNotification, nullptr);
}

GXTextEntryControl::~GXTextEntryControl() {
    // Removed before anything else is torn down, so that a notification posted by the steps below
    // no longer reaches this control.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_bindingAdaptor) _bindingAdaptor->releaseBindingAdaptor();
    // A field handed in through setTextField() can outlive this control and would otherwise go on
    // showing a cursor.
    if (_textField) _textField->setShowCursor(false);
}

// The control is returned even if no input method could be set up for the style. It then has no
// active keyboard, which is why so many methods here test for one.
pf::Ref<GXTextEntryControl> GXTextEntryControl::initWithTextEntryStyle(int32_t style) {
    auto control = pf::make<GXTextEntryControl>();
    control->setTextEntryStyle(style);
    return control;
}

// MARK: Styles and input methods

pf::Value GXTextEntryControl::readConfigurationTable() const {
    // Each failure ends in an empty dictionary: a missing file silently, an unreadable or
    // malformed one with a log line. With an empty table languageForStyle() can only answer
    // English, and setTextEntryStyle() then finds no class name and changes nothing.
    const std::string path = primaryResourceBundle()->pathForResourceOfType("GXTextEntryControlData", "plist");
    if (path.empty()) return pf::Value::dictionary();
    pf::Ref<pf::Error> error;
    pf::Value table = pf::propertyListWithContentsOfFile(path, &error);
    if (error || !table.isDictionary()) {
        _KRXLog(3, kKRXSystemLog, "GXTextEntryControl: TEXT ENTRY CONTROL: Unable to read keyboard configuration file.");
        return pf::Value::dictionary();
    }
    return table;
}

std::string GXTextEntryControl::languageForStyle(int32_t style, const pf::Value& table) const {
    // A language fixed for the style wins, and the user's setting is not looked at. The one
    // exception is a fixed "jpn", which is answered as "eng".
    const pf::Value& fixed = table["textEntryTypeToLanguageMappings"][std::to_string(style)];
    if (fixed.isString()) return fixed.stringValue() == "jpn" ? std::string(kEnglish) : fixed.stringValue();

    // The language follows the user. A lookup that fails answers English; what it writes is left to
    // a style that applies (recordLastUsedLanguage).
    std::optional<std::string> key = lastUsedLanguage();
    // With nothing remembered, the first enabled language in the facade's order is used. If none
    // is enabled either, the answer is English.
    if (!key) {
        for (const auto& candidate : languageKeys())
            if (languageEnabled(candidate)) {
                key = candidate;
                break;
            }
    }
    if (!key) return kEnglish;
    // The remembered value is a settings key such as kEnglishLanguageKey, not a language code, so
    // the table has to translate it. A key the table lacks reads as English.
    const pf::Value& code = table["languageKeyNamesToInputMethodLanguageMappings"][*key];
    return code.isString() ? code.stringValue() : std::string(kEnglish);
}

// The reverse of the lookup in languageForStyle(): it searches for the settings key whose code
// equals the method's language and stores the first match. A method without a code, or with one
// the table lacks, leaves the setting alone.
void GXTextEntryControl::recordLastUsedLanguage(const GXInputMethod& method, const pf::Value& table) const {
    const std::optional<std::string> code = method.isoLanguageCode();
    if (!code) return;
    for (const auto& [key, value] : table["languageKeyNamesToInputMethodLanguageMappings"].dictionaryValue())
        if (value.isString() && value.stringValue() == *code) {
            setLastUsedLanguage(key);
            return;
        }
}

void GXTextEntryControl::setTextEntryStyle(int32_t style) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    // Everything that can fail comes first, on local variables. Each early return below therefore
    // leaves the current input method, keyboard and style in place. Past the last check the method
    // has at least one keyboard, which front() relies on.
    const pf::Value table = readConfigurationTable();
    const std::string language = languageForStyle(style, table);
    const pf::Value& className = table["inputMethodLanguageMappings"][language];
    if (!className.isString()) return;
    pf::Ref<GXInputMethod> method = GXInputMethod::inputMethodWithClassName(className.stringValue());
    if (!method) return;
    if (!method->setTextEntryStyleDisplayTextEntryHistory(style, showsHistoryKeyboard()) || method->keyboards().empty())
        return;

    // The take-down has to happen while _activeKeyboard is still the outgoing one, because
    // removeCustomizedTextFieldControls() tells that keyboard its controls are gone. After
    // installKeyboard() the message would go to the wrong keyboard.
    stopBeingCharacterDelegate();
    pf::Ref<GXKeyboard> outgoing = _activeKeyboard;
    if (_textFieldIsInternal) {
        removeCustomizedTextFieldControls();
        if (outgoing && outgoing->requiresTextFieldLabel()) removeTextFieldLabel();
    }
    if (outgoing) outgoing->removeCustomizedTextEntryControls(*this);

    _inputMethod = method;
    installKeyboard(method->keyboards().front().get());
    // Comes after installKeyboard(), since a new tab bar selects the item of _activeKeyboard.
    rebuildTabs();
    if (_providesOwnCursor) addCursor();
    if (_textFieldIsInternal) {
        addCustomizedTextFieldControls();
        if (_activeKeyboard->requiresTextFieldLabel()) makeTextFieldLabel();
    }
    // Runs once tabs, cursor and label exist, because the keyboard's answer decides which of these
    // parts stay. The character delegate follows it for the same reason: the field itself may have
    // been dropped here.
    customizeForActiveKeyboard();
    becomeCharacterDelegate();
    // Stored only after the style has taken effect; _inputActionSwitchInputMethod() later passes
    // it in again to rebuild the same style in another language.
    _textEntryStyle = style;
    setFocusedControl(nullptr);
    recordLastUsedLanguage(*method, table);
    setNeedsLayout();
}

void GXTextEntryControl::installKeyboard(GXKeyboard* keyboard) {
    // Needs a keyboard and an _inputMethod, both used unchecked. Only the main keys are swapped
    // here; customized controls, the label, tabs and wrapping are separate steps. Afterwards
    // _keyboardControl may be null if the keyboard has no key control.
    _activeKeyboard = pf::Ref<GXKeyboard>(keyboard);
    _activeKeyboard->setTextEntryControl(this);
    _inputMethod->setActiveKeyboard(keyboard);
    if (_keyboardControl) _keyboardControl->removeFromSuperview();
    _keyboardControl = pf::Ref<GXKeyboardControl>(keyboard->keyboardControl());
    if (!_keyboardControl) return;
    _keyboardControl->setName("main keys container");
    // The old keys are already gone from this list, so the index found is the one to insert at.
    // With the popup container at index 3, the new keys take 3 and the container moves to 4, still
    // above them. Without a popup in this control the keys are simply added last.
    const auto& children = subviews();
    auto popup = std::find_if(children.begin(), children.end(), [&](const pf::Ref<GXControl>& child) {
        return _popupKeyboardContainerControl && child.get() == _popupKeyboardContainerControl.get();
    });
    if (popup != children.end())
        insertSubviewAtIndex(_keyboardControl, size_t(popup - children.begin()));
    else
        addSubview(_keyboardControl);
}

void GXTextEntryControl::rebuildTabs() {
    // No bar is wanted for fewer than two keyboards. A bar of two or more tabs is rebuilt when the
    // count differs, so going from 3 keyboards to 2 drops the old bar and builds one with 2 items;
    // with an equal count the bar is kept.
    const size_t n = _inputMethod ? _inputMethod->keyboards().size() : 0;
    if (_tabControl && n <= 1) {
        setTabControl(nullptr);
        // Play/pause steps through the tabs in gxEventAction(), so its message and the
        // registration with the application go when the bar goes.
        if (_playPauseMessage) _playPauseMessage->removeFromSuperview();
        _playPauseMessage = nullptr;
        setPlayPauseRegistration(false);
    } else if (_tabControl && _tabControl->tabItemCount() >= 2 && _tabControl->tabItemCount() != n) {
        setTabControl(nullptr);
    }
    if (_tabControl || n < 2) return;

    auto tabs = pf::make<GXTabControl>();
    tabs->setAcceptsFocus(true);
    for (const auto& keyboard : _inputMethod->keyboards()) {
        auto item = pf::make<GXTabControlItem>();
        item->setLabel(keyboard->switchToThisKeyboardIdentifier());
        // The keyboard's name links the tab back to it: tabControlDidSelectTabItem() switches by
        // this name and selectTabOfActiveKeyboard() matches on it.
        item->setObject(pf::Value(keyboard->name()));
        item->setAccessibilityLabel(keyboard->accessibilityLabel());
        tabs->addTabItem(item);
        if (keyboard == _activeKeyboard) tabs->selectTabItem(item.get());
    }
    setTabControl(tabs);
    // Set after the loop has selected the active keyboard's tab; set earlier, that first selection
    // could come back as a request to switch keyboards.
    tabs->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(this));
    if (!_playPauseMessage) {
        _playPauseMessage = pf::make<GXTextEntryPlayPauseMessage>();
        _playPauseMessage->setName("play pause");
        addSubview(_playPauseMessage);
    }
    // While the control is inactive the registration waits for controlWasActivated().
    if (active()) setPlayPauseRegistration(true);
}

void GXTextEntryControl::setPlayPauseRegistration(bool ignore) {
    // Keyed by an id made for this instance, so that several text-entry controls do not overwrite
    // each other's registration.
    if (GXApplicationInterface* app = application())
        app->registerIgnorePlayPauseForClient(ignore, _uniqueIDForPlayPauseRegistration);
}

// Takes the old bar out of the view before letting go of it. Null leaves the control without a
// bar.
void GXTextEntryControl::setTabControl(pf::Ref<GXTabControl> tabControl) {
    if (_tabControl) _tabControl->removeFromSuperview();
    _tabControl = std::move(tabControl);
    if (!_tabControl) return;
    _tabControl->setName("tabControl");
    addSubview(_tabControl);
}

void GXTextEntryControl::customizeForActiveKeyboard() {
    if (!_activeKeyboard) return;
    // An empty answer means the keyboard changes nothing. Otherwise the list is the complete set
    // of controls to show: parts missing from it are released below, and setControls() receives
    // the list as it is.
    const std::vector<pf::Ref<GXControl>> shown = _activeKeyboard->customizeTextEntryControls(*this);
    if (shown.empty()) return;
    auto isShown = [&](const GXControl* part) {
        return std::any_of(shown.begin(), shown.end(), [&](const pf::Ref<GXControl>& c) { return c.get() == part; });
    };
    if (_textFieldBackground && !isShown(_textFieldBackground.get())) _textFieldBackground = nullptr;
    if (_textFieldLabel && !isShown(_textFieldLabel.get())) _textFieldLabel = nullptr;
    // Cursor and key-event target are cleared before the field is released, so that key events are
    // not sent to a field no longer shown. A field supplied from outside is exempt, because it is
    // not one of this control's subviews. Callers must expect _textField to be null afterwards.
    if (_textFieldIsInternal && _textField && !isShown(_textField.get())) {
        _textField->setShowCursor(false);
        setKeyEventTargetControl(nullptr);
        _textField = nullptr;
    }
    if (_tabControl && !isShown(_tabControl.get())) _tabControl = nullptr;
    setControls(shown);
}

void GXTextEntryControl::addCustomizedTextFieldControls() {
    if (!_activeKeyboard) return;
    // The list is kept because removal works from it and does not ask the keyboard again.
    _customizedTextFieldControls = _activeKeyboard->customizedTextEntryFieldControls();
    for (const auto& control : _customizedTextFieldControls) addSubview(control);
}

void GXTextEntryControl::removeCustomizedTextFieldControls() {
    // With nothing to remove the keyboard is not told either. Otherwise it hears of the removal
    // after the views are gone and the list is empty.
    if (_customizedTextFieldControls.empty()) return;
    for (const auto& control : _customizedTextFieldControls) control->removeFromSuperview();
    _customizedTextFieldControls.clear();
    if (_activeKeyboard) _activeKeyboard->customizedTextFieldControlsWereRemoved();
}

void GXTextEntryControl::makeTextFieldLabel() {
    // _textFieldLabelString is kept even while no label exists, so a keyboard that needs one shows
    // the text set earlier.
    _textFieldLabel = GXTextControl::textControl();
    _textFieldLabel->setName("text field label");
    if (_activeKeyboard)
        _textFieldLabel->setTextWithAttributes(_textFieldLabelString, _activeKeyboard->attributesForTextFieldLabel());
    addSubview(_textFieldLabel);
}

void GXTextEntryControl::removeTextFieldLabel() {
    if (!_textFieldLabel) return;
    _textFieldLabel->removeFromSuperview();
    _textFieldLabel = nullptr;
}

void GXTextEntryControl::becomeCharacterDelegate() {
    if (!_inputMethod || !_textField) return;
    // Collects the characters of all the method's keyboards and their popups, not just of the one
    // shown, so that a character found on another tab can still be typed on a hardware keyboard.
    // It has to be built again when the input method or the field changes.
    std::set<std::string> characters;
    for (const auto& keyboard : _inputMethod->keyboards()) {
        const std::set<std::string> keys = keyboard->keyboardCharacterSet();
        characters.insert(keys.begin(), keys.end());
        if (std::optional<std::set<std::string>> popups = keyboard->allPopupkeyboardsCharacterSet())
            characters.insert(popups->begin(), popups->end());
    }
    _validInputCharacterSet = std::move(characters);
    _textField->setCharacterDelegate(pf::IWeak<GXTextFieldCharacterInputDelegate>(this));
}

void GXTextEntryControl::stopBeingCharacterDelegate() {
    if (_textField) _textField->setCharacterDelegate({});
    _validInputCharacterSet.reset();
}

std::optional<bool> GXTextEntryControl::_shouldIgnoreKeyForTextField(const std::string& key, GXTextFieldControl&) {
    // True means ignore. With a set of "a" and "b", "a" gives false and "c" gives true; without a
    // set every key is ignored.
    return !_validInputCharacterSet || _validInputCharacterSet->count(key) == 0;
}

bool GXTextEntryControl::isRecentsActive() const { return dynamic_cast<GXKeyboardHistory*>(_activeKeyboard.get()); }
bool GXTextEntryControl::canWrapHorizontally() const { return _activeKeyboard && _activeKeyboard->canWrapHorizontally(); }
bool GXTextEntryControl::canWrapVertically() const { return _activeKeyboard && _activeKeyboard->canWrapVertically(); }

void GXTextEntryControl::setCanWrapHorizontally(bool wraps) {
    // The value is kept along with a note that the client chose it, so that
    // giveWrappingToActiveKeyboard() can pass it to a keyboard that becomes active later.
    _shouldWrapHorizontally = wraps;
    if (_activeKeyboard) _activeKeyboard->setCanWrapHorizontally(wraps);
    _clientHasSpecifiedHorizontalWrapping = true;
}

void GXTextEntryControl::setCanWrapVertically(bool wraps) {
    _shouldWrapVertically = wraps;
    if (_activeKeyboard) _activeKeyboard->setCanWrapVertically(wraps);
    _clientHasSpecifiedVerticalWrapping = true;
}

void GXTextEntryControl::giveWrappingToActiveKeyboard() {
    if (!_activeKeyboard) return;
    // An axis the client has not set is skipped, which leaves the keyboard its own wrapping there.
    if (_clientHasSpecifiedHorizontalWrapping) _activeKeyboard->setCanWrapHorizontally(_shouldWrapHorizontally);
    if (_clientHasSpecifiedVerticalWrapping) _activeKeyboard->setCanWrapVertically(_shouldWrapVertically);
}

void GXTextEntryControl::startSpinning() {
    if (_activeKeyboard) _activeKeyboard->startSpinning();
}

void GXTextEntryControl::stopSpinning() {
    if (_activeKeyboard) _activeKeyboard->stopSpinning();
}

void GXTextEntryControl::switchToKeyboardNamedFocusOnKeyboardAfterSwitch(const std::optional<std::string>& name, bool focus) {
    // Without a name nothing happens. Otherwise the switch goes through the action dispatcher, so
    // that it gets the same popup handling as a switch made by a key.
    if (!name) return;
    invokeInputActionWithDictionary(pf::Value::dictionary({{kGXInputActionKey, "_inputActionSwitchKeyboard:"},
                                                           {kGXSwitchKeyboardParameterKey, *name},
                                                           {kGXFocusKeyboardParameterKey, focus}}));
}

// MARK: The text field

void GXTextEntryControl::setTextField(pf::Ref<GXTextFieldControl> field) {
    // The old field has to let go of this control as its delegate before it is replaced.
    // becomeCharacterDelegate() below then attaches to the new one.
    stopBeingCharacterDelegate();
    // Only a field made by this control sits in its view, together with a background, a label and
    // the keyboard's extra controls. All of these go with it, since a field from outside is placed
    // and decorated by its owner.
    if (_textFieldIsInternal) {
        removeCustomizedTextFieldControls();
        if (_textField) _textField->removeFromSuperview();
        if (_textFieldBackground) _textFieldBackground->removeFromSuperview();
        _textFieldBackground = nullptr;
        if (_activeKeyboard && _activeKeyboard->requiresTextFieldLabel()) removeTextFieldLabel();
    }
    setKeyEventTargetControl(nullptr);
    if (_textField) _textField->setShowCursor(false);
    _textField = std::move(field);
    _textFieldIsInternal = false;
    // The limit set on this control carries over to the new field.
    if (_textField) _textField->setTextLengthLimit(_textLengthLimit);
    becomeCharacterDelegate();
    // An open remote prompt still shows the old field's text, so it is sent the new one.
    deviceKeyboardUpdate(true);
}

void GXTextEntryControl::setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate> delegate) {
    if (_textField) _textField->setDelegate(std::move(delegate));
}

pf::IRef<GXTextFieldDelegate> GXTextEntryControl::textFieldDelegate() const {
    return _textField ? _textField->delegate() : pf::IRef<GXTextFieldDelegate>();
}

// The same text doubles as the sub text of the remote prompt, where it replaces what
// setDeviceKeyboardTitleSubText() set; the later of the two calls wins there.
void GXTextEntryControl::setTextFieldLabel(const std::optional<std::string>& label) {
    _textFieldLabelString = label.value_or("");
    if (_textFieldLabel && _activeKeyboard)
        _textFieldLabel->setTextWithAttributes(_textFieldLabelString, _activeKeyboard->attributesForTextFieldLabel());
    _deviceKeyboardMessage->setSubText(_textFieldLabelString);
    deviceKeyboardUpdate(true);
    setNeedsLayout();
}

void GXTextEntryControl::setInitialText(const std::optional<std::string>& text) {
    const std::string initial = text.value_or("");
    // Checked before the field is touched, so a text that is too long leaves the old one standing.
    // With a limit of 4, "12345" is refused with a sound and "1234" goes in. A limit below 1 skips
    // the check.
    if (_textField && _textField->textLengthLimit() >= 1 &&
        pf::decomposedLength(initial) > size_t(_textField->textLengthLimit())) {
        GXSoundHandler::playSound(17);
        return;
    }
    pf::Ref<GXTextEntryControl> protectedThis(this);
    // Emptied first because editText() acts like typing and adds to what is there.
    if (_textField) _textField->setString({});
    GXAXSetInitialText(this, initial);
    editText(initial, true);
    // Also closes an open popup, since setFocusToGlyphNamed() starts by dismissing it.
    setFocusToGlyphNamed("Clear");
}

void GXTextEntryControl::reset() {
    if (_inputMethod) _inputMethod->flushText();
    editText({}, false);
    setFocusedControl(nullptr);
}

void GXTextEntryControl::setShowUserEnteredText(bool show) {
    _showUserEnteredText = show;
    if (_textField) _textField->setUseSecureText(!show);
    // Hiding the text turns the typing history off as well. Showing the text again does not turn
    // it back on; that takes another call to setDisplayTextEntryHistory().
    if (!show) setDisplayTextEntryHistory(false);
}

void GXTextEntryControl::setTextLengthLimit(int32_t limit) {
    // 0 and negative values become -1, while 4 stays 4. The value is stored here too, because
    // setTextField() hands it to the next field.
    _textLengthLimit = limit < 1 ? -1 : limit;
    if (_textField) _textField->setTextLengthLimit(_textLengthLimit);
}

// Ends the entry just as the keyboard's own end key does, including the sound and the saving of
// the history.
void GXTextEntryControl::completeTextEntry() { _inputActionEscape(pf::Value::dictionary()); }

// The control's own edits go straight into the field through its key-event entry: the
// application's queue drops what arrives while it is blocked, and the trailing-dot removal and
// the held-key replacement must land before the characters that follow them.
void GXTextEntryControl::editText(const std::string& characters, bool obscure) {
    // The field's reaction to the key may release this control, so a reference is held until the
    // method returns.
    pf::Ref<GXTextEntryControl> protectedThis(this);
    auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(
        kGXKeyEvent, kGXEventValueButtonDown, GXCurrentTimeInSeconds(), kOwnKeyEventOriginator,
        pf::Value::dictionary({{kGXKeyEventCharactersKey, characters}, {kGXKeyEventImmediatelyObscureCharactersKey, obscure}}));
    // The local reference keeps the field alive through its own key handling, even if that
    // replaces or drops _textField.
    if (pf::Ref<GXTextFieldControl> field = _textField) (void)field->gxKeyEvent(*event);  // An empty text changes nothing.
    setNeedsLayout();
}

// MARK: Typing history

struct GXTextEntryControl::HistoryLists {
    static std::optional<std::vector<std::string>> orStored(const std::optional<std::vector<std::string>>& given,
                                                            const std::optional<std::string>& stored) {
        // A given list wins, even an empty one. Otherwise the stored name becomes a list of one.
        // With neither the answer is nullopt, and the callers then delete nothing.
        if (given) return given;
        if (!stored) return std::nullopt;
        return std::vector<std::string>{*stored};
    }
};

void GXTextEntryControl::setDisplayTextEntryHistory(bool display) {
    if (display == _displayTextEntryHistory) return;
    _displayTextEntryHistory = display;
    if (!_inputMethod) return;
    // The method's list of keyboards changes first, then the shown keyboard, then the tabs, which
    // are counted from that list. The flag passed is the combined one, so asking for history on a
    // secure field still adds no history keyboard.
    _inputMethod->setIncludeHistoryKeyboard(showsHistoryKeyboard());
    // The history keyboard may be the one shown; it goes with its tab.
    if (!showsHistoryKeyboard() && isRecentsActive()) installKeyboard(_inputMethod->keyboards().front().get());
    rebuildTabs();
}

// A secure field never offers what was typed before, whatever turned the history on again.
bool GXTextEntryControl::showsHistoryKeyboard() const { return _displayTextEntryHistory && _showUserEnteredText; }

void GXTextEntryControl::displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                                             const std::vector<std::string>& behaviors) {
    if (!_inputMethod) return;
    // The lists go to the history keyboards of the current input method and are not kept in this
    // control.
    for (const auto& keyboard : _inputMethod->keyboards())
        if (auto* history = dynamic_cast<GXKeyboardHistory*>(keyboard.get()))
            history->displayTextEntryHistoryForClientsTextEntryBehaviors(clients, behaviors);
}

void GXTextEntryControl::setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                                    const std::optional<std::string>& behavior) {
    // The pair serves as the default for later saves and deletions that name no client or behavior
    // of their own.
    _textEntryHistoryClient = client;
    _textEntryHistoryBehavior = behavior;
}

void GXTextEntryControl::saveTextEntryHistory() {
    if (_displayTextEntryHistory) saveText();
}

void GXTextEntryControl::saveTextEntryHistoryUsingClientTextEntryBehavior(const std::optional<std::string>& client,
                                                                          const std::optional<std::string>& behavior) {
    // With history off the given pair is not even stored. With it on, the pair replaces the stored
    // one and stays for later calls, nullopt included.
    if (!_displayTextEntryHistory) return;
    setTextEntryHistoryClientTextEntryBehavior(client, behavior);
    saveText();
}

void GXTextEntryControl::saveText() {
    // Secure text is never kept, whatever turned the history on again.
    if (!_showUserEnteredText || !_textEntryHistoryClient || !_textEntryHistoryBehavior || !_textField) return;
    // Only the saved copy is trimmed and the field keeps its spaces: "  news " is saved as "news",
    // and a text of nothing but spaces is not saved.
    const std::string text = pf::trim(_textField->stringValue(), pf::CharacterSet::Whitespace);
    if (text.empty()) return;
    GXTextEntryHistory::sharedInstance()->setHistoryItem(text, {*_textEntryHistoryClient}, {*_textEntryHistoryBehavior});
}

void GXTextEntryControl::deleteTextEntryHistoryItemForTextEntryHistoryClientsTextEntryBehaviors(
    const std::string& item, const std::optional<std::vector<std::string>>& clients,
    const std::optional<std::vector<std::string>>& behaviors) {
    const auto c = HistoryLists::orStored(clients, _textEntryHistoryClient);
    const auto b = HistoryLists::orStored(behaviors, _textEntryHistoryBehavior);
    // Both lists must be known. If one is missing, the deletion is dropped and not widened to all
    // clients or behaviors.
    if (!c || !b) return;
    GXTextEntryHistory::sharedInstance()->deleteHistoryItem(item, *c, *b);
}

void GXTextEntryControl::deleteAllHistoryItemsForClients(const std::optional<std::vector<std::string>>& clients) {
    const auto c = HistoryLists::orStored(clients, _textEntryHistoryClient);
    if (!c) return;
    GXTextEntryHistory::sharedInstance()->deleteAllHistoryItemsForClients(*c);
}

// MARK: Focus and the cursor

void GXTextEntryControl::addCursor() {
    // An existing cursor is reused, so calling this again just puts it back behind this control's
    // other subviews.
    if (!_cursor) {
        _cursor = pf::make<GXCursorControl>();
        _cursor->setCursorStyle(GXCursorControl::kTextEntryStyle);
        _cursor->setName("text entry cursor");
    }
    putCursorInto(*this);
}

void GXTextEntryControl::removeCursor() {
    if (!_cursor) return;
    _cursor->removeFromSuperview();
    _cursor = nullptr;
}

void GXTextEntryControl::putCursorInto(GXControl& parent) {
    if (!_cursor) return;
    // Already first in the right parent, the cursor is left alone, which spares it a removal and
    // reinsertion. Index 0 keeps it behind the keys it marks.
    if (_cursor->superview() == &parent && !parent.subviews().empty() && parent.subviews().front() == _cursor) return;
    pf::Ref<GXCursorControl> cursor = _cursor;
    cursor->removeFromSuperview();
    parent.insertSubviewAtIndex(cursor, 0);
}

void GXTextEntryControl::setProvidesOwnFocusCursor(bool provides) {
    if (provides == _providesOwnCursor) return;
    _providesOwnCursor = provides;
    if (provides)
        addCursor();
    else
        removeCursor();
}

bool GXTextEntryControl::setFocusToGlyphNamed(const std::string& name) {
    dismissPopupKeyboard();
    if (!_keyboardControl) return false;
    // Focus first enters the key control and then moves on to the glyph. The cursor is inactive in
    // between, so that it does not follow to the stop on the way.
    if (_cursor) _cursor->setCursorInactive(true);
    setFocusedControl(_keyboardControl.get());
    // When no glyph has this name the answer is false, but the focus has still moved to the main
    // keys.
    const bool found = _keyboardControl->setFocusToGlyphNamed(name);
    if (_cursor) _cursor->setCursorInactive(false);
    return found;
}

bool GXTextEntryControl::focusIsAtRightEdge() const {
    // The focused part is asked in order: tabs, popup, main keys. With 3 tabs the edge is index 2.
    // The test for a count above 0 keeps an empty bar, where the right side would be -1, from
    // matching an index of -1.
    if (_tabControl && focusedControl() == _tabControl.get())
        return _tabControl->tabItemCount() > 0 && _tabControl->selectedTabItemIndex() == int32_t(_tabControl->tabItemCount()) - 1;
    if (_popupKeyboardControl) return _popupKeyboardControl->focusIsAtRightEdge();
    return _keyboardControl && _keyboardControl->focusIsAtRightEdge();
}

bool GXTextEntryControl::focusIsOnActionKeys() const {
    // Focus is nested: this control focuses the key control, which in turn focuses one of its
    // containers. Both levels have to match.
    return _keyboardControl && focusedControl() == _keyboardControl.get() && _keyboardControl->actionKeysContainer() &&
           _keyboardControl->focusedControl() == _keyboardControl->actionKeysContainer();
}

pf::Point GXTextEntryControl::keyboardFocus() const {
    // An x of -1 is the callers' sign for no focused key. Having no key control at all gives (0,
    // 0) instead.
    return _keyboardControl ? _keyboardControl->focusedPoint() : pf::Point{0, 0};
}

void GXTextEntryControl::setKeyboardFocus(pf::Point point) {
    // A keyboard without a key control leaves the tabs as the place for the focus.
    if (!_keyboardControl) {
        if (_tabControl) setFocusedControl(_tabControl.get());
        return;
    }
    setFocusedControl(_keyboardControl.get());
    // With an x of -1 the key control receives the focus but is not told which key to take.
    if (point.x != -1) (void)_keyboardControl->setFocusedPoint(point);  // A point off the keys keeps the focus.
}

void GXTextEntryControl::setDisplayPlayPauseMessage(bool display) {
    // Without a message the call is dropped before the flag changes, so the same value can still
    // take effect once there is one.
    if (display == _displayPlayPauseMessage || !_playPauseMessage) return;
    _displayPlayPauseMessage = display;
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(pf::Value(display ? 0.0 : 1.0));
    fade->setToValue(pf::Value(display ? 1.0 : 0.0));
    fade->setTimingFunction(pf::TimingFunction::easeOut());
    fade->setDuration(0.25);
    // The message's own opacity is not changed here, so the finished animation has to stay in
    // place or the old opacity would return. The fixed animation key lets a new fade replace the
    // one before it.
    fade->setFillMode(pf::FillMode::Forwards);
    fade->setRemovedOnCompletion(false);
    _playPauseMessage->addAnimationForKey(fade, "fadeInOutAnimation");
}

void GXTextEntryControl::bindDisplayPlayPauseMessageToObjectWithKeyPath(pf::Object& object, const std::string& keyPath) {
    static const std::string name = "displayPlayPauseMessage";
    if (!_bindingAdaptor) _bindingAdaptor = KRXBindingAdaptor::bindingAdaptorForObject(*this);
    // The control owns the adaptor and the adaptor keeps this callback. A strong reference to the
    // control here would close the circle and keep both alive.
    pf::Weak<GXTextEntryControl> weakSelf(this);
    _bindingAdaptor->establishBinding(name, object, keyPath, {}, [weakSelf] {
        if (auto self = weakSelf.strongRef())
            self->setDisplayPlayPauseMessage(self->_bindingAdaptor->valueForBinding(name).boolValue());
    });
}

// MARK: Layout

void GXTextEntryControl::layoutSubcontrols() {
    // All positions come from the active keyboard, so a switch of keyboard needs a new layout
    // pass. Without a keyboard the parts get an empty frame.
    GXKeyboard* keyboard = _activeKeyboard.get();
    auto frameOf = [&](pf::Rect (GXKeyboard::*hook)()) { return keyboard ? (keyboard->*hook)() : pf::Rect(); };
    if (_playPauseMessage) _playPauseMessage->setFrame(frameOf(&GXKeyboard::playPauseFrame));
    if (_keyboardControl) _keyboardControl->setFrame(frameOf(&GXKeyboard::keyboardControlFrame));
    if (_tabControl) _tabControl->setFrame(frameOf(&GXKeyboard::tabControlFrame));
    // A field from outside keeps the frame its owner gave it.
    if (_textFieldIsInternal) {
        if (_textFieldLabel) _textFieldLabel->setFrame(frameOf(&GXKeyboard::textFieldLabelFrame));
        if (_textFieldBackground) _textFieldBackground->setFrame(frameOf(&GXKeyboard::textFieldBackgroundFrame));
        if (_textField) _textField->setFrame(frameOf(&GXKeyboard::textFieldFrame));
    }
    if (GXControl* spinner = firstControlNamed("spinner")) spinner->setFrame(frameOf(&GXKeyboard::spinnerFrame));
}

// The offered size is ignored. The answer reaches from the origin to the farthest right and bottom
// edges of the keyboard's parts: keys 800 wide at x 0 and tabs 900 wide at x 100 give a width of
// 1000.
pf::Size GXTextEntryControl::sizeThatFits(pf::Size) const {
    GXKeyboard* keyboard = _activeKeyboard.get();
    if (!keyboard) return {0, 0};
    double maxX = 0, maxY = 0;
    for (const pf::Rect& r : {keyboard->playPauseFrame(), keyboard->keyboardControlFrame(), keyboard->candidatesContainerFrame(),
                              keyboard->tabControlFrame(), keyboard->textFieldBackgroundFrame(), keyboard->textFieldLabelFrame()}) {
        // A part without any extent may still have an offset, which must not enlarge the result.
        if (r.size.width <= 0 && r.size.height <= 0) continue;
        maxX = std::max(maxX, r.origin.x + r.size.width);
        maxY = std::max(maxY, r.origin.y + r.size.height);
    }
    return {maxX, maxY};
}

// MARK: Lifecycle

void GXTextEntryControl::controlWasActivated() {
    if (_tabControl) setPlayPauseRegistration(true);
    GXControl::controlWasActivated();
}

void GXTextEntryControl::controlWasDeactivated() {
    if (GXApplicationInterface* app = application()) app->unregisterIgnorePlayPauseForClient(_uniqueIDForPlayPauseRegistration);
    GXControl::controlWasDeactivated();
}

void GXTextEntryControl::controlWasFocused() {
    GXControl::controlWasFocused();
    if (_managesRemoteKeyboard) displayRemoteKeyboard();
    // This is a setting of the whole application, so controlWasUnfocused() has to turn it off
    // again.
    if (GXApplicationInterface* app = application()) app->setWantsSpaceCharacters(true);
    if (_textField) _textField->setShowCursor(true);
}

void GXTextEntryControl::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (_managesRemoteKeyboard) deviceKeyboardClose();
    if (GXApplicationInterface* app = application()) app->setWantsSpaceCharacters(false);
    if (_textField) _textField->setShowCursor(false);
}

std::string GXTextEntryControl::accessibilityLabel() const {
    return _textFieldLabel ? _textFieldLabel->accessibilityLabel() : std::string();
}

std::string GXTextEntryControl::accessibilityValue() const {
    // Asks for the field's accessibility label and not its string, leaving it to the field what
    // may be read out.
    return _textField ? _textField->accessibilityLabel() : std::string();
}

std::string GXTextEntryControl::accessibilityScreenContent() const {
    return _playPauseMessage ? _playPauseMessage->accessibilityLabel() : std::string();
}

// MARK: Tabs

// Left empty on the box: the keyboard changes only once a tab is selected.
void GXTextEntryControl::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) {}
// Left empty on the box: the keyboard makes its tabs once and never changes them.
void GXTextEntryControl::tabControlDidChangeNumberOfTabItems(GXTabControl&) {}

void GXTextEntryControl::tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) {
    // If the user is moving along the tab bar, the focus stays there. If the selection came from
    // elsewhere, such as play/pause pressed while on the keys, it goes to the new keyboard's keys.
    const bool tabsFocused = focusedControl() == &tabControl;
    switchToKeyboardNamedFocusOnKeyboardAfterSwitch(item.object().stringValue(), !tabsFocused);
}

void GXTextEntryControl::selectTabOfActiveKeyboard() {
    if (!_tabControl || !_activeKeyboard) return;
    pf::IRef<GXTabControlDelegate> delegate = _tabControl->tabControlDelegate();
    // The delegate is detached during the selection. Otherwise matching the tab to the keyboard
    // would be reported as a new choice and start another keyboard switch.
    _tabControl->setTabControlDelegate({});
    for (const auto& item : _tabControl->tabItems())
        if (item->object().stringValue() == _activeKeyboard->name()) _tabControl->selectTabItem(item.get());
    _tabControl->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(this));
    (void)delegate;
}

// MARK: Events

bool GXTextEntryControl::gxEventAction(GXEvent& event) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    // An open popup sees the event first, and the main keyboard is asked only while no popup is
    // open. The local references keep the keyboard alive if handling the event closes or replaces
    // it.
    if (pf::Ref<GXKeyboard> popup = _popupKeyboard) {
        if (popup->handleEvent(event)) return true;
    }
    if (!_popupKeyboard && _activeKeyboard) {
        pf::Ref<GXKeyboard> keyboard = _activeKeyboard;
        if (keyboard->handleEvent(event)) return true;
    }
    const int32_t action = event.remoteAction();
    const bool fromKeyboard = event.originator() == kGXEventOriginatorKeyboard;
    // With a popup open, or for the select action, the key stands for choosing the focused key and
    // is posted again as a press of the remote. The new event has the remote as originator, so it
    // does not match this test a second time. The execute key without a popup ends the entry.
    if (fromKeyboard && (action == kGXRemotePlayPauseSelectButton || action == kGXExecuteKey)) {
        if (_popupKeyboard || action == kGXRemotePlayPauseSelectButton) {
            if (GXApplicationInterface* app = application())
                app->postEvent(GXEvent::eventWithActionValueAtTimeOriginator(kGXRemotePlayPauseSelectButton, kGXEventValueButtonDown,
                                                                             GXCurrentTimeInSeconds(), kGXEventOriginatorRemote));
        } else {
            _inputActionEscape(pf::Value::dictionary());
        }
        return true;
    }
    // The event counts as handled even if no popup could be opened.
    if (fromKeyboard && event.value() == kGXEventValueKeyHeld) {
        (void)openPopupKeyboard(&event, true);
        return true;
    }
    if (action == kGXRemotePlayPauseButton || action == kGXRemotePause || action == kGXRemotePlay) {
        const bool spaceBar = fromKeyboard && event.eventDictionary()[kGXHIDKeyCodeKey].intValue() == kSpaceBarUsage;
        if (!spaceBar && _tabControl && _tabControl->tabItemCount() > 0) {
            // Wraps after the last tab: with 3 tabs and index 2 selected, (2 + 1) % 3 gives 0. The
            // selection then reaches tabControlDidSelectTabItem(), which switches the keyboard.
            const int32_t next = (_tabControl->selectedTabItemIndex() + 1) % int32_t(_tabControl->tabItemCount());
            _tabControl->selectTabItemAtIndex(next);
        }
        return true;
    }

    const bool repeating = isRepeating(event);
    // 1 is left, 2 right, 3 up and 4 down. 0 means the event moves nothing, which skips the edge
    // handling below.
    int32_t direction = 0;
    switch (action) {
    case kGXRemoteMenuButton:
        // The menu button first closes the popup, and goes on to the base class only when none is
        // open.
        if (_popupKeyboard) {
            closePopupKeyboard();
            return true;
        }
        break;
    case kGXRemoteUpButton:
    case kGXRemoteTouchUp:
        // Moving up or down leaves the popup for good: closePopupKeyboard() alone keeps the wish
        // to reopen, so the flag is cleared too and the next keyboard switch does not bring a
        // popup back.
        if (repeating && _popupKeyboard) {
            closePopupKeyboard();
            _displayPopupKeyboardAfterKeyboardSwitch = false;
            return true;
        }
        if (repeating) direction = 3;
        break;
    case kGXRemoteDownButton:
    case kGXRemoteTouchDown:
        if (repeating && _popupKeyboard) {
            closePopupKeyboard();
            _displayPopupKeyboardAfterKeyboardSwitch = false;
            return true;
        }
        // Going down from the tabs returns to the key remembered when the focus left the main
        // keys.
        if (repeating && _tabControl && focusedControl() == _tabControl.get()) {
            setKeyboardFocus(_focusedMainKeyRemembery);
            return true;
        }
        if (repeating) direction = 4;
        break;
    case kGXRemoteLeftButton:
    case kGXRemoteTouchLeft:
        if (repeating) direction = 1;
        break;
    case kGXRemoteRightButton:
    case kGXRemoteTouchRight:
        if (repeating) direction = 2;
        break;
    case kGXRemoteContextMenu:
        // The button's release comes as its own event; only the press opens.
        if (event.value() == kGXEventValueButtonDown) (void)openPopupKeyboard(nullptr, true);
        return true;
    default:
        break;
    }

    if (repeating && direction != 0 && _keyboardControl && focusedControl() == _keyboardControl.get() &&
        _keyboardControl->keyboardFocusIsAtEdge(direction)) {
        // The focus is about to leave the keys for the tabs. The key is noted here so that moving
        // down again finds it.
        if (direction == 3 && !canWrapVertically() && _tabControl) _focusedMainKeyRemembery = _keyboardControl->focusedPoint();
        // A held button stops at the edge; it takes a fresh press to leave the keys.
        if (event.value() == kGXEventValueRepeat) return true;
        // Directions 1 and 2 are horizontal, 3 and 4 vertical. Where that axis wraps, the event
        // ends here and the focus does not leave the keys.
        const bool wraps = direction <= 2 ? canWrapHorizontally() : canWrapVertically();
        if (wraps) return true;
    }

    // Measured before the base class handles the event. If typing made the text longer, say from 3
    // to 4 characters, the user has gone on without the popup and it is dismissed. A deletion or
    // an ignored key leaves it open.
    const size_t before = textLength(_textField.get());
    const bool handled = GXControl::gxEventAction(event);
    if (fromKeyboard && _popupKeyboard && textLength(_textField.get()) > before) dismissPopupKeyboard();
    return handled;
}

// MARK: Key actions

void GXTextEntryControl::invokeInputActionWithDictionary(const pf::Value& dictionary) {
    using Action = void (GXTextEntryControl::*)(const pf::Value&);
    // Keys name their action by these strings. A new action must be entered here to be reachable,
    // because a name that is not found is dropped without a sound or a message.
    static const std::map<std::string, Action> kActions = {
        {"_inputActionAppendText:", &GXTextEntryControl::_inputActionAppendText},
        {"_inputActionAppendCandidate:", &GXTextEntryControl::_inputActionAppendCandidate},
        {"_inputActionClearText:", &GXTextEntryControl::_inputActionClearText},
        {"_inputActionDeleteText:", &GXTextEntryControl::_inputActionDeleteText},
        {"_inputActionSwitchKeyboard:", &GXTextEntryControl::_inputActionSwitchKeyboard},
        {"_inputActionSwitchInputMethod:", &GXTextEntryControl::_inputActionSwitchInputMethod},
        {"_inputActionEscape:", &GXTextEntryControl::_inputActionEscape},
    };
    const pf::Value& name = dictionary[kGXInputActionKey];
    if (!name.isString()) return;
    auto found = kActions.find(name.stringValue());
    if (found == kActions.end()) return;
    pf::Ref<GXTextEntryControl> protectedThis(this);
    // A variant chosen from a held key's popup replaces the key's own character; the popup closes
    // (and with it the held-key state) before the action runs.
    _replaceHeldCharacter = _popupKeyboard && _isFromBTTriggeredPopUp && !_squelchDeleteCharacterFromBTAppend;
    // A key chosen closes the popup unless it stays for the next choice; a keyboard switch is no
    // choice and carries the popup over to the new keyboard.
    const bool switchesKeyboard = found->first == "_inputActionSwitchKeyboard:";
    if (_popupKeyboard && !switchesKeyboard && !_popupKeyboard->popupKeyboardShouldRemainDisplayedAfterCharacterSelection())
        closePopupKeyboard();
    (this->*found->second)(dictionary);
    // Cleared for the actions that did not use it up, so that a later append does not remove a
    // character.
    _replaceHeldCharacter = false;
}

void GXTextEntryControl::_inputActionAppendText(const pf::Value& dictionary) {
    const std::string text = dictionary[kGXAppendTextParameterKey].stringValue();
    // A domain key pressed after a dot first deletes that dot, so that a label starting with one
    // does not leave two in a row: "site." and ".com" become "site.com". The comparison uses the
    // localized labels, as these are the texts the keys append.
    if (_textField && pf::hasSuffix(_textField->stringValue(), ".")) {
        for (const char* label : {"TextInputCOMLabel", "TextInputNETLabel", "TextInputEDULabel", "TextInputORGLabel"})
            if (text == GXLocalizedString(label)) {
                _inputActionDeleteText(pf::Value::dictionary());
                break;
            }
    }
    GXSoundHandler::playSound(11);
    if (_replaceHeldCharacter && _textField) {
        // The held key has already typed its plain character. Cutting whole composed sequences
        // removes it together with any combining marks and does not split a UTF-8 character. With
        // "cafe" and a held "e", the text is cut to "caf" and choosing "é" gives "café".
        std::vector<std::string> sequences = pf::composedCharacterSequences(_textField->stringValue());
        if (!sequences.empty()) sequences.pop_back();
        std::string kept;
        for (const auto& sequence : sequences) kept += sequence;
        _textField->setString(kept);
        _replaceHeldCharacter = false;
    }
    editText(text, false);
    if (_inputMethod) _inputMethod->flushText();
    _displayPopupKeyboardAfterKeyboardSwitch = false;
}

void GXTextEntryControl::_inputActionAppendCandidate(const pf::Value& dictionary) {
    GXSoundHandler::playSound(11);
    if (!_inputMethod) return;
    const std::string text = dictionary[kGXAppendTextParameterKey].stringValue();
    (void)_inputMethod->inputText(&text);  // What it composes stays the method's.
}

void GXTextEntryControl::_inputActionClearText(const pf::Value&) {
    GXSoundHandler::playSound(11);
    // Flushed before the field is cleared, so that a composition in progress does not outlast the
    // clearing.
    if (_inputMethod) _inputMethod->flushText();
    editText(kClearDisplayCharacter, false);
}

void GXTextEntryControl::_inputActionDeleteText(const pf::Value&) {
    // The input method may still hold text being composed and is asked first. If it deleted
    // something there, the field is left untouched. Otherwise the field loses its last character,
    // or a different sound marks that it was already empty.
    if (_inputMethod && _inputMethod->deleteText()) {
        GXSoundHandler::playSound(13);
        return;
    }
    if (_textField && !_textField->stringValue().empty()) {
        GXSoundHandler::playSound(13);
        editText(kDeleteCharacterCharacter, false);
    } else {
        GXSoundHandler::playSound(17);
    }
    // Deleting from within a held key's popup may already have removed that key's character. A
    // variant chosen afterwards is then only added: "cafe" becomes "caf", and "é" must not cost
    // the "f" as well.
    if (_popupKeyboard && _isFromBTTriggeredPopUp) _squelchDeleteCharacterFromBTAppend = true;
}

void GXTextEntryControl::_inputActionSwitchKeyboard(const pf::Value& dictionary) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    const std::string name = dictionary[kGXSwitchKeyboardParameterKey].stringValue();
    const bool focus = dictionary[kGXFocusKeyboardParameterKey].boolValue();
    // Noted so that the new keyboard can start at the same point. Points on the history keyboard
    // are left out, so coming back from it restores the last place on the ordinary keys.
    if (!isRecentsActive()) {
        const pf::Point point = keyboardFocus();
        if (point.x != -1) _focusedMainKeyRemembery = point;
    }
    if (!_inputMethod) return;
    pf::Ref<GXKeyboard> target;
    for (const auto& keyboard : _inputMethod->keyboards())
        if (keyboard->name() == name) {
            target = keyboard;
            break;
        }
    // An unknown name ends here, before the sound and before any control is touched.
    if (!target) return;

    GXSoundHandler::playSound(11);
    pf::Ref<GXKeyboard> outgoing = _activeKeyboard;
    // The same take-down order as in setTextEntryStyle(). The input method stays, however, so the
    // set of valid characters does not have to be rebuilt.
    if (_textFieldIsInternal) {
        removeCustomizedTextFieldControls();
        if (outgoing && outgoing->requiresTextFieldLabel()) removeTextFieldLabel();
    }
    if (outgoing) outgoing->removeCustomizedTextEntryControls(*this);
    installKeyboard(target.get());
    giveWrappingToActiveKeyboard();
    // With a popup open the cursor belongs among the popup's keys and is not pulled back.
    if (_cursor && !_popupKeyboardControl) putCursorInto(*this);
    if (_textFieldIsInternal) {
        addCustomizedTextFieldControls();
        if (_activeKeyboard->requiresTextFieldLabel()) makeTextFieldLabel();
    }
    customizeForActiveKeyboard();

    if (focus) {
        if (_cursor) _cursor->setCursorInactive(true);
        setKeyboardFocus(_focusedMainKeyRemembery);
        if (_cursor) _cursor->setCursorInactive(false);
    } else if (_tabControl) {
        setFocusedControl(_tabControl.get());
    }

    // The old popup is carried over the switch as a placeholder above the dimmed new keys, until
    // schedulePopupSwap() replaces it with the one belonging to the new keyboard.
    if (_popupKeyboard && _popupKeyboardContainerControl) {
        pf::Ref<GXDropShadowControl> frame = _popupKeyboardContainerControl;
        // Only a container inside this control has to be stacked anew. One hosted by the parent
        // view already lies above this whole control.
        if (frame->superview() == this) {
            frame->removeFromSuperview();
            const auto& children = subviews();
            auto keys = std::find(children.begin(), children.end(), pf::Ref<GXControl>(_keyboardControl));
            // Directly above the keys: with the keys at index 2 the container goes to 3.
            insertSubviewAtIndex(frame, keys == children.end() ? children.size() : size_t(keys - children.begin()) + 1);
            setFocusedControl(frame.get());
        }
        if (_popupKeyboardControl) putCursorInto(*_popupKeyboardControl);
        if (_keyboardControl) _keyboardControl->setAlpha(0.5);
        schedulePopupSwap();
    } else if (_displayPopupKeyboardAfterKeyboardSwitch) {
        // No popup is open, but one is still wanted because the last attempt found none for the
        // focused key. The new keyboard is asked in its turn.
        schedulePopupSwap();
    } else if (_keyboardControl) {
        _keyboardControl->setAlpha(1.0);
    }
    // The switch may have been made by a key or by a call and not by the tab bar, so the bar is
    // brought into line at the end.
    selectTabOfActiveKeyboard();
    if (GXControl* parent = superview()) parent->setNeedsLayout();
    setNeedsLayout();
}

void GXTextEntryControl::_inputActionSwitchInputMethod(const pf::Value&) {
    const std::vector<std::string> keys = languageKeys();
    const std::optional<std::string> last = lastUsedLanguage();
    auto at = last ? std::find(keys.begin(), keys.end(), *last) : keys.end();
    // The search starts just behind the last used language. It starts at 0 if that language is
    // unknown or is the final entry.
    const size_t start = at == keys.end() || at + 1 == keys.end() ? 0 : size_t(at - keys.begin()) + 1;
    std::optional<std::string> chosen;
    for (size_t i = start; i < keys.size() && !chosen; ++i)
        if (languageEnabled(keys[i])) chosen = keys[i];
    const size_t end = at == keys.end() ? 0 : size_t(at - keys.begin()) + 1;
    // The second part of the round, up to and including the last used language. With keys A, B, C
    // and B last used, the order tried is C, A, B, so B is kept if no other is enabled. When the
    // first loop began at 0 it has seen the whole list and this one does not run.
    for (size_t i = 0; i < std::min(end, start) && !chosen; ++i)
        if (languageEnabled(keys[i])) chosen = keys[i];
    // Stored before the style is set again, because languageForStyle() reads the choice from
    // there.
    if (chosen) setLastUsedLanguage(*chosen);

    setTextEntryStyle(_textEntryStyle);
    // setTextEntryStyle() has dropped the focus. Putting it back on the switch key lets the user
    // press again for the next language.
    setFocusToGlyphNamed(kGXSwitchInputGlyphName);
    giveWrappingToActiveKeyboard();
    if (GXControl* parent = superview()) parent->setNeedsLayout();
}

void GXTextEntryControl::_inputActionEscape(const pf::Value&) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    GXSoundHandler::playSound(14);
    // Saved before the execute character is sent, as the field's reaction to that character may
    // end the entry or change the text.
    saveTextEntryHistoryUsingClientTextEntryBehavior(_textEntryHistoryClient, _textEntryHistoryBehavior);
    editText(kExecuteCharacter, false);
}

// MARK: Popup keyboards

bool GXTextEntryControl::openPopupKeyboard(GXEvent* heldKeyEvent, bool feedback) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    // Without feedback a refusal is silent; swapPopupKeyboard() uses that, since it acts after a
    // delay and not directly on a key press.
    auto refuse = [&](int32_t sound) {
        if (feedback) GXSoundHandler::playSound(sound);
        return false;
    };
    if (_popupKeyboard) return refuse(18);
    if (!_activeKeyboard || !_keyboardControl) return refuse(18);
    pf::Ref<GXControl> baseKey;
    if (heldKeyEvent) {
        _isFromBTTriggeredPopUp = true;
        _squelchDeleteCharacterFromBTAppend = false;
        const std::string characters = heldKeyEvent->eventDictionary()[kGXKeyEventCharactersKey].stringValue();
        // A key held on a hardware keyboard need not be the one focused on screen. A key control
        // is therefore made for its character, so that the keyboard can be asked for the matching
        // popup.
        baseKey = _activeKeyboard->_controlForData(pf::Value::dictionary(
            {{kGXGlyphAttributesKey, pf::Value::dictionary({{"GXFontPoints", 36},
                                                            {"GXSystemFontType", "medium"},
                                                            {"GXTextAlignmentKey", 2},
                                                            {kGXForegroundColorAttributeKey, pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))}})},
             {kGXGlyphNameKey, characters},
             {kGXGlyphTypeKey, kGXGlyphTypeCharacter},
             {kGXGlyphValueKey, characters}}));
        if (!baseKey) return refuse(18);
    } else {
        _isFromBTTriggeredPopUp = false;
        baseKey = pf::Ref<GXControl>(_keyboardControl->focusedKeyControl());
    }
    pf::Ref<GXKeyboard> popup = baseKey ? _activeKeyboard->popupKeyboardForKeyControlTextEntryControl(*baseKey, this) : nullptr;
    if (!popup) {
        if (heldKeyEvent) _isFromBTTriggeredPopUp = false;
        return refuse(18);
    }
    _popupKeyboard = popup;
    popup->setConstrainCursorToPopupKeyboard(_constrainCursorToPopupKeyboard);
    // Read before the focus moves into the popup. closePopupKeyboard() returns to the first of
    // these points; the second is the one used by a keyboard switch or by moving down from the
    // tabs.
    _previousKeyboardFocus = keyboardFocus();
    _focusedMainKeyRemembery = _previousKeyboardFocus;
    _popupKeyboardControl = pf::Ref<GXKeyboardControl>(popup->keyboardControl());
    if (!_popupKeyboardControl) {
        _popupKeyboard = nullptr;
        _isFromBTTriggeredPopUp = false;
        _previousKeyboardFocus = {-1, -1};
        return refuse(17);
    }
    _popupKeyboardControl->setAcceptsFocus(true);
    pf::Rect frame;
    GXControl* parent = superview();
    if (heldKeyEvent && _textField && parent) {
        frame = _activeKeyboard->frameForPopupKeyboardControlBaseKeyControl(*_popupKeyboardControl, *_textField);
        const pf::Point origin = convertPointToControl(frame.origin, parent);
        // This popup is placed by the text field and hosted by the parent, so its origin is
        // converted to the parent's coordinates. It is raised by its own height and kept from
        // running off the left side: an origin of (-20, 300) and a height of 120 give (0, 180).
        frame.origin = {std::max(0.0, origin.x), origin.y - frame.size.height};
    } else {
        frame = _activeKeyboard->frameForPopupKeyboardControlBaseKeyControl(*_popupKeyboardControl, *baseKey);
    }
    _keyboardControl->setAlpha(0.5);
    auto shadow = pf::make<GXDropShadowControl>();
    shadow->setShadowStyle(_popupShadowStyle);
    shadow->setContent(_popupKeyboardControl);
    shadow->setAcceptsFocus(true);
    shadow->setFrame(frame);
    shadow->setName("shadow");
    _popupKeyboardContainerControl = shadow;

    GXControl* host = heldKeyEvent && parent ? parent : this;
    if (heldKeyEvent && parent) {
        // Hosted by the parent, the popup is no longer inside this control, so it is given the
        // field and this control directly. closePopupKeyboard() clears both again.
        _popupKeyboardControl->setTargetTextField(_textField.get());
        _popupKeyboardControl->setTargetTextEntryControl(this);
    }
    const auto& children = host->subviews();
    // The popup goes right above the main keys or, when the parent is the host, right above this
    // control.
    auto keys = std::find_if(children.begin(), children.end(), [&](const pf::Ref<GXControl>& child) {
        return child.get() == (host == this ? static_cast<GXControl*>(_keyboardControl.get()) : static_cast<GXControl*>(this));
    });
    host->insertSubviewAtIndex(shadow, keys == children.end() ? children.size() : size_t(keys - children.begin()) + 1);
    putCursorInto(*_popupKeyboardControl);
    host->setFocusedControl(shadow.get());

    // Focus passes through the container and the key control before it reaches the default key;
    // the cursor is inactive for these steps and comes back at the end.
    if (_cursor) _cursor->setCursorInactive(true);
    shadow->setFocusedControl(_popupKeyboardControl.get());
    if (GXControl* key = _popupKeyboardControl->defaultKeyControl()) _popupKeyboardControl->setFocusedKeyControl(key);
    if (_cursor) _cursor->setCursorInactive(false);
    if (feedback) GXSoundHandler::playSound(11);
    return true;
}

void GXTextEntryControl::closePopupKeyboard() {
    // Does nothing without a popup, so callers need not check first.
    if (!_popupKeyboard) return;
    pf::Ref<GXTextEntryControl> protectedThis(this);
    if (_cursor) _cursor->setCursorInactive(true);
    if (_popupKeyboardContainerControl) _popupKeyboardContainerControl->removeFromSuperview();
    _popupKeyboardContainerControl = nullptr;
    if (_keyboardControl) _keyboardControl->setAlpha(1.0);
    // The cursor returns to this view before the focus is restored, so that it is in place when
    // the focus lands on the old key.
    putCursorInto(*this);
    setKeyboardFocus(_previousKeyboardFocus);
    _previousKeyboardFocus = {-1, -1};
    if (_cursor) _cursor->setCursorInactive(false);
    if (_popupKeyboardControl) {
        // The popup's key control was given plain pointers to the field and this control, and
        // something else may still hold it after this. They are cleared so that it cannot use them
        // once the popup is closed.
        _popupKeyboardControl->setTargetTextField(nullptr);
        _popupKeyboardControl->setTargetTextEntryControl(nullptr);
    }
    _popupKeyboardControl = nullptr;
    _popupKeyboard = nullptr;
    // The held key's state lasts as long as its popup, so that later on-screen appends never
    // remove a typed character.
    _isFromBTTriggeredPopUp = false;
    _squelchDeleteCharacterFromBTAppend = false;
}

void GXTextEntryControl::dismissPopupKeyboard() {
    // This is what sets dismissing apart from closing: closePopupKeyboard() leaves the flag
    // standing, so a popup could still open after the next keyboard switch.
    _displayPopupKeyboardAfterKeyboardSwitch = false;
    closePopupKeyboard();
}

bool GXTextEntryControl::isPopupKeyboardAtRightmostControl() const {
    return _popupKeyboard && _popupKeyboard->isLastCharacterSelected();
}

void GXTextEntryControl::schedulePopupSwap() {
    // The weak reference lets the control go away during the delay, in which case the swap is
    // skipped.
    pf::Weak<GXTextEntryControl> weakThis(this);
    pf::RunLoop::main()->performAfterDelay(kPopupSwapDelay, [weakThis] {
        if (auto control = weakThis.strongRef()) control->swapPopupKeyboard();
    });
}

void GXTextEntryControl::swapPopupKeyboard() {
    // Set before the attempt, so that the wish for a popup survives if the focused key of this
    // keyboard has none. Closing first puts the focus back on the main keys, whose focused key
    // decides which popup opens.
    _displayPopupKeyboardAfterKeyboardSwitch = true;
    closePopupKeyboard();
    (void)openPopupKeyboard(nullptr, false);
}

// MARK: The companion app's keyboard

void GXTextEntryControl::displayRemoteKeyboard() {
    pf::Weak<GXTextEntryControl> weakThis(this);
    pf::RunLoop::main()->performAfterDelay(kRemoteKeyboardStartDelay, [weakThis] {
        auto control = weakThis.strongRef();
        if (!control) return;
        // A new session id makes answers to an earlier prompt fail the comparison in
        // deviceKeyboardMessageHandler(). The peer is forgotten as well, so a different remote may
        // claim the new session.
        control->_deviceKeyboardMessage->setSessionID(GXDeviceKeyboardMessage::vendNewSessionID());
        control->_remotePromptPeer.reset();
        control->_remotePromptClosed = false;
        control->deviceKeyboardUpdate(true);
    });
}

void GXTextEntryControl::dismissRemoteKeyboard() { deviceKeyboardClose(); }

void GXTextEntryControl::setDeviceKeyboardTitleSubText(const std::optional<std::string>& title,
                                                       const std::optional<std::string>& subText) {
    _deviceKeyboardMessage->setTitle(title.value_or(""));
    _deviceKeyboardMessage->setSubText(subText.value_or(""));
    deviceKeyboardUpdate(true);
}

void GXTextEntryControl::deviceKeyboardUpdate(bool update) {
    // Updates go out only while a session is open and the control is active. Callers therefore
    // call this after any change without checking first.
    if (!update || !_deviceKeyboardMessage->hasValidSessionID() || !active() || _remotePromptClosed) return;
    GXDeviceKeyboardMessage& message = *_deviceKeyboardMessage;
    // Hidden text is not sent; the remote gets an empty string and the secure flag instead.
    message.setString(_textField && _showUserEnteredText ? _textField->stringValue() : std::string());
    message.setMsgType(GXDeviceKeyboardMessage::kPrompt);
    message.setTextInputType(0);
    message.setSecureText(!_showUserEnteredText);
    // Styles 2, 3 and 4 give the types 3, 4 and 7, the last only while the text is shown.
    // Everything else stays at 0.
    int32_t type = 0;
    if (_textEntryStyle == 2) type = 3;
    if (_textEntryStyle == 3) type = 4;
    if (_textEntryStyle == 4 && _showUserEnteredText) type = 7;
    message.setKeyboardType(type);
    sendRemoteKeyboardMessage();
}

void GXTextEntryControl::deviceKeyboardClose() {
    // Both losing the focus and the end of editing lead here, so the flag makes sure a session is
    // closed once. It also holds back updates until displayRemoteKeyboard() starts a new session.
    if (!_deviceKeyboardMessage->hasValidSessionID() || _remotePromptClosed) return;
    _deviceKeyboardMessage->setMsgType(GXDeviceKeyboardMessage::kClose);
    sendRemoteKeyboardMessage();
    _remotePromptClosed = true;
}

void GXTextEntryControl::sendRemoteKeyboardMessage() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptUpdateNotification, this,
                                                                                _deviceKeyboardMessage->dictionary());
}

void GXTextEntryControl::textDidChange(pf::Notification* notification) {
    auto* field = dynamic_cast<GXTextField*>(notification->object());
    const std::optional<std::string> text = field ? std::optional<std::string>(field->stringValue()) : std::nullopt;
    // A text equal to the one the remote sent last is not reported back to it. After the remote
    // sends "ab" the field's "ab" stays quiet, while typing on to "abc" sends an update.
    if (text != _lastStringSetIntoTextField) deviceKeyboardUpdate(true);
}

void GXTextEntryControl::textDidEndEditing(pf::Notification*) { deviceKeyboardClose(); }

void GXTextEntryControl::deviceKeyboardMessageHandler(pf::Notification* notification) {
    pf::Ref<GXTextEntryControl> protectedThis(this);
    const pf::Value& prompt = notification->userInfo();
    const pf::Value& event = prompt[std::to_string(kGXRemotePromptEventCode)];
    if (!event.isString() || !_deviceKeyboardMessage->hasValidSessionID()) return;
    const std::string& name = event.stringValue();
    const bool update = name == kGXRemotePromptEventUpdate, done = name == kGXRemotePromptEventDone;
    if (!update && !done && name != kGXRemotePromptEventResendRequest) return;
    // Ids are a counter and prove nothing: a prompt belongs to the remote that answered it first.
    const pf::Value& peer = prompt[GXRemotePromptPeerKey];
    if (!peer.isString() || peer.stringValue().empty()) return;
    if (_remotePromptPeer && *_remotePromptPeer != peer.stringValue()) {
        // The pairing GUID is a secret and stays out of the log, as does the text.
        _KRXLog(4, kKRXSystemLog, "GXTextEntryControl: refused %@ for prompt %llu from a remote other than the one answering it.",
                name, (unsigned long long)_deviceKeyboardMessage->sessionID());
        return;
    }
    if (!update && !done) {
        // Sends the last message again as it stands, whatever its type. A request to resend does
        // not claim the prompt, since the peer is recorded only further down.
        sendRemoteKeyboardMessage();
        return;
    }
    // A late answer to an earlier session, or to one already closed, is dropped. The peer is bound
    // only after this test, so such an answer cannot claim the current prompt.
    if (_remotePromptClosed || GXDeviceKeyboardMessage::sessionIDOfAnswer(prompt) != _deviceKeyboardMessage->sessionID()) return;
    _remotePromptPeer = peer.stringValue();

    const pf::Value& textValue = prompt[std::to_string(kGXRemotePromptTextCode)];
    if (update) {
        const std::string text = textValue.isString() ? textValue.stringValue() : std::string();
        // The field already holds this text. Entering it again would just clear and retype it and
        // move the focus.
        if (_textField && text == _textField->stringValue()) return;
        if (text != _lastStringSetIntoTextField) {
            const std::optional<std::string> previous = _lastStringSetIntoTextField;
            // Recorded before the field changes, so that textDidChange() recognises the text as
            // the remote's own.
            _lastStringSetIntoTextField = text;
            // A remote that empties its text, say from "abc" to "", is treated like the clear key,
            // which also flushes the input method and plays its sound.
            if (previous && !previous->empty() && text.empty()) {
                _inputActionClearText(pf::Value::dictionary());
                return;
            }
        }
        setInitialText(text);
        // Typing on the remote does not pass through gxEventAction(), so the user's activity is
        // announced here.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
        return;
    }
    // The closing answer may carry a last text. It is entered before the entry ends, so that the
    // saved history and the submitted text include it; without one the field is submitted as it
    // is.
    if (textValue.isString()) {
        _lastStringSetIntoTextField = textValue.stringValue();
        setInitialText(textValue.stringValue());
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    }
    _inputActionEscape(pf::Value::dictionary());
}
