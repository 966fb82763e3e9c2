/*
 * The constructor protects a script callback, and either the animation's stop or the destructor
 * releases it, whichever takes it first through takeCallback.
 */
#include "channels/script/KRXJSAnimationDelegate.h"

#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

KRXJSAnimationDelegate::KRXJSAnimationDelegate(pf::Ref<KRXJavaScriptContext> context, JSContextRef js,
                                               JSObjectRef callback)
    : _context(std::move(context)), _callback(callback) {
    if (_callback) JSValueProtect(js, _callback);
}

KRXJSAnimationDelegate::~KRXJSAnimationDelegate() {
    JSObjectRef callback = takeCallback();
    if (!callback) return;
    // The lambda captures the pointer, not `this`, so it needs nothing from the delegate being
    // destroyed.
    _context->evaluate([callback](JSContextRef js) { JSValueUnprotect(js, callback); });
}

JSObjectRef KRXJSAnimationDelegate::takeCallback() {
    std::lock_guard guard(_lock);
    // Swapping in null under the lock gives the callback to one caller only; a second stop gets
    // null and does nothing.
    return std::exchange(_callback, nullptr);
}

void KRXJSAnimationDelegate::animationDidStopFinished(pf::Animation&, bool finished) {
    JSObjectRef callback = takeCallback();
    if (!callback) return;
    _context->evaluate([callback, finished](JSContextRef js) {
        JSValueRef argument = JSValueMakeBoolean(js, finished);
        JSValueRef exception = nullptr;
        (void)JSObjectCallAsFunction(js, callback, JSContextGetGlobalObject(js), 1, &argument, &exception);
        if (exception)
            _KRXLog(3, kKRXJSLogComponent, "Exception occurred when animation callback called: %@",
                    KRXYXStringFromException(js, exception));
        // Reached even when the callback threw, because JavaScriptCore reports a throw through
        // `exception` and returns normally.
        JSValueUnprotect(js, callback);
    });
}
