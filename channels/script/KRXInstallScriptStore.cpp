#include "channels/script/KRXInstallScriptStore.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSLumoraSignInControl.h"
#include "channels/script/KRXJSLumoraStore.h"
#include "channels/script/KRXJSMediaToken.h"
#include "channels/script/KRXJSMediaTokenService.h"
#include "channels/script/KRXJSQVURLConnectionRequest.h"
#include "channels/script/KRXJSQVURLRequestProperties.h"
#include "channels/script/KRXJSURLBag.h"

namespace {

using Maker = JSObjectRef (*)(JSContextRef js);

void installConstructor(const char* name, Maker maker) {
    KRXJSContext::setGlobalObjectInstaller(name, [maker](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return maker(js);
    });
}

}  // namespace

void KRXInstallScriptStore() {
    // The table installs these rows only for the store channel's merchant; the store object
    // refuses any other itself as well.
    KRXJSContext::setGlobalObjectInstaller("lmrs", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        pf::Ref<KRXJSLumoraStore> store = KRXJSLumoraStore::initWithContextJsContext(context, js);
        return store ? store->jsObjectRef() : nullptr;
    });
    installConstructor("URLBag", KRXJSMakeURLBagObject);
    installConstructor(KRXJSLumoraSignInControl::kClassName, KRXJSLumoraSignInControl::addConstructorInContext);
    installConstructor(KRXJSMediaToken::kClassName, KRXJSMediaToken::addConstructorInContext);
    installConstructor(KRXJSMediaTokenService::kClassName, KRXJSMediaTokenService::addConstructorInContext);
    installConstructor(KRXJSQVURLRequestProperties::kClassName, KRXJSQVURLRequestProperties::addConstructorInContext);
    installConstructor(KRXJSQVURLConnectionRequest::kClassName, KRXJSQVURLConnectionRequest::addConstructorInContext);
}
