/*
 * Runs a page's onNavigate script for one tab and swaps the tab for whatever the script answers.
 * wasPushed shows a waiting screen and hands the script to its context together with a global
 * "event" object. The event's success or error callback comes back on the main queue and leads to
 * _presentControllerOrError, which replaces this controller on its stack; wasPopped instead calls
 * the event's onCancel. Both paths share one EventSlot, held by a shared pointer so that blocks
 * given to the context can use it after the controller is gone.
 */
#include "channels/screens/KRXNavigationItemController.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocumentLoaderInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"

// The engine's collector does not see a reference kept in this heap object, so the event is
// protected for as long as it stands here. forgetEvent undoes that and empties both fields
// together. The callback is weak: the slot does not keep it alive.
struct KRXNavigationItemController::EventSlot {
    pf::Weak<KRXJSCallback> callback;
    JSObjectRef object = nullptr;  // protected while remembered
};

namespace {

constexpr const char* kCannotProcessRequest = "LumoraMusicStoreCannotProcessRequest";

// Null when the tab is unset, has no parent or sits under another kind of element. The pointer is
// borrowed: the local reference ends on return, so it holds only while something else keeps the
// parent.
KRXFeedViewWithNavigationBarElement* pageOf(const pf::Ref<KRXFeedNavigationItemElement>& tab) {
    if (!tab) return nullptr;
    pf::Ref<KRXFeedElement> parent = tab->parent();
    return dynamic_cast<KRXFeedViewWithNavigationBarElement*>(parent.get());
}

// Inside the context: forgets the remembered event and lets the engine collect it.
void forgetEvent(JSContextRef js, KRXNavigationItemController::EventSlot& slot) {
    // Each unprotect must match one protect, so an empty slot is skipped and a second call changes
    // nothing.
    if (slot.object) JSValueUnprotect(js, slot.object);
    slot.object = nullptr;
    slot.callback = nullptr;
}

void logScriptException(JSContextRef js, JSValueRef exception) {
    if (!exception) return;
    if (auto page = KRXJavaScriptContext::contextFromJSContext(js)) page->logException(js, exception);
}

}  // namespace

KRXNavigationItemController::KRXNavigationItemController() : _lastEvent(std::make_shared<EventSlot>()) {}

KRXNavigationItemController::~KRXNavigationItemController() = default;

// Goes from the tab to its page, the page's document and that document's context. A gap anywhere
// gives null, and then neither the load nor the cancel runs any script.
pf::Ref<KRXJSContext> KRXNavigationItemController::scriptContext() const {
    KRXFeedViewWithNavigationBarElement* page = pageOf(_navigationItemElement);
    pf::Ref<KRXFeedDocument> document = page ? page->ownerDocument() : nullptr;
    return document ? document->javaScriptContext() : nullptr;
}

pf::Ref<GXMerchant> KRXNavigationItemController::merchant() const {
    return _navigationItemElement ? pf::Ref<GXMerchant>(_navigationItemElement->merchant()) : nullptr;
}

// Without a merchant to translate it, the key itself is the text.
std::string KRXNavigationItemController::cannotProcessText() const {
    pf::Ref<GXMerchant> owner = merchant();
    return owner ? owner->localizedStringForKey(kCannotProcessRequest) : std::string(kCannotProcessRequest);
}

void KRXNavigationItemController::wasPushed() {
    GXViewController::wasPushed();
    // A child left from an earlier push would win over an error in _presentControllerOrError, so
    // it is dropped before the script is asked again.
    _childController = nullptr;
    if (auto maker = KRXCatalogApplianceControllerInterface::maker()) {
        pf::Ref<GXController> waiting = maker();
        if (auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(waiting.get())) {
            catalog->setShouldStartWaitPromptTimerOnActivate(true);
            catalog->setMerchant(merchant());
        }
        setView(waiting);
    }
    // Comes last so that the waiting view is in place before an answer can replace the tab.
    _loadChildController();
}

