#pragma once

#include "ui/core/controls/GXControl.h"

// The control that edits a text with the on-screen keyboards. Keyboards hand it the action
// dictionary of every chosen key and read its pieces ("text field background", "text entry
// field", "play pause", "main keys container", "tabControl", "spinner") by name. The editing
// itself lives in a subclass; here an action does nothing.
class GXTextEntryControl : public GXControl {
public:
    GXTextEntryControl();
    virtual void invokeInputActionWithDictionary(const pf::Value& dictionary) { (void)dictionary; }

protected:
    ~GXTextEntryControl() override;
};
