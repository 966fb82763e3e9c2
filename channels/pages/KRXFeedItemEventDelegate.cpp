/*
 * Connects feed items to what happens when their control is selected, played or held. One delegate
 * looks the remote action up in a dictionary and runs the named actions it finds there; the other
 * picks one of three scripts and evaluates it in the page's JavaScript context. The two configure
 * functions build the fitting delegate and attach it to the control twice, as weak event delegate
 * and as selection handler. Calls that arrive through the selection handler are turned into an
 * event, so both routes end in gxEventActionWithControl.
 */
#include "channels/pages/KRXFeedItemEventDelegate.h"

#include "channels/pages/KRXAction.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedUtils.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

namespace {

// The event-handler key of a remote action; null for actions items do not react to.
const char* handlerKeyForAction(int32_t action) {
    // The returned names are the dictionary keys used by KRXFeedItemEventDelegate; the script
    // delegate has its own switch over the same three actions, so a new action has to be added in
    // both places.
    switch (action) {
        case kGXRemotePlayPauseSelectButton: return "select";
        case kGXRemoteContextMenu: return "hold-select";
        case kGXRemotePlayPauseButton: return "play";
        default: return nullptr;
    }
}

// Wraps the action in an event with value 1 and passes it to the delegate's own event method, so a
// direct select or play call gives the same result as the matching remote event.
bool handlePressed(GXEventDelegate& delegate, int32_t action, GXControl& control) {
    pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(action, 1);
    return delegate.gxEventActionWithControl(*event, control);
}

// Holds no state: it only forwards to the static KRXFeedUtils functions, which lets one instance
// serve all callers.
class Configuring final : public KRXFeedControlConfiguring {
public:
    void configureControlWithFeedElement(GXControl& control, KRXFeedElement& element) override {
        KRXFeedUtils::configureControlWithFeedElement(control, element);
    }
    void configureControlWithFeedDictionaryWithMerchant(GXControl& control, const pf::Value& dictionary,
                                                        const pf::Ref<GXMerchant>& merchant) override {
        KRXFeedUtils::configureControlWithFeedDictionaryWithMerchant(control, dictionary, merchant);
    }
};

// A value that is not a string gives no script, and the delegate then reports that action as not
// handled.
std::optional<std::string> scriptFor(const pf::Value& scripts, const char* key) {
    const pf::Value& script = scripts[key];
    if (!script.isString()) return std::nullopt;
    return script.stringValue();
}

}  // namespace

// MARK: KRXFeedItemEventDelegate

pf::Ref<KRXFeedItemEventDelegate> KRXFeedItemEventDelegate::feedItemDelegateWithEventHandlers(const pf::Value& handlers) {
    // The null result is what makes the configure function skip attaching a delegate.
    if (!handlers.isDictionary()) return nullptr;
    return pf::make<KRXFeedItemEventDelegate>(handlers);
}

// Returns its own reference, taken under the lock, so the caller can go on using the merchant
// while another thread sets a new one.
pf::Ref<GXMerchant> KRXFeedItemEventDelegate::merchant() const {
    std::lock_guard guard(_lock);
    return _merchant;
}

void KRXFeedItemEventDelegate::setMerchant(pf::Ref<GXMerchant> merchant) {
    std::lock_guard guard(_lock);
    _merchant = std::move(merchant);
}

bool KRXFeedItemEventDelegate::gxEventActionWithControl(GXEvent& event, GXControl& control) {
    const char* key = handlerKeyForAction(event.remoteAction());
    if (!key) return false;
    const pf::Value& entry = _eventDictionary[key];
    if (entry.isNull()) return false;
    pf::Value actions;
    // A single dictionary is wrapped in a one-item list, so the loop below serves both forms.
    if (entry.isDictionary()) actions = pf::Value::array({entry});
    else if (entry.isArray()) actions = entry;
    else {
        _KRXForceLog(5, "GXLog", "Expected array or dictionary for event handler action.");
        return false;
    }
    bool invoked = false;
    for (const pf::Value& description : actions.arrayValue()) {
        const pf::Value& name = description["action"];
        pf::Ref<KRXAction> action = KRXAction::actionWithName(name.isString() ? std::optional<std::string>(name.stringValue()) : std::nullopt);
        // An action that cannot be resolved is skipped and the rest still run. Of three
        // descriptions with one resolved, that one runs and the result is true; with none
        // resolved, or an empty list, it is false.
        if (!action) continue;
        action->setParameters(description["parameters"]);
        action->setControl(pf::Ref<GXControl>(&control));
        // The lock is held only inside merchant() and is free again before invoke(), so an action
        // may itself set the merchant without a deadlock.
        action->setMerchant(merchant());
        action->invoke();
        invoked = true;
    }
    return invoked;
}

bool KRXFeedItemEventDelegate::handleSelectionForControl(GXControl& control) {
    return handlePressed(*this, kGXRemotePlayPauseSelectButton, control);
}

bool KRXFeedItemEventDelegate::handlePlayForControl(GXControl& control) {
    return handlePressed(*this, kGXRemotePlayPauseButton, control);
}

// MARK: KRXFeedItemScriptEventDelegate

