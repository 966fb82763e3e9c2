#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/lists/GXGridView.h"

#include <set>
#include <string>
#include <vector>

class GXControl;
class GXEvent;
class GXKeyboardActionControl;
class GXKeyboardControl;
class GXTextEntryControl;

// One on-screen key layout. It reads its layout file from the bundle, makes keys of the glyphs,
// assembles them into a keyboard control (a grid of main keys above a row of action keys), turns
// a chosen key into an action dictionary for its text-entry control and tells that control where
// its pieces go. Every layout is a subclass that answers the hooks below; the keys are built on
// the first request, once. y grows upward in every frame. Main thread only.
class GXKeyboard : public pf::Object, public GXGridViewDataSource, public GXGridViewDelegate {
public:
    GXKeyboard();
    GXKeyboard(GXControl* baseKeyControl, GXKeyboard* baseKeyboard, GXTextEntryControl* textEntryControl);

    pf::Ref<GXTextEntryControl> textEntryControl() const;
    void setTextEntryControl(GXTextEntryControl* control);
    pf::Ref<GXControl> baseKeyControl() const { return _baseKeyControl.strongRef(); }
    void setBaseKeyControl(GXControl* control);
    pf::Ref<GXKeyboard> baseKeyboard() const { return _baseKeyboard.strongRef(); }
    void setBaseKeyboard(GXKeyboard* keyboard);

    virtual std::string name() const { return {}; }
    virtual std::string switchToThisKeyboardIdentifier() const { return {}; }
    virtual std::string accessibilityLabel() const { return {}; }

    // Null when the layout builds no keys.
    virtual GXKeyboardControl* keyboardControl();
    const std::vector<pf::Ref<GXKeyboardActionControl>>& mainKeyControls() const { return _mainKeyControls; }
    const std::vector<pf::Ref<GXKeyboardActionControl>>& actionKeyControls() const { return _actionKeyControls; }
    GXGridView* mainKeysGrid() const { return _mainKeysGrid.get(); }
    GXControl* actionKeysContainer() const { return _actionKeysContainer.get(); }
    const pf::Value& keyDataDictionaries() const { return _keyDataDictionaries; }

    virtual pf::Value actionDictionaryForKeyControl(GXControl& key);
    // A key of a glyph dictionary; a plain control for a glyph of no known type.
    virtual pf::Ref<GXControl> _controlForData(const pf::Value& glyph);
    virtual bool handleEvent(GXEvent& event);

    std::set<std::string> keyboardCharacterSet();
    // Null when the popup file cannot be read.
    std::optional<std::set<std::string>> allPopupkeyboardsCharacterSet();

    bool canWrapHorizontally() const { return _canWrapHorizontally; }
    void setCanWrapHorizontally(bool wraps) { _canWrapHorizontally = wraps; }
    bool canWrapVertically() const { return _canWrapVertically; }
    void setCanWrapVertically(bool wraps) { _canWrapVertically = wraps; }
    bool shouldShowLanguageSwitchButton() const { return _shouldShowLanguageSwitchButton; }
    void setShouldShowLanguageSwitchButton(bool shows) { _shouldShowLanguageSwitchButton = shows; }
    virtual bool canShowLanguageSwitchButton() const { return false; }
    bool constrainCursorToPopupKeyboard() const { return _constrainCursorToPopupKeyboard; }
    void setConstrainCursorToPopupKeyboard(bool constrains) { _constrainCursorToPopupKeyboard = constrains; }
    virtual bool requiresTextFieldLabel() const { return false; }
    virtual pf::Value attributesForTextFieldLabel() const;

    // A popup of the key's variants, for keys that have them; where it goes, in the control's coordinates.
    virtual pf::Ref<GXKeyboard> popupKeyboardForKeyControlTextEntryControl(GXControl& key, GXTextEntryControl* control);
    virtual pf::Rect frameForPopupKeyboardControlBaseKeyControl(GXControl& popup, GXControl& baseKey);
    virtual bool popupKeyboardShouldRemainDisplayedAfterCharacterSelection() const { return false; }
    virtual bool isLastCharacterSelected() const { return false; }

    // Customisation of the text-entry control while this keyboard is active.
    virtual std::vector<pf::Ref<GXControl>> customizeTextEntryControls(GXTextEntryControl& control);
    virtual void removeCustomizedTextEntryControls(GXTextEntryControl& control) { (void)control; }
    virtual std::vector<pf::Ref<GXControl>> customizedTextEntryFieldControls() { return {}; }
    virtual void customizedTextFieldControlsWereRemoved() {}
    virtual void startSpinning() {}
    virtual void stopSpinning() {}

