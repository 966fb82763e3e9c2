/*
 * Carries a script's Document from its arguments to a shown screen. The argument check runs in the
 * script's context and yields a loader holding a copy of the document. load() then builds the page
 * model on a global queue, moves to the main queue to cache the required images, and hands the
 * model to its completion. For the view variant that completion is showDocument, which makes the
 * screen and ties its life to the page callbacks. The script's callback is emptied when it is
 * reported to, so the destructor only speaks for a load that never got that far.
 */
#include "channels/script/KRXJSDocumentLoader.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXXMLDocumentJSAdditions.h"
#include "merchants/KRXRemoteImageCacher.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/ObjectGXAdditions.h"


namespace {

// Returns null so that a caller can set the exception and leave in one statement; without an
// exception slot the error is dropped.
JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

pf::IRef<KRXJSDocumentLoaderInterface> makeLoader(KRXJSContext&, JSContextRef js, const std::string& functionName,
                                                  size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    pf::Ref<KRXJSDocumentLoader> loader =
        KRXJSDocumentLoader::documentLoaderForContextFunctionNameArgumentCountArgumentsException(js, functionName, count,
                                                                                                 arguments, exception);
    if (!loader) return nullptr;
    // The interface carries no reference count of its own, so the IRef takes the counted object
    // along with the interface pointer.
    return pf::IRef<KRXJSDocumentLoaderInterface>(loader, loader.get());
}

// The page callbacks of a screen's life go to the page's context, then to the application's.
void sendPageCallback(const pf::Weak<KRXJSContext>& page, const pf::Weak<KRXJSContext>& application,
                      void (KRXJSContext::*callback)(const pf::Value&), const pf::Value& identifier) {
    // Both references are weak: a context that has gone is skipped, and the other one still gets
    // its call.
    if (pf::Ref<KRXJSContext> context = page.strongRef()) (context.get()->*callback)(identifier);
    if (pf::Ref<KRXJSContext> context = application.strongRef()) (context.get()->*callback)(identifier);
}

}  // namespace

// `xmlDocument` is copied into the first member, not moved, because the deep copy after it still
// reads the parameter. Both documents are kept: the model is built from the copy, and the original
// goes along only when the context is reused.
KRXJSDocumentLoader::KRXJSDocumentLoader(pf::Ref<KRXJSContext> context, std::string functionName,
                                         pf::Ref<KRXXMLDocument> xmlDocument, JSCallback jsCallback)
    : _context(std::move(context)),
      _functionName(std::move(functionName)),
      _origXMLDocument(xmlDocument),
      _xmlDocument(KRXXMLDocumentDeepCopy(xmlDocument)),
      _jsCallback(std::move(jsCallback)) {}

KRXJSDocumentLoader::~KRXJSDocumentLoader() {
    // A load that never reported still has one outcome for the script.
    if (_jsCallback) _jsCallback(false);
}

KRXJSDocumentLoader::JSCallback KRXJSDocumentLoader::scriptCallbackForFunction(JSContextRef js,
                                                                              const pf::Ref<KRXJSContext>& context,
                                                                              JSObjectRef function,
                                                                              std::string exceptionPrefix) {
    // A callable that does nothing, not an empty std::function, so the result can be invoked
    // without a test.
    if (!function) return [](bool) {};
    // The function is held only by native memory until the load ends, where the garbage collector
    // does not look. Protecting it keeps it alive until the matching unprotect after the call.
    JSValueProtect(js, function);
    pf::Weak<KRXJSContext> weakContext = context;
    return [weakContext, exceptionPrefix, function](bool ok) {
        pf::Ref<KRXJSContext> context = weakContext.strongRef();
        if (!context) return;
        // The outcome comes after the native function that received the outer `js` has returned,
        // so evaluate supplies the context reference to work with.
        context->evaluate([exceptionPrefix, function, ok](JSContextRef js) {
            JSValueRef argument = JSValueMakeBoolean(js, ok);
            JSValueRef exception = nullptr;
            // No script is waiting for this call, so an exception has nowhere to propagate and is
            // caught here for the log.
            JSObjectCallAsFunction(js, function, nullptr, 1, &argument, &exception);
            if (exception) _KRXLog(3, kKRXJSLogComponent, "%@%@", exceptionPrefix, KRXYXStringFromException(js, exception));
            JSValueUnprotect(js, function);
        });
    };
}

// Until this has run, KRXJSLoadDocumentFromArguments finds no maker and starts nothing.
void KRXJSDocumentLoader::installMaker() { KRXJSDocumentLoaderInterface::setMaker(makeLoader); }

