#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class GXController;

// The native side of a script `ProxyDocument`: a waiting screen shown at once and filled later
// with a page from a URL, a DOM document or (in the store channel) a property list. When the user
// leaves the waiting screen first, the script hears of it through the object's `onCancel` and
// later loads are dropped. Main thread, but for the script entry points.
class KRXJSProxyDocument final : public pf::Object, public KRXJSObject {
public:
    KRXJSProxyDocument() = default;

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    const pf::Ref<GXController>& catalogApplianceController() const { return _catalogApplianceController; }
    bool shouldCallOnCancel() const { return _shouldCallOnCancel; }
    bool wasLoadCancelled() const { return _wasLoadCancelled; }

    // Registers the class of this context's merchant (with `loadPlist` for the store channel)
    // and answers its constructor.
    static JSObjectRef makeConstructor(JSContextRef js);

    // The steps the script functions take on the main thread.
    void _showWaitingScreen();
    void _cancel();
    void _waitingScreenWasPopped();
    // Puts the loaded screen where the waiting screen stands (on top without one); whether it
    // went onto a stack.
    bool _showLoadedScreen(const pf::Ref<GXController>& screen);

private:
    friend struct KRXJSProxyDocumentAccess;
    ~KRXJSProxyDocument() override;

    JSObjectRef _jsObjectRef = nullptr;
    pf::Weak<pf::Object> _context;
    bool _isProtected = false;  // context thread
    pf::Ref<GXController> _catalogApplianceController;
    bool _shouldCallOnCancel = true;
    bool _wasLoadCancelled = false;
};
