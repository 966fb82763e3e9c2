#include "channels/script/KRXInstallScriptStore.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSQVURLConnectionRequest.h"
#include "channels/script/KRXJSQVURLRequestProperties.h"

void KRXInstallScriptStore() {
    KRXJSContext::setGlobalObjectInstaller(KRXJSQVURLRequestProperties::kClassName,
                                           [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
                                               return KRXJSQVURLRequestProperties::addConstructorInContext(js);
                                           });
    KRXJSContext::setGlobalObjectInstaller(KRXJSQVURLConnectionRequest::kClassName,
                                           [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
                                               return KRXJSQVURLConnectionRequest::addConstructorInContext(js);
                                           });
}