// Checks the count, the document, the merchant and the callback in that order. The function is
// protected only in the last step, so a rejected call leaves no protected function behind.
pf::Ref<KRXJSDocumentLoader> KRXJSDocumentLoader::documentLoaderForContextFunctionNameArgumentCountArgumentsException(
    JSContextRef js, const std::string& functionName, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count < 1 || count > 2) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 1 or 2 arguments but got %zu", functionName, count));
        return nullptr;
    }
    // The value is read as a node first and narrowed to a Document second, so the error can name
    // what was passed: an Element gets through this step and is refused by the next with its class
    // name in the message.
    pf::Ref<KRXJSNode> node = KRXJSNode::nodeFromValueInContextException(arguments[0], js, exception);
    if (!node) return nullptr;
    auto document = pf::dynamicCast<KRXJSDocument>(node);
    if (!document) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected argument to be a Document but got a %@",
                                                        functionName, GXClassName(*node)));
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    // showDocument later takes the application's context from this kind of merchant, so another
    // kind is refused before any work starts.
    if (!pf::dynamicCast<KRXFeedMerchant>(context->merchant())) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ can only work with a KRXFeedMerchant but got a %@",
                                                        functionName, (context->merchant() ? GXClassName(*context->merchant()) : std::string("nil"))));
        return nullptr;
    }
    // Stays empty when the script passes one argument; report() and the destructor both test for
    // that.
    JSCallback callback;
    if (count == 2) {
        // Tested before the conversion because JSValueToObject would wrap a primitive: the number
        // 5 would become a Number object and get the less exact message below.
        if (!JSValueIsObject(js, arguments[1])) {
            raise(exception, KRXJSExceptionFromFormatString(
                                 js, "%@ expected argument to be a callback function but it's not even an object.", functionName));
            return nullptr;
        }
        JSObjectRef function = JSValueToObject(js, arguments[1], nullptr);
        if (!function || !JSObjectIsFunction(js, function)) {
            raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected argument to be a callback function but it's not.",
                                                            functionName));
            return nullptr;
        }
        callback = scriptCallbackForFunction(js, context, function, pf::format("Exception calling %@ callback. ", functionName));
    }
    return pf::make<KRXJSDocumentLoader>(context, functionName, document->xmlDocument(), std::move(callback));
}

void KRXJSDocumentLoader::report(bool ok) {
    // Taken out of the member before it runs, so a nested report or the destructor finds nothing
    // left to call. A moved-from std::function has no specified content, hence the explicit null.
    JSCallback callback = std::move(_jsCallback);
    _jsCallback = nullptr;
    if (callback) callback(ok);
}

// The completion serves both ends of load(): as it stands for success, and with two nulls for
// failure.
void KRXJSDocumentLoader::loadDocumentByReusingJSContextCompletionHandler(bool reuse, DocumentCompletion completion) {
    load(reuse, completion, [completion] {
        if (completion) completion(nullptr, nullptr);
    });
}

void KRXJSDocumentLoader::load(bool reuse, DocumentCompletion completion, std::function<void()> failure) {
    // A second call stops here, before it can touch the state of the first load or its report.
    if (_isUsed) return;
    _isUsed = true;
    // The loader lives until it has reported: each step holds it.
    pf::Ref<KRXJSDocumentLoader> self(this);
    auto fail = [self, failure](bool) {
        self->report(false);
        if (failure) failure();
    };
    pf::DispatchQueue::global()->async([self, reuse, completion, fail] {
        pf::Ref<pf::Error> error;
        // A loader without a document skips the factory and takes the failure path below with an
        // empty error text. With `reuse` the factory gets the script's own context and original
        // document; without it, null for both.
        pf::Ref<KRXFeedDocument> document = self->_xmlDocument
            ? KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
                  self->_xmlDocument, self->_context->merchant(), std::nullopt, reuse ? self->_context : nullptr,
                  reuse ? self->_origXMLDocument : nullptr, &error)
            : nullptr;
        if (!document) {
            _KRXLog(3, kKRXJSLogComponent, "%@ got an error processing the XML document. %@", self->_functionName,
                    error ? error->localizedDescription() : std::string());
            // Failure goes back to the main queue because completions are promised there.
            pf::DispatchQueue::main()->async([fail] { fail(false); });
            return;
        }
        // Read from the loader's own copy while still off the main thread; the script cannot be
        // editing that one.
        std::vector<std::string> urls = requiredURLs(*self->_xmlDocument);
        pf::DispatchQueue::main()->async([self, document, urls, completion, fail] {
            // Caching outlasts this block, so the member keeps the cacher alive until its
            // completion has run.
            auto cacher = pf::make<KRXRemoteImageCacher>();
            self->_remoteImageCacher = cacher;
            cacher->cacheImageURLsCompletionHandler(urls, [self, document, completion, fail](bool allLoaded) {
                // Let go after the cacher's own call has returned.
                pf::DispatchQueue::main()->async([self] { self->_remoteImageCacher = nullptr; });
                // One missing required image fails the whole load, although the model itself was
                // built.
                if (!allLoaded) {
                    _KRXLog(3, kKRXJSLogComponent, "%@ failed to load a required image resource.", self->_functionName);
                    fail(false);
                    return;
                }
                // Starts as true and the completion may clear it: if showDocument finds no screen,
                // the script is told false even though building and caching succeeded.
                bool ok = true;
                completion(document, &ok);
                self->report(ok);
            });
        });
    });
}

