#pragma once

// A control that wants to know when it is first shown as a modal dialog (the modal loop tells it
// once, as its run starts). Wrappers pass the call on to what they wrap.
class GXModalDisplayable {
public:
    virtual void controlDidDisplayAsModalDialog() = 0;

protected:
    ~GXModalDisplayable() = default;
};
