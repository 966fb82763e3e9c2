/*
 * Gives scripts a `ProxyDocument` object that puts a waiting screen on the application's stack and
 * later puts loaded content in its place. The script functions run inside the JavaScript context
 * and pass the screen work on: `show`, `cancel` and `loadURL` queue it until the current
 * evaluation has ended, and `loadPlist` sends it to the main thread. Two flags tie the steps
 * together: one marks the load as cancelled, so later loads are dropped, and the other says
 * whether leaving the screen still calls the script's `onCancel`. The script object stays
 * protected from `show` until the popped screen has been dealt with.
 */
#include "channels/script/KRXJSProxyDocument.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "merchants/KRXFeedEvaluator.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoader.h"
#include "channels/script/KRXJSRequestProperties.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/widgets/KRXProxyViewController.h"

#include <functional>

// The header names this struct as a friend, and it returns references, so the free functions below
// can read and set the private state without being members.
struct KRXJSProxyDocumentAccess {
    static JSObjectRef& object(KRXJSProxyDocument& proxy) { return proxy._jsObjectRef; }
    static pf::Weak<pf::Object>& context(KRXJSProxyDocument& proxy) { return proxy._context; }
    static bool& isProtected(KRXJSProxyDocument& proxy) { return proxy._isProtected; }
    static bool& shouldCallOnCancel(KRXJSProxyDocument& proxy) { return proxy._shouldCallOnCancel; }
    static bool& wasLoadCancelled(KRXJSProxyDocument& proxy) { return proxy._wasLoadCancelled; }
};

namespace {

using Access = KRXJSProxyDocumentAccess;
constexpr const char* kClassName = "ProxyDocument";

// Stores the error for the engine to throw and answers null, so a caller can leave with a single
// `return raise(...)`. Without an exception slot the error is dropped.
JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

JSClassRef proxyClass(bool withPlist);

// A script object carries one of two classes, depending on its context's merchant, so both are
// tried. A script can borrow a function for a foreign object, as in `show.call({})`, so callers
// have to be ready for null.
KRXJSProxyDocument* proxyOf(JSContextRef js, JSObjectRef object) {
    if (auto* proxy = KRXJSObjectGetPrivate<KRXJSProxyDocument>(js, object, proxyClass(false))) return proxy;
    return KRXJSObjectGetPrivate<KRXJSProxyDocument>(js, object, proxyClass(true));
}

// The proxy holds its context weakly, so this is null once the context is gone and callers have to
// test it. The cast is needed because the field is typed as the base `pf::Object`.
pf::Ref<KRXJSContext> contextOf(KRXJSProxyDocument& proxy) {
    return pf::dynamicCast<KRXJSContext>(Access::context(proxy).strongRef());
}

// The object stays alive, whatever the script drops, while its waiting screen is up.
void protect(JSContextRef js, KRXJSProxyDocument& proxy) {
    // JavaScriptCore counts protections, so the flag holds this proxy to one. Two calls of `show`
    // protect once, and the single `unprotect` after the screen is popped balances them.
    if (Access::isProtected(proxy) || !proxy.jsObjectRef()) return;
    JSValueProtect(js, proxy.jsObjectRef());
    Access::isProtected(proxy) = true;
}

void unprotect(JSContextRef js, KRXJSProxyDocument& proxy) {
    if (!Access::isProtected(proxy)) return;
    // The flag is cleared even if the object has been finalized meanwhile; `_jsFinalize` has then
    // emptied the reference and nothing is left to unprotect.
    Access::isProtected(proxy) = false;
    if (proxy.jsObjectRef()) JSValueUnprotect(js, proxy.jsObjectRef());
}

// Runs `body` after the current evaluation with the proxy held.
void afterEvaluation(JSContextRef js, KRXJSProxyDocument& proxy, std::function<void(KRXJSProxyDocument&)> body) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return;
    // The strong reference keeps the native proxy alive until the block has run, even if the
    // script object is collected first.
    pf::Ref<KRXJSProxyDocument> held(&proxy);
    context->addPostEvaluateBlock([held, body] { body(*held); });
}

JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    KRXJSProxyDocument* proxy = proxyOf(js, self);
    if (!proxy) return JSValueMakeUndefined(js);
    // Protection starts here and not in the queued block: the script may hold no other reference
    // once its evaluation ends, and a collection before the block runs would finalize the object
    // that `onCancel` is to be called on.
    protect(js, *proxy);
    afterEvaluation(js, *proxy, [](KRXJSProxyDocument& held) { held._showWaitingScreen(); });
    return JSValueMakeUndefined(js);
}

