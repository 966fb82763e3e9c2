#pragma once

#include "platform/services/KRXImage.h"  // GXTabControl.h's inline setters need the whole type
#include "ui/controls/GXTabControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/textentry/GXTextField.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXCursorControl;
class KRXBindingAdaptor;
class GXDeviceKeyboardMessage;
class GXDropShadowControl;
class GXInputMethod;
class GXKeyboard;
class GXKeyboardControl;
class GXTextControl;
class GXTextEntryPlayPauseMessage;
class GXTextFieldBackgroundLayer;
class GXTextFieldControl;
namespace pf {
class Notification;
}

// The on-screen keyboard editor of every text prompt: one keyboard at a time out of those its input
// method offers for the text-entry style, the tab row that switches them (with the Play/Pause
// hint), a text field with its label and background, its own focus cursor, popup keyboards with a
// key's variants, and a companion app's keyboard kept in step with the field. Keyboards read its
// pieces by name ("text field background", "text entry field", "play pause", "main keys
// container", "tabControl", "spinner"). Every edit it makes goes straight into its text field, so
// the text has changed when the call returns. Main thread.
//
// Styles: 1 hexadecimal digits, 2 web addresses, 3 numeric codes, 4 user names and passwords,
// 5 names and short texts, 6 search; 0 is none.
class GXTextEntryControl : public GXControl, public GXTabControlDelegate, public GXTextFieldCharacterInputDelegate {
public:
    GXTextEntryControl();
    static pf::Ref<GXTextEntryControl> initWithTextEntryStyle(int32_t style);

    // Style and keyboards.
    int32_t textEntryStyle() const { return _textEntryStyle; }
    void setTextEntryStyle(int32_t style);
    void switchToKeyboardNamedFocusOnKeyboardAfterSwitch(const std::optional<std::string>& name, bool focus);
    bool isRecentsActive() const;
    bool canWrapHorizontally() const;
    bool canWrapVertically() const;
    void setCanWrapHorizontally(bool wraps);
    void setCanWrapVertically(bool wraps);
    void startSpinning();
    void stopSpinning();
    GXTabControl* tabControl() const { return _tabControl.get(); }
    void setTabControl(pf::Ref<GXTabControl> tabControl);
    GXInputMethod* inputMethod() const { return _inputMethod.get(); }
    GXKeyboard* activeKeyboard() const { return _activeKeyboard.get(); }
    GXKeyboardControl* keyboardControl() const { return _keyboardControl.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }
    GXTextEntryPlayPauseMessage* playPauseMessage() const { return _playPauseMessage.get(); }