void KRXNavigationItemController::wasPopped() {
    GXViewController::wasPopped();
    _callJavaScriptOnCancelHandler();
}

void KRXNavigationItemController::_loadChildController() {
    KRXFeedViewWithNavigationBarElement* page = pageOf(_navigationItemElement);
    pf::Ref<KRXJSContext> context = scriptContext();
    // Without a page, an onNavigate script or a context nothing is asked, and the view stays as
    // wasPushed set it.
    if (!page || !page->onNavigate() || !context) return;
    const std::string script = *page->onNavigate();
    const pf::Value identifier =
        _navigationItemElement->identifier() ? pf::Value(*_navigationItemElement->identifier()) : pf::Value();
    const std::string sourceURL = _scriptSourceURL;
    const std::string genericText = cannotProcessText();
    // The block takes copies of the texts and only a weak reference to the controller: it reads no
    // member from inside the script context, and a script that is slow to answer does not keep a
    // left tab alive.
    pf::Weak<KRXNavigationItemController> weak(this);
    std::shared_ptr<EventSlot> slot = _lastEvent;
    context->evaluate([weak, slot, script, identifier, sourceURL, genericText](JSContextRef js) {
        // The slot is reused when the tab is pushed again; an earlier event still in it must be
        // unprotected before the new one overwrites it, or it would never be collected.
        forgetEvent(js, *slot);
        pf::Ref<KRXJSContext> owner = KRXJSContext::jsContextFromJSContext(js);
        // Both answers come to the main thread and then clear the event inside the context, so
        // that a later leave of the tab finds nothing to cancel.
        auto clearInside = [slot, owner]() {
            if (owner) owner->evaluate([slot](JSContextRef inner) { forgetEvent(inner, *slot); });
        };
        auto callback = pf::make<KRXJSCallback>(
            js, pf::DispatchQueue::main(),
            [weak, genericText, clearInside](const pf::Value& arguments) {
                // The list is the one the parsing block below returns: a single loader, or nothing
                // when none could be made, which leads to the generic error.
                pf::Ref<pf::Object> first = arguments.count() ? arguments[0].objectValue() : nullptr;
                auto* loader = dynamic_cast<KRXJSDocumentLoaderInterface*>(first.get());
                if (loader) {
                    loader->loadDocumentViewByReusingJSContextCompletionHandler(
                        false, [weak, genericText](const pf::Ref<GXController>& controller, bool) {
                            // The tab may be gone by the time the loader answers; false then says
                            // that the page was not taken. A null controller also gives false, and
                            // the tab is replaced by the generic alert.
                            pf::Ref<KRXNavigationItemController> self = weak.strongRef();
                            if (!self) return false;
                            self->_childController = controller;
                            self->_presentControllerOrError(genericText);
                            return bool(controller);
                        });
                } else if (pf::Ref<KRXNavigationItemController> self = weak.strongRef()) {
                    self->_presentControllerOrError(genericText);
                }
                // Runs once the load call returns, without waiting for its completion handler,
                // because the script has given its answer by then.
                clearInside();
            },
            1,
            [weak, clearInside](const std::optional<std::string>& message) {
                // The script's own message goes along here, unlike on the success path, which
                // passes only the generic text.
                if (pf::Ref<KRXNavigationItemController> self = weak.strongRef()) self->_presentControllerOrError(message);
                clearInside();
            });
        // The raw script arguments are turned into a loader here, where the script context is at
        // hand, so the handler on the main queue receives a plain list and touches no script
        // value.
        callback->setParameterParsingBlock(
            [](JSContextRef ctx, size_t count, const JSValueRef arguments[], JSValueRef* exception) -> pf::Value {
                pf::Value list = pf::Value::array();
                pf::Ref<KRXJSContext> page = KRXJSContext::jsContextFromJSContext(ctx);
                KRXJSDocumentLoaderInterface::Maker maker = KRXJSDocumentLoaderInterface::maker();
                if (!page || !maker) return list;
                pf::IRef<KRXJSDocumentLoaderInterface> loader =
                    maker(*page, ctx, "onNavigate success callback", count, arguments, exception);
                if (loader) list.append(pf::Value(loader.object()));
                return list;
            });
        JSObjectRef event = callback->jsObjectWithContext(js);
        JSValueRef exception = nullptr;
        JSValueRef value = KRXJSValueFromYXObject(js, identifier, &exception);
        // A failed conversion is not fatal: with a null value the property is skipped and the
        // script runs with an event that has no navigationItemId.
        if (exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while converting nav item id %@ to JS value. %@", identifier,
                    KRXYXStringFromException(js, exception));
            value = nullptr;
        }
        exception = nullptr;
        // A failure to set the property, unlike a failed conversion, ends the block before the
        // script runs.
        if (value && (!KRXJSSetProperty(js, event, "navigationItemId", value, kJSPropertyAttributeNone, &exception) ||
                      exception)) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while setting property %@ on event. %@", "navigationItemId",
                    KRXYXStringFromException(js, exception));
            return;
        }
        JSObjectRef global = JSContextGetGlobalObject(js);
        // The script text reaches its event through the global name "event", which therefore has
        // to exist before the evaluation and is deleted right after it.
        if (!KRXJSSetProperty(js, global, "event", event, kJSPropertyAttributeNone, &exception) || exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while setting event on the global object. %@",
                    KRXYXStringFromException(js, exception));
            return;
        }
        // Protected and remembered before the script runs: once the global name is deleted, the
        // script may hold no reference to the event, and onCancel still needs it.
        JSValueProtect(js, event);
        slot->object = event;
        slot->callback = callback;
        KRXJSEvaluateScript(js, script, sourceURL, &exception);
        // An exception from the script is only logged. The event stays in the slot, so leaving the
        // tab can still call onCancel.
        logScriptException(js, exception);
        exception = nullptr;
        if (!KRXJSDeleteProperty(js, global, "event", &exception) || exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while deleting the event from the global object. %@",
                    KRXYXStringFromException(js, exception));
            // When the global name cannot be deleted the event is given up, and a later leave of
            // the tab cancels nothing.
            forgetEvent(js, *slot);
        }
    });
}

