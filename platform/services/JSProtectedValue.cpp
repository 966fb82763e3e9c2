#include "platform/services/JSProtectedValue.h"

#include "platform/services/KRXJavaScriptContext.h"

#include <JavaScriptCore/JSValueRef.h>

namespace pf {

JSProtectedValue::JSProtectedValue(JSContextRef context, JSValueRef value)
    : _context(KRXJavaScriptContext::contextFromJSContext(context)), _value(value) {
    if (_value && _context.strongRef()) JSValueProtect(context, _value);
}

JSProtectedValue::~JSProtectedValue() {
    auto context = _context.strongRef();
    if (!_value || !context) return;
    // Queued even on the context's own thread: the engine may be in the middle of a collection
    // when the last reference drops inside a finalizer.
    context->evaluate([value = _value](JSContextRef jsContext) { JSValueUnprotect(jsContext, value); });
}

}  // namespace pf
