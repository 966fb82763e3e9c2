#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

#include <string>

class QVURLRequestProperties;

// The request a script names in one argument: a URL string, or an object with "url" and the
// optional "method", "headers" (an object of strings) and "body" (a string). http and https only.
// Null with an exception naming the function otherwise. Inside the context.
pf::Ref<QVURLRequestProperties> KRXJSParseKRXRequestPropertiesFromArguments(const std::string& functionName,
                                                                            JSContextRef js, size_t count,
                                                                            const JSValueRef arguments[],
                                                                            JSValueRef* exception);
