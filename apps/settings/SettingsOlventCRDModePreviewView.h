#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <optional>
#include <string>

class GXTextControl;
class KRXOlventCRDModeMessageControl;

// The preview pane of the conference-room settings: the small card as the screen saver shows it,
// with the focused row's explanation under it. Main thread.
class SettingsOlventCRDModePreviewView : public GXControl {
public:
    SettingsOlventCRDModePreviewView();

    KRXOlventCRDModeMessageControl* messageControl() const { return _messageControl.get(); }
    GXTextControl* instructions() const { return _instructions.get(); }
    void setInstructionTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsOlventCRDModePreviewView() override;

private:
    pf::Ref<KRXOlventCRDModeMessageControl> _messageControl;
    pf::Ref<GXTextControl> _instructions;
};
