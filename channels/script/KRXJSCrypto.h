#pragma once

#include <JavaScriptCore/JSBase.h>

// The `crypto` object of krx: MD5, SHA1, SHA224, SHA256, SHA384 and SHA512, each hashing a
// string's UTF-8 bytes into lower-case hexadecimal text. Inside the context.
JSObjectRef KRXJSMakeCryptoObject(JSContextRef js);
