#pragma once

#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string>

class KRXFeedDocument;
class KRXJSContext;
class KRXRemoteImageCacher;
class KRXXMLDocument;

// Turns a script's DOM document into a shown page: the page model is built off the main thread
// from a copy taken when the loader is made (later edits of the script's document do not reach
// this load), the page's required images are put in the image cache, the page's screen is made
// on the main thread and handed to the caller, and the screen's life (shown, covered, uncovered,
// closed) reaches the page callbacks of the scripts. A loader loads once.
class KRXJSDocumentLoader final : public pf::Object, public KRXJSDocumentLoaderInterface {
public:
    // Tells the script the outcome, inside its context.
    using JSCallback = std::function<void(bool ok)>;

    // Inside the context: the loader for a script function's arguments (a Document and an
    // optional callback function), or null with the function's exception in `exception`.
    static pf::Ref<KRXJSDocumentLoader> documentLoaderForContextFunctionNameArgumentCountArgumentsException(
        JSContextRef js, const std::string& functionName, size_t count, const JSValueRef arguments[],
        JSValueRef* exception);

    KRXJSDocumentLoader(pf::Ref<KRXJSContext> context, std::string functionName, pf::Ref<KRXXMLDocument> xmlDocument,
                        JSCallback jsCallback);

    // The completion has the page model once it is built and its required images are cached;
    // a failure is logged and reported to the script before the completion hears of it.
    void loadDocumentByReusingJSContextCompletionHandler(bool reuse, DocumentCompletion completion) override;
    void loadDocumentViewByReusingJSContextCompletionHandler(bool reuse, Completion completion) override;

    // Inside the context: a callback that calls the script function once with the outcome, inside
    // the context, and logs an exception it raises after `exceptionPrefix`. The function stays
    // protected until then. A null function makes a callback that does nothing.
    static JSCallback scriptCallbackForFunction(JSContextRef js, const pf::Ref<KRXJSContext>& context,
                                                JSObjectRef function, std::string exceptionPrefix);

    // Makes this the loader of krx.loadXML and its kin.
    static void installMaker();

private:
    ~KRXJSDocumentLoader() override;

    void load(bool reuse, DocumentCompletion completion, std::function<void()> failure);
    void report(bool ok);
    void showDocument(const pf::Ref<KRXFeedDocument>& document, bool* ok, const Completion& completion);

    bool _isUsed = false;
    const pf::Ref<KRXJSContext> _context;
    const std::string _functionName;
    const pf::Ref<KRXXMLDocument> _origXMLDocument;
    const pf::Ref<KRXXMLDocument> _xmlDocument;
    JSCallback _jsCallback;
    pf::Ref<KRXRemoteImageCacher> _remoteImageCacher;
};