JSValueRef cancel(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    KRXJSProxyDocument* proxy = proxyOf(js, self);
    if (!proxy) return JSValueMakeUndefined(js);
    // The flag is set at once while the screen is removed later, so it also stops work queued in
    // the same evaluation. After `loadURL(...)` followed by `cancel()`, the block of `loadURL`
    // finds the flag set and drops the load.
    Access::wasLoadCancelled(*proxy) = true;
    afterEvaluation(js, *proxy, [](KRXJSProxyDocument& held) { held._cancel(); });
    return JSValueMakeUndefined(js);
}

// Scheme, host and path: the query may carry tokens.
std::string loggable(const pf::URL& url) { return url.scheme() + "://" + url.host() + url.path(); }

JSValueRef loadURL(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                   JSValueRef* exception) {
    pf::Ref<QVURLRequestProperties> request = KRXJSParseKRXRequestPropertiesFromArguments("loadURL", js, count, arguments, exception);
    if (!request) return nullptr;
    KRXJSProxyDocument* proxy = proxyOf(js, self);
    if (!proxy) return JSValueMakeUndefined(js);
    afterEvaluation(js, *proxy, [request](KRXJSProxyDocument& held) {
        if (held.wasLoadCancelled()) {
            _KRXLog(4, kKRXJSLogComponent, "Ignoring call to ProxyDocument loadURL because the user already menu'd out.");
            return;
        }
        // The page loads into the waiting screen itself, so `show` must first have put up a screen
        // that implements the catalog interface. Without one the cast gives null, and the call is
        // logged and dropped.
        auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(held.catalogApplianceController().get());
        pf::Ref<KRXJSContext> context = contextOf(held);
        if (!catalog || !context) {
            _KRXLog(3, kKRXJSLogComponent, "ProxyDocument loadURL: no catalog screen to load %@", loggable(request->url()));
            return;
        }
        // From here on a page is on its way into the screen, so leaving it no longer counts as a
        // cancel for the script.
        Access::shouldCallOnCancel(held) = false;
        catalog->setStoreObjectFromMerchant(request, context->merchant());
    });
    return JSValueMakeUndefined(js);
}

JSValueRef loadXML(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                   JSValueRef* exception) {
    KRXJSProxyDocument* proxy = proxyOf(js, self);
    // The completion below captures this reference, so the proxy outlives the load. A failed load
    // leaves `_shouldCallOnCancel` as it was, so a user who then leaves the waiting screen can
    // still be reported to the script.
    pf::Ref<KRXJSProxyDocument> held(proxy);
    return KRXJSLoadDocumentFromArguments("loadXML", js, count, arguments, exception, false,
                                          [held](const pf::Ref<GXController>& screen, bool success) {
                                              if (!success || !held || held->wasLoadCancelled()) return false;
                                              Access::shouldCallOnCancel(*held) = false;
                                              return held->_showLoadedScreen(screen);
                                          });
}

