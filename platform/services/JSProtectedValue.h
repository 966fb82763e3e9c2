#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

class KRXJavaScriptContext;

namespace pf {

// Keeps a script value from the collector while held, so native code may answer it later.
// Made inside a block of the context; released anywhere: the value is unprotected inside its
// context (not at all once the context is destroyed, when the engine let go of everything).
class JSProtectedValue final : public Object {
public:
    JSProtectedValue(JSContextRef context, JSValueRef value);

    // Only inside the context.
    JSValueRef value() const { return _value; }

private:
    ~JSProtectedValue() override;

    Weak<KRXJavaScriptContext> _context;
    JSValueRef _value;
};

}  // namespace pf