KRXFeedItemScriptEventDelegate::KRXFeedItemScriptEventDelegate(pf::Ref<KRXJSContext> context,
                                                               std::optional<std::string> onSelect,
                                                               std::optional<std::string> onPlay,
                                                               std::optional<std::string> onSelectHold)
    : _javaScriptContext(std::move(context)),
      _onPlayJavaScript(std::move(onPlay)),
      _onSelectJavaScript(std::move(onSelect)),
      _onSelectHoldJavaScript(std::move(onSelectHold)) {}

bool KRXFeedItemScriptEventDelegate::gxEventActionWithControl(GXEvent& event, GXControl&) {
    // Points at the chosen member instead of copying its text; the default case returns before the
    // pointer is used.
    const std::optional<std::string>* script = nullptr;
    switch (event.remoteAction()) {
        case kGXRemotePlayPauseSelectButton: script = &_onSelectJavaScript; break;
        case kGXRemoteContextMenu: script = &_onSelectHoldJavaScript; break;
        case kGXRemotePlayPauseButton: script = &_onPlayJavaScript; break;
        default: return false;
    }
    // Reports the event as not handled if this action has no script or there is no context to run
    // it in.
    if (!*script || !_javaScriptContext) return false;
    // Stays empty if the context has no document or the document's controller is not a
    // KRXFeedController; the script runs all the same.
    std::string sourceURL;
    if (pf::Ref<KRXFeedDocument> page = _javaScriptContext->feedDocument()) {
        pf::IRef<KRXUpdatable> shown = page->feedController();
        if (auto* controller = dynamic_cast<KRXFeedController*>(shown.get()))
            sourceURL = controller->_inlineJavaScriptSourceURL().value_or("");
    }
    _javaScriptContext->evaluateScriptSourceURL(**script, sourceURL);
    // Means that the script was evaluated; its result is not looked at.
    return true;
}

bool KRXFeedItemScriptEventDelegate::handleSelectionForControl(GXControl& control) {
    return handlePressed(*this, kGXRemotePlayPauseSelectButton, control);
}

bool KRXFeedItemScriptEventDelegate::handlePlayForControl(GXControl& control) {
    return handlePressed(*this, kGXRemotePlayPauseButton, control);
}

// MARK: KRXFeedUtils

void KRXFeedUtils::installStartupService() {
    // Created on the first call and never deleted, so the shared pointer stays valid until the
    // process ends. A later call registers the same object again.
    static Configuring* configuring = new Configuring();
    KRXFeedControlConfiguring::setShared(configuring);
}

void KRXFeedUtils::configureControlWithFeedDictionaryWithMerchant(GXControl& control, const pf::Value& item,
                                                                 const pf::Ref<GXMerchant>& merchant) {
    if (pf::Ref<KRXFeedItemEventDelegate> delegate =
            KRXFeedItemEventDelegate::feedItemDelegateWithEventHandlers(item["event-handlers"])) {
        // Set before the delegate is attached, so the first event already finds the merchant.
        delegate->setMerchant(merchant);
        // The control holds its selection handler; the event delegate is only a weak reference.
        control.setEventDelegate(pf::IWeak<GXEventDelegate>(delegate.get()));
        control.setSelectionHandler(pf::IRef<GXSelectionHandler>(delegate.get()));
    }
    if (item["accessibility-label"].isString()) control.setAccessibilityLabel(item["accessibility-label"].stringValue());
}

void KRXFeedUtils::configureControlWithFeedElement(GXControl& control, KRXFeedElement& element) {
    const pf::Value& scripts = element.eventHandlerScripts();
    // An empty dictionary attaches nothing, just like a missing one.
    if (scripts.isDictionary() && scripts.count() > 0) {
        pf::Ref<KRXFeedDocument> page = element.ownerDocument();
        // Without an owner document the context is null, and the delegate then answers false to
        // each event.
        auto delegate = pf::make<KRXFeedItemScriptEventDelegate>(page ? page->javaScriptContext() : nullptr,
                                                                 scriptFor(scripts, "onSelect"), scriptFor(scripts, "onPlay"),
                                                                 scriptFor(scripts, "onHoldSelect"));
        control.setEventDelegate(pf::IWeak<GXEventDelegate>(delegate.get()));
        // The local reference ends with this block, so the control's selection handler is what
        // keeps the delegate, and with it the weak reference set above, alive.
        control.setSelectionHandler(pf::IRef<GXSelectionHandler>(delegate.get()));
    }
    if (element.accessibilityLabel()) control.setAccessibilityLabel(*element.accessibilityLabel());
}

int64_t KRXFeedUtils::textAlignmentFromFeedAlignmentDefaultTextAlignment(const std::optional<std::string>& alignment,
                                                                        int64_t defaultAlignment) {
    // Matching is exact and case-sensitive: "center" gives 2, while "Center" or an unknown word
    // gives the default, as does a missing value.
    if (!alignment) return defaultAlignment;
    if (*alignment == "left") return 0;
    if (*alignment == "right") return 1;
    if (*alignment == "center") return 2;
    if (*alignment == "justified") return 3;
    return defaultAlignment;
}
