/*
 * Starts a page load for a script function: the installed maker turns the arguments into a loader,
 * and the script gets undefined back while the load goes on.
 */
#include "channels/script/KRXJSDocumentLoaderInterface.h"

#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXLog.h"

#include <JavaScriptCore/JavaScript.h>

JSValueRef KRXJSLoadDocumentFromArguments(const std::string& functionName, JSContextRef js, size_t count,
                                          const JSValueRef arguments[], JSValueRef* exception, bool reuse,
                                          KRXJSDocumentLoaderInterface::Completion completion) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    KRXJSDocumentLoaderInterface::Maker maker = KRXJSDocumentLoaderInterface::maker();
    // Logged but not raised, so the script carries on as after a started load.
    if (!context || !maker) {
        _KRXLog(3, kKRXJSLogComponent, "%@ has no document loader", functionName);
        return JSValueMakeUndefined(js);
    }
    pf::IRef<KRXJSDocumentLoaderInterface> loader = maker(*context, js, functionName, count, arguments, exception);
    // The maker has described the refusal in `exception`; null passes it on to the script.
    if (!loader) return nullptr;
    loader->loadDocumentViewByReusingJSContextCompletionHandler(reuse, std::move(completion));
    return JSValueMakeUndefined(js);
}
