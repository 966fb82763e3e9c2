#pragma once

class GXEvent;
class GXControl;

// What takes events.
class GXResponder {
public:
    virtual bool gxEventAction(GXEvent& event) = 0;
    virtual bool gxKeyEvent(GXEvent& event) = 0;

protected:
    ~GXResponder() = default;
};

// Sees every event of its control before the control does.
class GXEventDelegate {
public:
    virtual bool gxEventActionWithControl(GXEvent& event, GXControl& control) = 0;
    virtual bool gxKeyEventWithControl(GXEvent& event, GXControl& control) {
        (void)event;
        (void)control;
        return false;
    }

protected:
    ~GXEventDelegate() = default;
};

// What a control does when it is chosen or played.
class GXSelectionHandler {
public:
    virtual bool handleSelectionForControl(GXControl& control) = 0;
    virtual bool implementsHandlePlayForControl() const { return false; }
    virtual bool handlePlayForControl(GXControl& control) {
        (void)control;
        return false;
    }

protected:
    ~GXSelectionHandler() = default;
};
