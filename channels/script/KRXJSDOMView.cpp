/*
 * Implements the script class that loads a page document and shows it as a screen. load starts a
 * document loader and protects the script object; when the controller arrives it is stored in the
 * view, given a pop handler and pushed on a stack. Popping the screen calls the object's onUnload
 * and then lets the object be collected. unload takes the screen off its stack. Callbacks hold the
 * context weakly, so a pending load or an open screen does not keep it alive.
 */
#include "channels/script/KRXJSDOMView.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoader.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

namespace {

constexpr const char* kClassName = "DOMView";

KRXJSDOMView* viewOf(JSContextRef js, JSObjectRef object) {
    return KRXJSObjectGetPrivate<KRXJSDOMView>(js, object, KRXJSDOMView::jsClass());
}

// The page's own stack when the calling context shows a page, else the application's.
pf::Ref<GXControllerStack> stackFor(const pf::Ref<KRXJSContext>& context) {
    // A null context is accepted because callers pass the result of a weak reference straight in.
    if (!context || context->isDestroyed()) return nullptr;
    if (pf::Ref<KRXFeedDocument> document = context->feedDocument()) {
        if (auto page = pf::dynamicCast<GXController>(document->feedController().object())) {
            if (page->stack()) return pf::Ref<GXControllerStack>(page->stack());
        }
    }
    return context->applicationStack();
}

// Inside the context, once: the object may be collected again.
void unprotect(const pf::Weak<KRXJSContext>& weakContext, JSObjectRef object) {
    if (pf::Ref<KRXJSContext> context = weakContext.strongRef())
        context->evaluate([object](JSContextRef js) { JSValueUnprotect(js, object); });
}

// Runs when the load has ended, with a null controller if it failed. True means that the screen
// was pushed; on both false returns the protection taken in load is released here, since no pop
// will do it.
bool showLoadedScreen(const pf::Ref<KRXJSDOMView>& view, const pf::Weak<KRXJSContext>& weakContext, JSObjectRef object,
                      const pf::Ref<GXController>& controller) {
    if (!controller) {
        unprotect(weakContext, object);
        return false;
    }
    view->setView(controller);
    // The controller may already have a pop block. It is kept and called at the end of the new
    // one, even when the context has gone by then.
    GXController::LifecycleBlock popped = controller->wasPoppedBlock();
    controller->setWasPoppedBlock([weakContext, object, popped](GXController& screen) {
        if (pf::Ref<KRXJSContext> context = weakContext.strongRef()) {
            context->evaluate([object](JSContextRef js) {
                JSValueRef exception = nullptr;
                if (!KRXInvokeFunctionOnJSObject(js, object, "onUnload", 0, nullptr, &exception) && exception)
                    _KRXLog(3, kKRXJSLogComponent, "Exception calling DOMView onUnload. %@", KRXYXStringFromException(js, exception));
                // Comes after onUnload, which needs the object alive, and runs whether or not that
                // call raised.
                JSValueUnprotect(js, object);
            });
        }
        if (popped) popped(screen);
    });
    // Looked up only now, because the page or the context may have gone while the document was
    // loading.
    pf::Ref<GXControllerStack> stack = stackFor(weakContext.strongRef());
    if (!stack) {
        unprotect(weakContext, object);
        return false;
    }
    stack->pushController(controller);
    return true;
}

JSValueRef load(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    KRXJSDOMView* view = viewOf(js, self);
    pf::Ref<KRXJSDocumentLoader> loader =
        KRXJSDocumentLoader::documentLoaderForContextFunctionNameArgumentCountArgumentsException(js, "load", count, arguments,
                                                                                                 exception);
    // The loader checks the arguments, so bad ones raise before the context and view are looked
    // at. Nothing is protected yet, so there is nothing to undo.
    if (!loader) return nullptr;
    if (!context || !view) return JSValueMakeUndefined(js);
    // The script may drop its last reference to the object while the load is running. From here on
    // each ending has to unprotect it once, as long as the context lives.
    JSValueProtect(js, self);
    pf::Ref<KRXJSDOMView> protectedView(view);
    pf::Weak<KRXJSContext> weakContext = context;
    loader->loadDocumentViewByReusingJSContextCompletionHandler(
        true, [protectedView, weakContext, self](const pf::Ref<GXController>& controller, bool) {
            return showLoadedScreen(protectedView, weakContext, self, controller);
        });
    return JSValueMakeUndefined(js);
}

JSValueRef unload(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    KRXJSDOMView* view = viewOf(js, self);
    if (!context || !view) return JSValueMakeUndefined(js);
    pf::Ref<KRXJSDOMView> protectedView(view);
    // The block takes its own reference because the script object may be collected before it runs.
    // The screen is read inside the block, so what counts is the view at that moment; with no
    // screen, or one that is on no stack, nothing happens.
    context->addPostEvaluateBlock([protectedView] {
        pf::Ref<GXController> screen = protectedView->view();
        if (screen && screen->stack()) screen->stack()->removeController(screen);
    });
    return JSValueMakeUndefined(js);
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    return KRXJSObjectMake(js, KRXJSDOMView::jsClass(), pf::make<KRXJSDOMView>());
}

}  // namespace

KRXJSDOMView::~KRXJSDOMView() = default;

void KRXJSDOMView::setView(pf::Ref<GXController> view) { _view = std::move(view); }

JSClassRef KRXJSDOMView::jsClass() {
    // Built on first use and kept for the life of the process, so objects from different contexts
    // share one class and viewOf can check against it.
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"load", load, kJSPropertyAttributeDontDelete},
            {"unload", unload, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        // Collection of the script object ends its hold on the native view, which is why the
        // callbacks above keep references of their own.
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

JSObjectRef KRXJSDOMView::makeConstructor(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    context->setClassForName(jsClass(), kClassName);
    return JSObjectMakeConstructor(js, jsClass(), construct);
}
