#pragma once

class GXControl;

// Shows what a controller stack would otherwise show as its own child.
class GXViewHosting {
public:
    virtual void hostControl(GXControl* control) = 0;

protected:
    ~GXViewHosting() = default;
};
