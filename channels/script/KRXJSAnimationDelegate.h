#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"

#include <JavaScriptCore/JavaScript.h>

#include <mutex>

class KRXJavaScriptContext;

// Tells a script that an animation it added has stopped, once: the callback is called with
// whether the animation finished, then let go. The callback stays protected in the engine while
// it is held; a delegate let go before the animation stopped unprotects it inside the context.
class KRXJSAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    // Inside the context: protects the callback.
    KRXJSAnimationDelegate(pf::Ref<KRXJavaScriptContext> context, JSContextRef js, JSObjectRef callback);

    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

private:
    ~KRXJSAnimationDelegate() override;
    // The callback, cleared; null when it was already taken.
    JSObjectRef takeCallback();

    const pf::Ref<KRXJavaScriptContext> _context;
    std::mutex _lock;
    JSObjectRef _callback = nullptr;
};
