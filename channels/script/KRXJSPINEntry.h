#pragma once

#include <JavaScriptCore/JavaScript.h>

// The script class `PINEntry`: a plain object whose `show` pushes a PIN screen and answers
// through `onSubmit(code)` or `onCancel()`. Inside the context: registers the class and answers
// its constructor.
JSObjectRef KRXJSMakePINEntryConstructor(JSContextRef js);
