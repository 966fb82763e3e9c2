#pragma once

#include "ui/controls/GXTextControl.h"

// The hint beside the keyboard tabs that the Play/Pause button changes keyboards. The screen
// reader says the button's name where the text shows its symbol.
class GXTextEntryPlayPauseMessage final : public GXTextControl {
public:
    GXTextEntryPlayPauseMessage();
    std::string accessibilityLabel() const override;

private:
    ~GXTextEntryPlayPauseMessage() override;
};
