/*
 * Registers the store and purchase objects by name, so that a context can have them made when it
 * is set up. Rows come in two shapes: some answer an object for the table to place, others change
 * the context themselves and answer null. Most go through installConstructor; those written out
 * need the KRXJSContext or answer null. Registering again only sets the same names once more.
 */
#include "channels/script/KRXInstallScriptStore.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSLumoraSignInControl.h"
#include "channels/script/KRXJSLumoraStore.h"
#include "channels/script/KRXJSMediaToken.h"
#include "channels/script/KRXJSMediaTokenService.h"
#include "channels/script/KRXJSQVURLConnectionRequest.h"
#include "channels/script/KRXJSQVURLRequestProperties.h"
#include "channels/script/KRXJSURLBag.h"
#include "channels/script/KRXJSUQPaymentQueue.h"
#include "channels/script/KRXJSUQPaymentTransaction.h"
#include "channels/script/KRXJSUQProduct.h"
#include "channels/script/KRXJSUQProductsRequest.h"
#include "channels/script/KRXJSUQReceiptRefreshRequest.h"
#include "platform/services/KRXJavaScriptValue.h"

namespace {

using Maker = JSObjectRef (*)(JSContextRef js);

// Adapts a maker that needs only the JSContextRef to the installer's signature. The function
// pointer is captured by value, so nothing of this call has to outlive it. A maker that needs the
// KRXJSContext cannot go through here, as the "lmrs" row shows.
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
        // The store object may decline the context; its null is passed on as a null answer, so no
        // object is offered to the script.
        pf::Ref<KRXJSLumoraStore> store = KRXJSLumoraStore::initWithContextJsContext(context, js);
        return store ? store->jsObjectRef() : nullptr;
    });
    installConstructor("URLBag", KRXJSMakeURLBagObject);
    installConstructor(KRXJSLumoraSignInControl::kClassName, KRXJSLumoraSignInControl::addConstructorInContext);
    installConstructor(KRXJSMediaToken::kClassName, KRXJSMediaToken::addConstructorInContext);
    installConstructor(KRXJSMediaTokenService::kClassName, KRXJSMediaTokenService::addConstructorInContext);
    installConstructor(KRXJSQVURLRequestProperties::kClassName, KRXJSQVURLRequestProperties::addConstructorInContext);
    installConstructor(KRXJSQVURLConnectionRequest::kClassName, KRXJSQVURLConnectionRequest::addConstructorInContext);

    // In-app purchases, for every channel's application and page contexts.
    installConstructor(KRXJSUQProductsRequest::kClassName, KRXJSUQProductsRequest::addConstructorInContext);
    installConstructor(KRXJSUQReceiptRefreshRequest::kClassName, KRXJSUQReceiptRefreshRequest::addConstructorInContext);
    // This row hands over the default queue object itself rather than a constructor.
    installConstructor("UQDefaultPaymentQueue", KRXJSUQPaymentQueue::makeDefaultQueueInContext);
    // The two value classes are registered without constructors, and the constants put on
    // "krx" directly: these rows answer no object.
    KRXJSContext::setGlobalObjectInstaller(KRXJSUQProduct::kClassName, [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        KRXJSUQProduct::addClassDefinitionInContext(js);
        return nullptr;
    });
    KRXJSContext::setGlobalObjectInstaller(KRXJSUQPaymentTransaction::kClassName,
                                           [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
                                               KRXJSUQPaymentTransaction::addClassDefinitionInContext(js);
                                               return nullptr;
                                           });
    KRXJSContext::setGlobalObjectInstaller("UQPaymentTransactionStatePurchasing",
                                           [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
                                               // The constants need the "krx" object to exist when
                                               // this row runs. If the path finds none, they are
                                               // left out and no error is raised.
                                               if (JSObjectRef krx = KRXObjectRefForPath(js, "krx"))
                                                   KRXJSUQPaymentQueue::addConstantsToObjectInContext(krx, js);
                                               return nullptr;
                                           });
}
