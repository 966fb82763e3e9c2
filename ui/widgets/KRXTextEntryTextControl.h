#pragma once

#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"

// A button of the text-entry view: a text whose focus cursor reaches 25 design units beyond it
// on each side.
class KRXTextEntryTextControl final : public GXTextControlWithWiderFocusFrame {
public:
    KRXTextEntryTextControl() = default;

private:
    ~KRXTextEntryTextControl() override = default;
};
