#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class KRXStoreMediaToken;

// "lmrs.MediaToken": a store media token as the script sees it.
class KRXJSMediaToken final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "MediaToken";

    static JSObjectRef addConstructorInContext(JSContextRef js);
    // Null when either argument is null or the context has no such class.
    static pf::Ref<KRXJSMediaToken> initWithMediaTokenContext(pf::Ref<KRXStoreMediaToken> token, JSContextRef js);
    // The token's script object; null (the script's null) without a token.
    static JSValueRef valueForToken(JSContextRef js, pf::Ref<KRXStoreMediaToken> token);

    const pf::Ref<KRXStoreMediaToken>& mediaToken() const { return _mediaToken; }
    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    explicit KRXJSMediaToken(pf::Ref<KRXStoreMediaToken> token);

private:
    ~KRXJSMediaToken() override;

    JSObjectRef _jsObjectRef = nullptr;
    const pf::Ref<KRXStoreMediaToken> _mediaToken;
};
