#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

class GXController;

// The native side of a script `DOMView`: a page document shown as a pushed screen. The script
// object is protected from `load` until its screen is popped (when `onUnload` runs) or until the
// load ends without a screen.
class KRXJSDOMView final : public pf::Object {
public:
    KRXJSDOMView() = default;

    // Main thread.
    const pf::Ref<GXController>& view() const { return _view; }
    void setView(pf::Ref<GXController> view);

    static JSClassRef jsClass();
    // Registers the class with the context and answers its constructor.
    static JSObjectRef makeConstructor(JSContextRef js);

private:
    ~KRXJSDOMView() override;

    pf::Ref<GXController> _view;
};
