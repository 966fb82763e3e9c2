#pragma once

#include <JavaScriptCore/JavaScript.h>

// "lmrs.URLBag": getValue(key), reload() and isValid over the shell's store URL bag.
JSObjectRef KRXJSMakeURLBagObject(JSContextRef js);
