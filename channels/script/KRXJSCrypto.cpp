/*
 * Builds the script object whose functions turn text into digests. A macro stamps out one engine
 * callback per algorithm, and each passes its name and algorithm to one shared function that
 * checks the argument, converts it and hashes it. No state is kept between calls.
 */
#include "channels/script/KRXJSCrypto.h"

#include "platform/base/Digest.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <JavaScriptCore/JavaScript.h>

namespace {

JSValueRef digestFunction(const char* name, pf::DigestAlgorithm algorithm, JSContextRef js, size_t count,
                          const JSValueRef arguments[], JSValueRef* exception) {
    // Extra arguments are refused as well as missing ones: two arguments raise "Expected 1 but got
    // 2".
    if (count != 1) {
        if (exception)
            *exception = KRXJSExceptionFromFormatString(js, "%@ called with incorrect number of arguments. Expected 1 but got %zu",
                                                        name, count);
        return nullptr;
    }
    // Symbols and objects whose toString raises have no text.
    std::optional<std::string> text = JSValueIsSymbol(js, arguments[0]) ? std::nullopt : KRXYXStringFromJSValue(js, arguments[0]);
    if (!text) {
        if (exception) *exception = KRXJSExceptionFromFormatString(js, "%@ couldn't convert argument 1 to string.", name);
        return nullptr;
    }
    // The length is passed along, so a zero byte inside the text does not end the hashed data.
    pf::Bytes digest = pf::Digest::digest(algorithm, text->data(), text->size());
    return KRXJSValueMakeString(js, pf::hexString(digest));
}

// The stringized NAME is what error texts show, so it should equal the name in the table below.
#define KRX_DIGEST_FUNCTION(NAME, ALGORITHM)                                                                      \
    JSValueRef NAME##Function(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], \
                              JSValueRef* exception) {                                                            \
        return digestFunction(#NAME, pf::DigestAlgorithm::ALGORITHM, js, count, arguments, exception);            \
    }

KRX_DIGEST_FUNCTION(MD5, MD5)
KRX_DIGEST_FUNCTION(SHA1, SHA1)
KRX_DIGEST_FUNCTION(SHA224, SHA224)
KRX_DIGEST_FUNCTION(SHA256, SHA256)
KRX_DIGEST_FUNCTION(SHA384, SHA384)
KRX_DIGEST_FUNCTION(SHA512, SHA512)
#undef KRX_DIGEST_FUNCTION

}  // namespace

JSObjectRef KRXJSMakeCryptoObject(JSContextRef js) {
    struct Function {
        const char* name;
        JSObjectCallAsFunctionCallback call;
    };
    const Function functions[] = {{"MD5", MD5Function},       {"SHA1", SHA1Function},     {"SHA224", SHA224Function},
                                  {"SHA256", SHA256Function}, {"SHA384", SHA384Function}, {"SHA512", SHA512Function}};
    JSObjectRef crypto = JSObjectMake(js, nullptr, nullptr);
    for (const Function& function : functions) {
        JSStringRef name = JSStringCreateWithUTF8CString(function.name);
        // DontDelete without ReadOnly: a script can assign over a function but cannot delete it.
        JSObjectSetProperty(js, crypto, name, JSObjectMakeFunctionWithCallback(js, name, function.call),
                            kJSPropertyAttributeDontDelete, nullptr);
        // The create call above handed this loop a reference of its own, which has to be given
        // back on each pass.
        JSStringRelease(name);
    }
    return crypto;
}