    // Frame hooks, in the text-entry control's coordinates.
    virtual pf::Rect keyboardControlFrame() { return {}; }
    virtual pf::Rect tabControlFrame() { return {}; }
    virtual pf::Rect textFieldBackgroundFrame() { return {}; }
    virtual pf::Rect textFieldLabelFrame() { return {}; }
    virtual pf::Rect textFieldFrame();
    virtual pf::Rect spinnerFrame() { return {}; }
    virtual pf::Rect playPauseFrame();
    virtual pf::Rect candidatesContainerFrame() { return {}; }

    // Layout hooks.
    virtual std::string _keyboardDataFileName() const { return {}; }
    virtual std::string _popupKeyboardDataFileName() const { return {}; }
    virtual int32_t _numberOfMainKeyRows() const { return 0; }
    virtual int32_t _numberOfMainKeyColumns() const { return 0; }
    virtual int32_t _numberOfMainKeysInLastRow() const { return _numberOfMainKeyColumns(); }
    virtual int32_t _numberOfActionKeyRows() const { return 1; }
    virtual int32_t _numberOfActionKeyColumns() const { return 3; }
    // Design pixels of the 720-line screen.
    virtual float _mainKeysHorizontalSpacing() const { return 0; }
    virtual float _mainKeysVerticalSpacing() const { return 0; }
    virtual float _verticalGapBetweenMainAndActionKeys() const { return 0; }
    virtual float _actionKeysContainerWidth() const { return 0; }
    virtual float _actionKeysContainerSpacing() const { return 0; }
    // Screen pixels.
    virtual float _preferredTextEntryControlWidth() const { return 0; }
    virtual float _preferredGlyphWidth(GXControl& wrapped) const { (void)wrapped; return 42; }
    virtual float _preferredGlyphHeight(GXControl& wrapped) const { (void)wrapped; return 42; }
    virtual std::vector<std::string> _optionCharactersForKeyboardInput() const;
    virtual pf::Ref<GXKeyboardControl> _makeKeyboardControl(pf::Ref<GXControl> main, pf::Ref<GXControl> actions);
    virtual pf::Value _filterRawKeyboardData(const pf::Value& file);
    virtual pf::Value _processGlyphDataChunk(const pf::Value& chunk);
    void _replaceActionKeysContainerWithContainer(pf::Ref<GXControl> container);
    void _handleActionKeySelectionEvent(GXControl& container);

    // Screen pixels of a key's wrapped control.
    pf::Size _preferredGlyphSize(GXControl& wrapped) const;
    float _preferredColumnWidthForMainKeysGrid() const;

    // The grid's data source and delegate.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView& grid) override;
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridDidSelectItemAtIndex(GXGridView& grid, int32_t index) override;

    // The file's path in the keyboards' bundle, or "" without one.
    static std::string pathForKeyboardDataFile(const std::string& name);

protected:
    ~GXKeyboard() override;
    // For layouts that can carry the language-switch key: keep it while more than one keyboard
    // language is enabled. Called from their constructors, where the hook answers for them.
    void _updateLanguageSwitchButtonFromSettings();
    // The subcontrol of the text-entry control with that name, or null.
    GXControl* textEntrySubcontrolNamed(const std::string& name) const;

private:
    void buildKeysIfNeeded();
    void buildKeys();
    void chooseKey(GXControl& key);

    pf::Weak<GXTextEntryControl> _textEntryControl;
    pf::Weak<GXControl> _baseKeyControl;
    pf::Weak<GXKeyboard> _baseKeyboard;
    pf::Ref<GXKeyboardControl> _keyboardControl;
    pf::Ref<GXGridView> _mainKeysGrid;
    std::vector<pf::Ref<GXKeyboardActionControl>> _mainKeyControls;
    pf::Ref<GXControl> _actionKeysContainer;
    std::vector<pf::Ref<GXKeyboardActionControl>> _actionKeyControls;
    pf::Value _keyDataDictionaries;
    bool _shouldShowLanguageSwitchButton = false;
    bool _constrainCursorToPopupKeyboard = false;
    bool _canWrapHorizontally = false;
    bool _canWrapVertically = false;
};
