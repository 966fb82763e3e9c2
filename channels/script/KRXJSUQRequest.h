#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string>
#include <vector>

class KRXJSContext;

// What the script's products and receipt-refresh requests share: the script object kept from the
// collector from start until the request's end or cancel, the platform request started and
// cancelled on the main thread, and each answer handed into the context.
class KRXJSUQRequest : public pf::Object, public KRXJSObject {
public:
    // The class's "start" and "cancel".
    static JSValueRef start(JSContextRef js, JSObjectRef function, JSObjectRef self, size_t count,
                            const JSValueRef arguments[], JSValueRef* exception);
    static JSValueRef cancel(JSContextRef js, JSObjectRef function, JSObjectRef self, size_t count,
                             const JSValueRef arguments[], JSValueRef* exception);

    // A request class of that name: "start", "cancel" and the finaliser. The caller keeps it.
    static JSClassRef createRequestClass(const char* className);

    bool isJSObjectProtected() const { return _isJSObjectProtected; }
    const pf::Ref<KRXJSContext>& krxContext() const { return _krxContext; }
    JSObjectRef jsObjectRef() const override { return _object; }
    void _jsFinalize() override { _object = nullptr; }

    JSObjectRef _object = nullptr;

protected:
    explicit KRXJSUQRequest(pf::Ref<KRXJSContext> context);
    ~KRXJSUQRequest() override;

    // Main thread.
    virtual void startPlatformRequest() = 0;
    virtual void cancelPlatformRequest() = 0;
    // From the main thread: inside the context, calls the script object's function with the
    // arguments `makeArguments` gives, and lets the object go when `ends`.
    using ArgumentsMaker = std::function<std::vector<JSValueRef>(JSContextRef js, JSValueRef* exception)>;
    void callScript(std::string function, ArgumentsMaker makeArguments, bool ends);

private:
    void unprotect(JSContextRef js);

    pf::Ref<KRXJSContext> _krxContext;
    bool _isJSObjectProtected = false;
};
