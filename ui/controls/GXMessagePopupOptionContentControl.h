/*
 * Declares the pop-up content as a control that a caller fills through setters, after which the
 * layout and event overrides do the rest and the choice comes back as an index through a callback.
 * The strings are kept beside the controls that show them, so the getters and the change checks
 * need not ask the controls. Set the button titles before choosing a selected button, since the
 * choice is checked against the buttons that exist.
 */
#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GXMessageButton;
class GXTextControl;

// The content of a small message pop-up: a title, up to two texts and a column of buttons of
// one width. Select reports the selected button's index to the action handler, Menu the cancel
// index; presses before the control is shown, or within its minimum display time after that,
// are swallowed.
class GXMessagePopupOptionContentControl final : public GXControl {
public:
    using ActionHandler = std::function<void(GXMessagePopupOptionContentControl& content, uint32_t index)>;

    // Far above the index of a real button, so by default a handler can tell Menu from a choice.
    static constexpr uint32_t kDefaultCancelIndex = 2147483647;

    GXMessagePopupOptionContentControl();
    static pf::Ref<GXMessagePopupOptionContentControl> control();

    const std::string& title() const { return _title; }
    void setTitle(const std::string& title);
    const std::string& primaryText() const { return _primaryText; }
    void setPrimaryText(const std::string& text);
    const std::string& secondaryText() const { return _secondaryText; }
    void setSecondaryText(const std::string& text);
    const std::vector<std::string>& buttonTitles() const { return _buttonTitles; }
    void setButtonTitles(std::vector<std::string> titles);
    const std::vector<pf::Ref<GXMessageButton>>& buttons() const { return _buttons; }
    uint32_t selectedButtonIndex() const { return _selectedButtonIndex; }
    void setSelectedButtonIndex(uint32_t index);
    uint32_t cancelIndex() const { return _cancelIndex; }
    void setCancelIndex(uint32_t index) { _cancelIndex = index; }
    double minimumDisplayTimeInterval() const { return _minimumDisplayTimeInterval; }
    void setMinimumDisplayTimeInterval(double seconds) { _minimumDisplayTimeInterval = seconds; }
    const ActionHandler& actionHandler() const { return _actionHandler; }
    void setActionHandler(ActionHandler handler) { _actionHandler = std::move(handler); }
    GXTextControl* titleTextControl() const { return _titleTextControl.get(); }

    void controlWasActivated() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;
    std::string accessibilityLabel() const override;

    // Returns one entry per placed control, holding the control and its frame, from the title to
    // the last button.
    pf::Value _computeFramesForSize(pf::Size size) const;
    void _moveButtonSelectionUp(bool repeat);
    void _moveButtonSelectionDown(bool repeat);

private:
    // Private, so the control can't live on the stack or be deleted directly; it ends with its
    // last reference.
    ~GXMessagePopupOptionContentControl() override;
    void _playSoundForIndexBeforeMove(uint32_t before);
    void callHandler(uint32_t index);

    pf::Ref<GXTextControl> _titleTextControl;
    pf::Ref<GXTextControl> _primaryTextControl;
    pf::Ref<GXTextControl> _secondaryTextControl;
    // Same order and length as _buttonTitles.
    std::vector<pf::Ref<GXMessageButton>> _buttons;
    // Uptime of the latest activation; 0 means not yet activated and blocks input.
    double _activationTime = 0;
    std::string _title;
    std::string _primaryText;
    std::string _secondaryText;
    std::vector<std::string> _buttonTitles;
    uint32_t _selectedButtonIndex = 0;
    uint32_t _cancelIndex = kDefaultCancelIndex;
    ActionHandler _actionHandler;
    double _minimumDisplayTimeInterval = 0;
};