JSValueRef loadPlist(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                     JSValueRef* exception) {
    // The argument checks come first, so a malformed call throws inside the script's own
    // evaluation. Failures found later, on the main thread, are reported as false through the
    // callback.
    if (count < 1 || count > 2)
        return raise(exception, KRXJSExceptionFromFormatString(js, "loadPlist expected 1 or 2 arguments but got %zu", count));
    if (!JSValueIsString(js, arguments[0]))
        return raise(exception, KRXJSExceptionFromFormatString(js, "loadPlist: unexpected type of plist argument: %@",
                                                               KRXYXObjectFromJSValue(js, arguments[0], nullptr).typeName()));
    const std::string text = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    pf::Ref<pf::Error> error;
    pf::Value plist = pf::propertyListWithData(std::string_view(text), &error);
    if (plist.isNull())
        return raise(exception, KRXJSExceptionFromFormatString(js, "loadPlist: error deserializing plist string: %@",
                                                               error ? error->localizedDescription() : std::string()));
    if (!plist.isDictionary())
        return raise(exception, KRXJSExceptionFromFormatString(js, "loadPlist: plist expected to have a root dictionary: %@",
                                                               plist.typeName()));
    JSObjectRef function = nullptr;
    if (count == 2) {
        // The object test comes first because `JSValueToObject` would turn a primitive such as 5
        // into a wrapper object.
        if (!JSValueIsObject(js, arguments[1]))
            return raise(exception, KRXJSExceptionFromString(js, "loadPlist: expected callback argument to be a function (not an object)"));
        function = JSValueToObject(js, arguments[1], nullptr);
        if (!function || !JSObjectIsFunction(js, function))
            return raise(exception, KRXJSExceptionFromString(js, "loadPlist: expected callback argument to be a function"));
    }
    KRXJSProxyDocument* proxy = proxyOf(js, self);
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!proxy || !context) return JSValueMakeUndefined(js);
    // With one argument `function` is still null, yet the main-thread block calls `callback`
    // without testing it. `scriptCallbackForFunction` therefore has to return something callable
    // for null too.
    std::function<void(bool)> callback =
        KRXJSDocumentLoader::scriptCallbackForFunction(js, context, function, "loadPlist: Exception during callback: ");
    pf::Value element = KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, context->merchant().get());
    // The plist was checked to be a dictionary above, so falling back to it lets the lookups below
    // count on one whatever the evaluator answers.
    if (!element.isDictionary()) element = plist;
    (void)context->merchant()->assignToDictionary(element);  // a merchant without identifier marks nothing
    pf::Ref<KRXJSProxyDocument> held(proxy);
    pf::RunLoop::performOnMainThread([held, element, callback] {
        // One outcome for every call: a load after the user left reports false.
        if (held->wasLoadCancelled()) return callback(false);
        KRXFeedCatalogAgentInterface* agent = KRXFeedCatalogAgentInterface::shared();
        if (!agent) return callback(false);
        if (element["type"].stringValue() == "video-asset") {
            // A video is handed to the agent to play, so the waiting screen is removed and not
            // replaced. `_shouldCallOnCancel` has to be cleared before `_cancel`, since a popped
            // block run by the removal would otherwise report a cancel to the script.
            agent->playItem(element);
            Access::shouldCallOnCancel(*held) = false;
            held->_cancel();
            return callback(true);
        }
        pf::Ref<pf::Object> made = agent->controlForItem(element);
        pf::Ref<GXControl> control = pf::dynamicCast<GXControl>(made);
        if (!control) {
            _KRXLog(3, kKRXJSLogComponent, "loadPList: Could not push control because %@ isn't a GXControl sub-class.",
                    made ? GXClassName(*made) : std::string("(null)"));
            return callback(false);
        }
        // The stack takes controllers, so a control that is not one itself is wrapped in a view
        // controller first.
        pf::Ref<GXController> screen = pf::dynamicCast<GXController>(control);
        if (!screen) {
            auto wrapper = pf::make<GXViewController>();
            wrapper->setView(control);
            screen = wrapper;
        }
        // The context may have been destroyed between the script's call and this block, so it is
        // looked up again. `_shouldCallOnCancel` is cleared after this test, so the failures above
        // leave the script's `onCancel` in force.
        pf::Ref<KRXJSContext> context = contextOf(*held);
        if (!context || context->isDestroyed()) return callback(false);
        Access::shouldCallOnCancel(*held) = false;
        callback(held->_showLoadedScreen(screen));
    });
    return JSValueMakeUndefined(js);
}

JSObjectRef construct(JSContextRef js, JSObjectRef constructor, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ constructor expected 0 arguments but got %zu.", kClassName, count));
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // `makeConstructor` registered one of the two classes under this name, so the lookup gives the
    // object the function table chosen for this context's merchant.
    JSClassRef jsClass = context ? context->classForName(kClassName) : nullptr;
    if (!jsClass) return nullptr;
    auto proxy = pf::make<KRXJSProxyDocument>();
    JSObjectRef object = KRXJSObjectMake(js, jsClass, proxy);
    // `protect` and `contextOf` depend on these two fields, so both are filled in before the
    // script gets the object. The object reference keeps nothing alive by itself; `_jsFinalize`
    // empties it on collection.
    Access::object(*proxy) = object;
    Access::context(*proxy) = pf::Ref<pf::Object>(context);
    return object;
}