void KRXNavigationItemController::_callJavaScriptOnCancelHandler() {
    pf::Ref<KRXJSContext> context = scriptContext();
    if (!context) return;
    // Captures the slot and not the controller, which may be destroyed after the pop. The slot is
    // empty when no script was started, when its answer has been cleared away, or when the event
    // was already cancelled.
    context->evaluate([slot = _lastEvent](JSContextRef js) {
        JSObjectRef event = slot->object;
        if (!event) return;
        // Forgotten before the call, so that the event is cancelled at most once.
        JSValueProtect(js, event);
        // This releases the slot's protection; the extra one taken just before keeps the object
        // alive through the call and is given back at the end.
        forgetEvent(js, *slot);
        JSValueRef exception = nullptr;
        KRXInvokeFunctionOnJSObject(js, event, "onCancel", 0, nullptr, &exception);
        logScriptException(js, exception);
        JSValueUnprotect(js, event);
    });
}

// The strong reference carries the controller over to the main thread and through the replacement,
// in which the stack may drop its own. A child controller wins over any error text, and a tab that
// is on no stack is left as it is.
void KRXNavigationItemController::_presentControllerOrError(const std::optional<std::string>& error) {
    pf::Ref<KRXNavigationItemController> self(this);
    KRXPerformBlockOnMainThread([self, error] {
        pf::Ref<GXController> screen = self->_childController;
        if (!screen) {
            // A script's own text is shown only to those who add sites, who can act on it.
            const bool showScriptText = error && KRXSettingsFacade::sharedInstance()->addSiteIsEnabled();
            screen = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
                3, std::nullopt, showScriptText ? *error : self->cannotProcessText(), std::nullopt);
        }
        // Only this tab gives way: whatever else the tab's stack holds stays.
        if (GXControllerStack* controllers = self->stack())
            controllers->replaceController(pf::Ref<GXController>(self.get()), screen);
    });
}
