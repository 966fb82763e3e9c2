/*
 * Pairs one script object with one native token service, which stays the same for the wrapper's
 * whole life.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class KRXStoreMediaTokenService;

// "lmrs.MediaTokenService": fetches media tokens for one client and hands them to a callback.
class KRXJSMediaTokenService final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "MediaTokenService";

    static JSObjectRef addConstructorInContext(JSContextRef js);
    // Null when either argument is null, the context lacks the class, or no object could be made.
    static pf::Ref<KRXJSMediaTokenService> initWithMediaTokenServiceContext(pf::Ref<KRXStoreMediaTokenService> service,
                                                                            JSContextRef js);

    const pf::Ref<KRXStoreMediaTokenService>& mediaTokenService() const { return _mediaTokenService; }
    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    explicit KRXJSMediaTokenService(pf::Ref<KRXStoreMediaTokenService> service);

private:
    ~KRXJSMediaTokenService() override;

    // Not protected from the collector; cleared on finalization so that it cannot dangle.
    JSObjectRef _jsObjectRef = nullptr;
    const pf::Ref<KRXStoreMediaTokenService> _mediaTokenService;
};