    // The text field.
    GXTextFieldControl* textField() const { return _textField.get(); }
    void setTextField(pf::Ref<GXTextFieldControl> field);
    bool textFieldIsInternal() const { return _textFieldIsInternal; }
    void setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate> delegate);
    pf::IRef<GXTextFieldDelegate> textFieldDelegate() const;
    void setTextFieldLabel(const std::optional<std::string>& label);
    void setInitialText(const std::optional<std::string>& text);
    void reset();
    bool showUserEnteredText() const { return _showUserEnteredText; }
    void setShowUserEnteredText(bool show);
    // Below 1: no limit.
    int32_t textLengthLimit() const { return _textLengthLimit; }
    void setTextLengthLimit(int32_t limit);
    void completeTextEntry();

    // Typing history.
    bool displayTextEntryHistory() const { return _displayTextEntryHistory; }
    void setDisplayTextEntryHistory(bool display);
    void displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                             const std::vector<std::string>& behaviors);
    void setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                    const std::optional<std::string>& behavior);
    const std::optional<std::string>& textEntryHistoryClient() const { return _textEntryHistoryClient; }
    const std::optional<std::string>& textEntryHistoryBehavior() const { return _textEntryHistoryBehavior; }
    void saveTextEntryHistory();
    void saveTextEntryHistoryUsingClientTextEntryBehavior(const std::optional<std::string>& client,
                                                          const std::optional<std::string>& behavior);
    // Null lists stand for the stored client (or behaviour) alone.
    void deleteTextEntryHistoryItemForTextEntryHistoryClientsTextEntryBehaviors(
        const std::string& item, const std::optional<std::vector<std::string>>& clients,
        const std::optional<std::vector<std::string>>& behaviors);
    void deleteAllHistoryItemsForClients(const std::optional<std::vector<std::string>>& clients);

    // Focus and the cursor.
    bool providesOwnFocusCursor() const { return _providesOwnCursor; }
    void setProvidesOwnFocusCursor(bool provides);
    bool setFocusToGlyphNamed(const std::string& name) override;
    bool focusIsAtRightEdge() const;
    bool focusIsOnActionKeys() const;
    pf::Point keyboardFocus() const;
    void setKeyboardFocus(pf::Point point);
    bool displayPlayPauseMessage() const { return _displayPlayPauseMessage; }
    void setDisplayPlayPauseMessage(bool display);
    // The hint follows a boolean key path of an object that is also key-value observing (the
    // search screens bind it to the editor's own "focused").
    void bindDisplayPlayPauseMessageToObjectWithKeyPath(pf::Object& object, const std::string& keyPath);

    // Input: events, key actions and popup keyboards.
    bool gxEventAction(GXEvent& event) override;
    // Keyboards hand over the dictionary of every chosen key: "Action" names one of the seven
    // actions below; anything else is ignored.
    virtual void invokeInputActionWithDictionary(const pf::Value& dictionary);
    void _inputActionAppendText(const pf::Value& dictionary);
    void _inputActionAppendCandidate(const pf::Value& dictionary);
    void _inputActionClearText(const pf::Value& dictionary);
    void _inputActionDeleteText(const pf::Value& dictionary);
    void _inputActionSwitchKeyboard(const pf::Value& dictionary);
    void _inputActionSwitchInputMethod(const pf::Value& dictionary);
    void _inputActionEscape(const pf::Value& dictionary);
    void dismissPopupKeyboard();
    bool isPopupKeyboardActive() const { return bool(_popupKeyboard); }
    bool isPopupKeyboardAtRightmostControl() const;
    GXKeyboard* popupKeyboard() const { return _popupKeyboard.get(); }
    GXKeyboardControl* popupKeyboardControl() const { return _popupKeyboardControl.get(); }
    GXDropShadowControl* popupKeyboardContainerControl() const { return _popupKeyboardContainerControl.get(); }
    void setPopupShadowStyle(int32_t style) { _popupShadowStyle = style; }
    void setConstrainCursorToPopupKeyboard(bool constrains) { _constrainCursorToPopupKeyboard = constrains; }

    // The companion app's keyboard.
    bool managesRemoteKeyboard() const { return _managesRemoteKeyboard; }
    void setManagesRemoteKeyboard(bool manages) { _managesRemoteKeyboard = manages; }
    void displayRemoteKeyboard();
    void dismissRemoteKeyboard();
    void setDeviceKeyboardTitleSubText(const std::optional<std::string>& title, const std::optional<std::string>& subText);
    void deviceKeyboardUpdate(bool update);
    void deviceKeyboardClose();
    void deviceKeyboardMessageHandler(pf::Notification* notification);
    GXDeviceKeyboardMessage* deviceKeyboardMessage() const { return _deviceKeyboardMessage.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    std::string accessibilityLabel() const override;
    std::string accessibilityValue() const override;
    std::string accessibilityScreenContent() const override;

    void tabControlWillSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidSelectTabItem(GXTabControl& tabControl, GXTabControlItem& item) override;
    void tabControlDidChangeNumberOfTabItems(GXTabControl& tabControl) override;
    std::optional<bool> _shouldIgnoreKeyForTextField(const std::string& key, GXTextFieldControl& field) override;

protected:
    ~GXTextEntryControl() override;

private:
    struct HistoryLists;
    pf::Value readConfigurationTable() const;
    std::string languageForStyle(int32_t style, const pf::Value& table) const;
    void recordLastUsedLanguage(const GXInputMethod& method, const pf::Value& table) const;
    void installKeyboard(GXKeyboard* keyboard);
    void rebuildTabs();
    void customizeForActiveKeyboard();
    void addCustomizedTextFieldControls();
    void removeCustomizedTextFieldControls();
    void makeTextFieldLabel();
    void removeTextFieldLabel();
    void becomeCharacterDelegate();
    void stopBeingCharacterDelegate();
    void addCursor();
    void removeCursor();
    void putCursorInto(GXControl& parent);
    void giveWrappingToActiveKeyboard();
    void selectTabOfActiveKeyboard();
    void setPlayPauseRegistration(bool ignore);

    void editText(const std::string& characters, bool obscure);
    void saveText();
    bool showsHistoryKeyboard() const;
    bool openPopupKeyboard(GXEvent* heldKeyEvent, bool feedback);
    void closePopupKeyboard();
    void swapPopupKeyboard();
    void schedulePopupSwap();
    void sendRemoteKeyboardMessage();
    void textDidChange(pf::Notification* notification);
    void textDidEndEditing(pf::Notification* notification);

    int32_t _textEntryStyle = 0;
    pf::Ref<GXInputMethod> _inputMethod;
    pf::Ref<GXKeyboard> _activeKeyboard;
    std::optional<std::set<std::string>> _validInputCharacterSet;
    bool _displayTextEntryHistory = true;
    std::optional<std::string> _textEntryHistoryClient;
    std::optional<std::string> _textEntryHistoryBehavior;
    pf::Ref<GXTextEntryPlayPauseMessage> _playPauseMessage;
    pf::Ref<GXKeyboardControl> _keyboardControl;
    pf::Ref<GXTextFieldBackgroundLayer> _textFieldBackground;
    pf::Ref<GXTextControl> _textFieldLabel;
    std::string _textFieldLabelString;
    pf::Ref<GXTextFieldControl> _textField;
    pf::Ref<GXTabControl> _tabControl;
    pf::Ref<GXCursorControl> _cursor;
    bool _providesOwnCursor = true;
    std::vector<pf::Ref<GXControl>> _customizedTextFieldControls;
    pf::Ref<GXDeviceKeyboardMessage> _deviceKeyboardMessage;
    bool _managesRemoteKeyboard = true;
    pf::Ref<GXKeyboard> _popupKeyboard;
    pf::Point _focusedMainKeyRemembery{0, 0};
    bool _displayPopupKeyboardAfterKeyboardSwitch = false;
    int32_t _popupShadowStyle = 1;
    bool _constrainCursorToPopupKeyboard = false;
    pf::Ref<GXKeyboardControl> _popupKeyboardControl;
    pf::Point _previousKeyboardFocus{-1, -1};
    int32_t _textLengthLimit = -1;
    bool _showUserEnteredText = true;
    bool _textFieldIsInternal = true;
    bool _shouldWrapHorizontally = false;
    bool _shouldWrapVertically = false;
    bool _clientHasSpecifiedHorizontalWrapping = false;
    bool _clientHasSpecifiedVerticalWrapping = false;
    bool _displayPlayPauseMessage = true;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
    std::string _uniqueIDForPlayPauseRegistration;
    std::optional<std::string> _lastStringSetIntoTextField;
    bool _isFromBTTriggeredPopUp = false;
    bool _squelchDeleteCharacterFromBTAppend = false;
    // Set for the one action chosen from a held key's popup, which closes before it runs.
    bool _replaceHeldCharacter = false;
    pf::Ref<GXDropShadowControl> _popupKeyboardContainerControl;
    // The remote prompt under the current session id: the peer that answered it first, and
    // whether it was closed (nothing more is sent or taken under the id).
    std::optional<std::string> _remotePromptPeer;
    bool _remotePromptClosed = false;
};
