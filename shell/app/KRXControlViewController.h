#pragma once

#include "platform/base/Object.h"

class GXKeyCommandControl;

// The root view controller of the platform window. Its view is the invisible key-command
// control that receives the keyboard's and the remote's input and is the root of every visible
// control. Main thread.
class KRXControlViewController final : public pf::Object {
public:
    KRXControlViewController() = default;

    // The window owns its root view, which already is a key-command control: loading adopts it
    // rather than making a second one that nothing would draw.
    void loadView();
    GXKeyCommandControl* view();

private:
    ~KRXControlViewController() override;

    pf::Ref<GXKeyCommandControl> _view;
};
