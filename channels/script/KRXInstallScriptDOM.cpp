/*
 * Registers makers with KRXJSContext for the DOM globals and connects the document loader and the
 * data collections to their users. The lambdas run later, once for a context that needs the
 * object, and use the JSContextRef handed to them then.
 */
#include "channels/script/KRXInstallScriptDOM.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDOMUtils.h"
#include "channels/script/KRXJSDOMView.h"
#include "channels/script/KRXJSDataItem.h"
#include "channels/script/KRXJSDocumentLoader.h"
#include "channels/script/KRXJSPageDocumentUpdating.h"
#include "channels/script/KRXJSProxyDocument.h"

#include <string>

void KRXInstallScriptDOM() {
    for (const char* name : {"Node", "Document", "Element"}) {
        // Each lambda captures its own copy of the name, since it outlives this loop.
        const std::string row = name;
        KRXJSContext::setGlobalObjectInstaller(row, [row](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
            return KRXJSMakeDOMConstructor(js, row);
        });
    }
    KRXJSContext::setGlobalObjectInstaller("DOMView", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSDOMView::makeConstructor(js);
    });
    KRXJSContext::setGlobalObjectInstaller("ProxyDocument", [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSProxyDocument::makeConstructor(js);
    });
    KRXJSContext::addOneTimeInitializer([] { KRXJSPageDocumentUpdating::installDocumentUpdateHandler(); });
    KRXJSDocumentLoader::installMaker();
    KRXJSDataCollection::installMaker();
}
