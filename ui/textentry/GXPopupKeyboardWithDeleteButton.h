#pragma once

#include "ui/textentry/GXKeyboard.h"

class GXPopupKeyboardControl;

// The keyboard of a popup: the held key's variants from the opening keyboard's popup file (or the
// key's own character when the file lists none), always behind a delete key, in one row. Made
// each time a popup opens; its keys and control are built on the first request.
class GXPopupKeyboardWithDeleteButton final : public GXKeyboard {
public:
    GXPopupKeyboardWithDeleteButton(GXControl* baseKeyControl, GXKeyboard* baseKeyboard, GXTextEntryControl* textEntryControl);

    std::string name() const override { return "Popup Keyboard"; }
    GXKeyboardControl* keyboardControl() override;
    bool popupKeyboardShouldRemainDisplayedAfterCharacterSelection() const override;
    bool isLastCharacterSelected() const override;

    std::string _keyboardDataFileName() const override;
    pf::Value _filterRawKeyboardData(const pf::Value& file) override;
    int32_t _numberOfMainKeyRows() const override { return 1; }
    int32_t _numberOfMainKeyColumns() const override { return int32_t(keyDataDictionaries().arrayValue().size()); }
    int32_t _numberOfActionKeyRows() const override { return 0; }
    int32_t _numberOfActionKeyColumns() const override { return 0; }

private:
    ~GXPopupKeyboardWithDeleteButton() override;

    pf::Ref<GXPopupKeyboardControl> _popupKeyboardControl;
};
