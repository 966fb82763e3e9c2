#pragma once

#include "settings/parental/GXPasscodeEntryControl.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>

class GXHeaderControl;
class GXTextControl;

// Told what the PIN view's user did: typed a whole code, or confirmed one the view showed.
class SettingsPINEntryViewDelegate {
public:
    virtual void pinEntryComplete(const std::string& code) = 0;
    virtual void pinVerifiedByUser() = 0;

protected:
    ~SettingsPINEntryViewDelegate() = default;
};

// A titled digit code with a prompt: either typed by the user, or shown for the user to confirm
// with Select. Main thread.
class SettingsPINEntryView : public GXControl, public GXPasscodeEntryControlDelegate {
public:
    // Four shown digits, not editable, with the remote-pairing prompt.
    SettingsPINEntryView();
    SettingsPINEntryView(uint32_t numDigits, bool userEditable, bool hideDigits, const std::string& prompt);

    std::string title() const;
    void setTitle(const std::string& title);
    const std::string& prompt() const { return _promptText; }
    void setPrompt(const std::string& prompt);
    pf::IRef<SettingsPINEntryViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<SettingsPINEntryViewDelegate> delegate) { _delegate = std::move(delegate); }
    const std::string& initialPINCode() const { return _initialPINCode; }
    void setInitialPINCode(const std::string& code);
    bool userEditable() const { return _userEditable; }
    // Shows the new title and prompt, puts the initial code back and shakes the digits.
    void pinFailedTryAgainWithTitlePrompt(const std::string& title, const std::string& prompt);

    GXHeaderControl* header() const { return _header.get(); }
    GXPasscodeEntryControl* editor() const { return _editor.get(); }
    GXTextControl* promptControl() const { return _prompt.get(); }

    // GXPasscodeEntryControlDelegate
    void textDidEndEditing(GXPasscodeEntryControl& control) override;
    // Left empty on the box: the PIN is read once all its digits are in, so a digit alone asks nothing.
    void textDidChange(GXPasscodeEntryControl& control) override { (void)control; }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~SettingsPINEntryView() override;

private:
    pf::Ref<GXHeaderControl> _header;
    pf::Ref<GXPasscodeEntryControl> _editor;
    bool _userEditable;
    pf::Ref<GXTextControl> _prompt;
    std::string _promptText;
    std::string _initialPINCode;
    pf::IWeak<SettingsPINEntryViewDelegate> _delegate;
};