JSClassRef proxyClass(bool withPlist) {
    // A class's function table is fixed when the class is created, so the variant with `loadPlist`
    // needs a class of its own under the same script name. Each is created once, on first use, and
    // shared by later contexts.
    auto make = [](bool plist) {
        static const JSStaticFunction common[] = {
            {"show", show, kJSPropertyAttributeNone},
            {"cancel", cancel, kJSPropertyAttributeNone},
            {"loadURL", loadURL, kJSPropertyAttributeNone},
            {"loadXML", loadXML, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        static const JSStaticFunction store[] = {
            {"show", show, kJSPropertyAttributeNone},
            {"cancel", cancel, kJSPropertyAttributeNone},
            {"loadURL", loadURL, kJSPropertyAttributeNone},
            {"loadXML", loadXML, kJSPropertyAttributeNone},
            {"loadPlist", loadPlist, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = plist ? store : common;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    };
    static JSClassRef plain = make(false);
    static JSClassRef storeClass = make(true);
    return withPlist ? storeClass : plain;
}

}  // namespace

KRXJSProxyDocument::~KRXJSProxyDocument() = default;

JSObjectRef KRXJSProxyDocument::makeConstructor(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    // A context without a merchant, or a merchant without info, gets the plain class, where
    // `loadPlist` does not exist for the script.
    pf::Ref<GXMerchantInfo> info = context->merchant() ? context->merchant()->info() : nullptr;
    JSClassRef jsClass = proxyClass(info && info->isLumoraFeedMerchant());
    context->setClassForName(jsClass, kClassName);
    return JSObjectMakeConstructor(js, jsClass, construct);
}

void KRXJSProxyDocument::_showWaitingScreen() {
    pf::Ref<KRXJSContext> context = contextOf(*this);
    pf::Ref<GXControllerStack> stack = context ? context->applicationStack() : nullptr;
    if (!stack) return;
    pf::Ref<GXController> screen;
    // The maker may be unset or answer null. The cast below then gives null as well, and the
    // fallback screen is used.
    if (KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker())
        screen = maker();
    if (auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(screen.get())) {
        catalog->setShouldStartWaitPromptTimerOnActivate(true);
        catalog->setMerchant(context->merchant());
    }
    if (!screen) {
        // A load that only ends when a page takes the screen's place: nothing for a moment, then
        // the wait prompt.
        screen = pf::make<KRXProxyViewController>([](KRXProxyViewController&) {}, nullptr);
    }
    // The proxy owns the screen through `_catalogApplianceController` and the screen owns the
    // block, so a strong capture would form a cycle. The block is set before the push so that it
    // is in place for the earliest pop.
    pf::Weak<KRXJSProxyDocument> weakThis(this);
    screen->setWasPoppedBlock([weakThis](GXController&) {
        if (pf::Ref<KRXJSProxyDocument> proxy = weakThis.strongRef()) proxy->_waitingScreenWasPopped();
    });
    _catalogApplianceController = screen;
    stack->pushController(screen);
}

void KRXJSProxyDocument::_waitingScreenWasPopped() {
    // The evaluated body uses this copy, so a later change of the flag cannot alter what this pop
    // reports.
    const bool callOnCancel = _shouldCallOnCancel;
    _wasLoadCancelled = true;
    _catalogApplianceController = nullptr;
    pf::Ref<KRXJSContext> context = contextOf(*this);
    if (!context) return;
    pf::Ref<KRXJSProxyDocument> held(this);
    // `onCancel` has to run before `unprotect`, or the object could be collected before its
    // handler is called. The protection ends in both cases, also when a page had been loaded and
    // no cancel is reported.
    context->evaluate([held, callOnCancel](JSContextRef js) {
        if (callOnCancel && held->jsObjectRef()) {
            JSValueRef exception = nullptr;
            // An exception of the script's handler does not reach anyone.
            (void)KRXInvokeFunctionOnJSObject(js, held->jsObjectRef(), "onCancel", 0, nullptr, &exception);
        }
        unprotect(js, *held);
    });
}

void KRXJSProxyDocument::_cancel() {
    _wasLoadCancelled = true;
    // Emptying the field while reading it means a second call finds no screen and stops. The local
    // reference keeps the screen alive while the stack lets go of it.
    pf::Ref<GXController> screen = std::exchange(_catalogApplianceController, nullptr);
    if (screen && screen->stack()) screen->stack()->removeController(screen);
}

bool KRXJSProxyDocument::_showLoadedScreen(const pf::Ref<GXController>& screen) {
    pf::Ref<KRXJSContext> context = contextOf(*this);
    if (!screen || !context || context->isDestroyed()) return false;
    // A waiting screen still on a stack is replaced there. After a load without `show`, or once
    // the screen has left its stack, the new one goes to the application stack through
    // `swapController`. False means nothing was placed: no screen, no live context or no stack.
    pf::Ref<GXController> waiting = _catalogApplianceController;
    if (waiting && waiting->stack()) {
        waiting->stack()->replaceController(waiting, screen);
        return true;
    }
    pf::Ref<GXControllerStack> stack = context->applicationStack();
    if (!stack) return false;
    stack->swapController(screen);
    return true;
}
