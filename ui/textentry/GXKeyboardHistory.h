#pragma once

#include "ui/textentry/GXKeyboard.h"

// The keyboard of recently typed texts. Its list and keys come with the editor; until then none
// can be made, so input methods leave it out. Tests make one through the hook below.
class GXKeyboardHistory : public GXKeyboard {
public:
    explicit GXKeyboardHistory(int32_t textEntryStyle);
    static pf::Ref<GXKeyboardHistory> initWithTextEntryStyle(int32_t textEntryStyle);
    int32_t textEntryStyle() const { return _textEntryStyle; }

    // Test hook: initWithTextEntryStyle makes keyboards while it is set.
    static void setCanMakeHistoryKeyboardsForTesting(bool can);

protected:
    ~GXKeyboardHistory() override;

private:
    int32_t _textEntryStyle;
};