// Adds the screen to load(): the caller's completion is run by showDocument once there is a model,
// or by the failure closure with null and false.
void KRXJSDocumentLoader::loadDocumentViewByReusingJSContextCompletionHandler(bool reuse, Completion completion) {
    if (_isUsed) return;
    pf::Ref<KRXJSDocumentLoader> self(this);
    load(
        reuse,
        [self, completion](const pf::Ref<KRXFeedDocument>& document, bool* ok) {
            self->showDocument(document, ok, completion);
        },
        [completion] {
            if (completion) completion(nullptr, false);
        });
}

void KRXJSDocumentLoader::showDocument(const pf::Ref<KRXFeedDocument>& document, bool* ok, const Completion& completion) {
    pf::Ref<KRXFeedRootElement> root = document->rootElement();
    // Without a root or an identifier this is an empty value, and the page callbacks still run
    // with it.
    const pf::Value identifier = root && root->identifier() ? pf::Value(*root->identifier()) : pf::Value();
    pf::Ref<GXControl> control = root ? KRXFeedControlFactory::controlForFeedElement(*root) : nullptr;
    // Controller and model are linked in both directions before the completion can put the screen
    // up.
    if (auto feedController = pf::dynamicCast<KRXFeedController>(control)) {
        feedController->setFeedDocument(document);
        document->setFeedController(pf::IRef<KRXUpdatable>(feedController, feedController.get()));
    }
    // A control that is already a controller is the screen itself, a plain control is wrapped in a
    // view controller, and no control at all leaves `screen` null.
    pf::Ref<GXController> screen = pf::dynamicCast<GXController>(control);
    if (!screen && control) {
        auto wrapper = pf::make<GXViewController>();
        wrapper->setView(control);
        screen = wrapper;
    }
    if (!screen) {
        _KRXLog(3, kKRXJSLogComponent, "%@ failed because the result controller was nil.", _functionName);
        *ok = false;
        if (completion) completion(nullptr, false);
        return;
    }
    // Without a completion `ok` stays true. If the completion answers false the screen was not
    // shown, so no page callback is sent and no lifecycle block is installed.
    if (completion) *ok = completion(screen, *ok) && *ok;
    if (!*ok) return;

    pf::Ref<KRXJSContext> pageContext = document->javaScriptContext();
    pf::Ref<KRXJSContext> applicationContext;
    if (auto merchant = pf::dynamicCast<KRXFeedMerchant>(_context->merchant())) applicationContext = merchant->javaScriptContext();
    // A page that reuses the application's context would otherwise get each callback twice.
    if (applicationContext == pageContext) applicationContext = nullptr;
    if (pageContext) pageContext->pageLoad(identifier);
    if (applicationContext) applicationContext->pageLoad(identifier);

    pf::Weak<KRXJSContext> page = pageContext;
    pf::Weak<KRXJSContext> application = applicationContext;
    // Read before it is replaced below, so that the screen's earlier block still runs, ahead of
    // the unload callbacks.
    GXController::LifecycleBlock popped = screen->wasPoppedBlock();
    // The screen keeps its page model, and with it the page's own context, for as long as it may
    // be shown: a screen that is no page screen holds it nowhere else.
    pf::Ref<KRXFeedDocument> model = document;
    screen->setWasPoppedBlock([popped, page, application, identifier, model](GXController& controller) {
        if (popped) popped(controller);
        sendPageCallback(page, application, &KRXJSContext::pageUnload, identifier);
        // The page's context ends with its model: not before it has run the unload callback.
        if (pf::Ref<KRXJSContext> context = page.strongRef())
            context->evaluateCompletionHandler([](JSContextRef) {}, [model](bool) {});
    });
    screen->setWasBuriedBlock([page, application, identifier](GXController&) {
        sendPageCallback(page, application, &KRXJSContext::pageBuried, identifier);
    });
    screen->setWasExhumedBlock([page, application, identifier](GXController&) {
        sendPageCallback(page, application, &KRXJSContext::pageExhumed, identifier);
    });
}
