#pragma once

#include "ui/controllers/GXMenuController.h"

#include <cstdint>
#include <optional>
#include <string>

class GXFocusableImageControl;
class GXSelectionHandler;
class GXWaitSpinnerControl;
namespace pf {
class Notification;
class Timer;
}

// A menu screen with a preview pane on the left for the focused row, brought up to date once the
// list stops moving (after the theme's delay); an optional action button beside the focused row,
// a spinner over the list and a message for an empty list. Play on a row goes to the appliances.
class GXMediaMenuController : public GXMenuController {
public:
    GXMediaMenuController();

    GXControl* previewContainer() const { return _previewContainer.get(); }
    GXControl* previewControl() const { return _previewControl.get(); }
    GXFocusableImageControl* actionControl() const { return _actionControl.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    GXTextControl* noContentMessageControl() const { return _noContentMessageControl.get(); }
    // Seconds between the list settling and the preview following it.
    double controlDelay() const { return _controlDelay; }
    void setControlDelay(double delay) { _controlDelay = delay; }

    void setShowSpinner(bool show);
    bool showSpinner() const { return _spinner != nullptr; }
    // Empty or none takes the message away.
    void setNoContentMessage(const std::optional<std::string>& message);
    std::string noContentMessage() const;
    // Whether rows may mark unplayed items (the "EnableBlueDots" preference, on by default).
    virtual bool allowUnplayedMark();

    // The preview of a row: a mediator row's own preview, else what the row's provider's factory
    // makes of its datum.
    virtual pf::Ref<GXControl> previewControlForItem(int64_t index);
    // The action button's handler and object for a row; none shows no button.
    virtual pf::IRef<GXSelectionHandler> actionSelectionHandlerForItemAtIndex(int64_t index) {
        (void)index;
        return nullptr;
    }
    virtual pf::Value actionItemAtIndex(int64_t index) {
        (void)index;
        return pf::Value();
    }
    void updatePreviewController() { _updateControls(); }
    // Brings the preview up even when the row's data look unchanged.
    void resetPreviewController();
    void clearPreviewController();

    void refreshControllerForModelUpdate() override;
    void refreshControllerForModelUpdateToObject(const pf::Value& object) override;
    void layoutSubcontrols() override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    std::string accessibilityScreenContent() const override;

protected:
    ~GXMediaMenuController() override;

private:
    void _scrollWillStart(pf::Notification*);
    void _selectionFinalized(pf::Notification*);
    void _playStateChanged(pf::Notification*);
    void _updateControlsWithDelay();
    void _controlDelayTimerHandler();
    void _updateControls();
    void _updateActionControl();
    void _updatePreview();
    void _setDislaysActionControl(bool show);
    void cancelControlDelayTimer();

    pf::Ref<GXControl> _previewContainer;
    pf::Ref<GXControl> _previewControl;
    std::optional<std::string> _previewControlItemHash;
    pf::Ref<GXFocusableImageControl> _actionControl;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    double _controlDelay;
    pf::Ref<pf::Timer> _controlDelayTimer;
    pf::Ref<GXTextControl> _noContentMessageControl;
};
