/*
 * Runs a screen that loads a merchant's page and then either shows it inside itself or gives up
 * its place on the controller stack to it. Setting a store object picks the merchant, starts
 * listening for the agent's notifications and drives a small state machine through waiting,
 * complete or error. The agent's answer arrives as a notification whose object is the store item,
 * and it may come while the load is still being started. Observers must therefore be in place, and
 * the state set, before the agent is called. Several paths end with the stack replacing this
 * screen, so they hold a reference to it until they return.
 */
#include "channels/pages/KRXCatalogApplianceController.h"

#include "accounts/GXAuthenticationManager.h"
#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXFeedCatalogAgent.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedUtils.h"
#include "channels/pages/KRXPeriodicItemUpdateTask.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"

#include <array>
#include <string_view>

namespace {

// The media store's chart pages carry their own headings.
constexpr std::array<std::string_view, 4> kHeaderlessCanonicalNames = {"top-movies", "top-tv-shows", "top-music",
                                                                       "music-videos"};

// Waiting for a push or for authentication counts as not loading, because no request has been
// handed to an agent in those states.
int32_t availabilityForState(KRXCatalogApplianceController::State state) {
    switch (state) {
        case KRXCatalogApplianceController::WaitingForControl: return GXViewAvailabilityLoading;
        case KRXCatalogApplianceController::Complete: return GXViewAvailabilityAvailable;
        case KRXCatalogApplianceController::Error: return GXViewAvailabilityFailed;
        default: return GXViewAvailabilityNotLoading;
    }
}

void clearLayerActions(GXControl& control) {
    if (PFLayer* layer = control.layer()) layer->setActions(pf::Value());
}

}  // namespace

pf::Ref<KRXCatalogApplianceController> KRXCatalogApplianceController::control() {
    return pf::make<KRXCatalogApplianceController>();
}

// The null object makes this set the merchant alone, so no load starts until a store object is
// given. A control without a merchant leaves the default chosen by the constructor.
pf::Ref<KRXCatalogApplianceController> KRXCatalogApplianceController::controlWithMerchantLikeControl(GXControl* control) {
    auto controller = KRXCatalogApplianceController::control();
    if (control) controller->setStoreObjectFromMerchant(pf::Value(), GXMerchant::merchantForObject(*control));
    return controller;
}

void KRXCatalogApplianceController::installStartupService() {
    KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return control(); });
    KRXFeedCatalogAgent::installStartupService();
    KRXFeedUtils::installStartupService();
    KRXPeriodicItemUpdateTask::installStartupService();
}

// The closing setMerchant(nullptr) falls back to the default merchant and settles the header. It
// leaves _catalogAgent unset, which is why catalogAgent() has a fallback.
KRXCatalogApplianceController::KRXCatalogApplianceController() {
    _contentContainer = pf::make<GXPanelControl>();
    _contentContainer->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    _contentContainer->setPanelMode(1);
    _contentContainer->setAcceptsFocus(true);
    addSubview(_contentContainer);
    addControls();
    addLabel(kKRXCatalogApplianceControllerLabel);
    setMerchant(nullptr);
}

KRXCatalogApplianceController::~KRXCatalogApplianceController() {
    _stopWaitTimer();
    _stopObservingAgent();
    setNetworkConfigurationObservingToken(nullptr);
}

KRXCatalogAgent* KRXCatalogApplianceController::catalogAgent() const {
    // The store installs its agent at start-up, possibly after this screen was made.
    return _catalogAgent ? _catalogAgent : KRXCatalogAgent::storeAgent();
}

// An unchanged value returns early, so key observers hear real transitions and not repeats.
// Reloading a page already in the loading state therefore sends no second change.
void KRXCatalogApplianceController::setViewAvailability(int32_t availability) {
    if (availability == _viewAvailability) return;
    willChangeValueForKey(kGXViewAvailabilityKey);
    _viewAvailability = availability;
    didChangeValueForKey(kGXViewAvailabilityKey);
}

// Owns the one network observer: a new token replaces and unregisters the earlier one, so repeated
// failures don't pile up observers. Passing null just stops observing.
void KRXCatalogApplianceController::setNetworkConfigurationObservingToken(pf::Ref<pf::Object> token) {
    pf::Ref<pf::Object> previous = std::move(_networkToken);
    _networkToken = std::move(token);
    if (previous) pf::NotificationCenter::defaultCenter()->removeObserver(previous.get());
}

void KRXCatalogApplianceController::setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                                               const pf::Ref<GXMerchant>& merchant) {
    setStoreObjectFromMerchant(request ? pf::Value(request) : pf::Value(), merchant);
}

// Normalises what callers pass: a string becomes a request for its trimmed URL, request properties
// are copied, and anything else, such as a page dictionary, is kept as it is. For a request with a
// URL, the merchant closest to that URL replaces the given one unless the given merchant's info
// pins it. A null object changes the merchant and starts nothing.
void KRXCatalogApplianceController::setStoreObjectFromMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) {
    pf::Ref<QVMutableURLRequestProperties> request;
    if (object.isString()) {
        request = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(pf::trim(object.stringValue())));
    } else if (auto properties = object.objectValueAs<QVURLRequestProperties>()) {
        // The copy matters because the store flag may be set on the request below, and the
        // caller's own properties must not change with it.
        request = properties->mutableCopy();
    }
    pf::Ref<GXMerchant> chosen = merchant;
    if (request && !request->url().isNull()) {
        pf::Ref<GXMerchantInfo> info = chosen ? chosen->info() : nullptr;
        if (!info || !info->pinToMerchant()) {
            if (pf::Ref<GXMerchant> closest = GXMerchant::merchantWithClosestAffinityToURL(request->url().absoluteString()))
                chosen = closest;
        }
    }
    if (request && chosen && chosen == GXMerchant::lmrs()) request->setLumoraStoreRequest(true);
    // The merchant has to be set before the store object, since setting the object can start the
    // load at once with _merchant and its agent.
    setMerchant(chosen);
    if (request) setStoreObjectChangeState(pf::Value(request), true);
    else if (!object.isNull()) setStoreObjectChangeState(object, true);
}

// With change false the object is merely stored. With change true the state machine restarts even
// for an equal object, which is how _physicalNetworkChanged loads the same page again.
void KRXCatalogApplianceController::setStoreObjectChangeState(const pf::Value& object, bool change) {
    if (!(object == _storeObject)) {
        // Observers are tied to the old item's object, so they go before the item is replaced; a
        // late answer for the old item then can't be taken for the new one.
        _stopObservingAgent();
        _storeObject = object;
        _updateShowsHeader();
    }
    if (!change) return;
    // Listening must begin before the state changes, because the agent may post its answer from
    // inside the call that starts the load.
    if (!_storeObject.isNull()) _observeAgent();
    _updateStateForAction(NewStoreObject);
}

// Null never clears a merchant already set; it only fills in the default when there is none. A
// merchant without a registered agent is still adopted, while the agent chosen earlier stays in
// use.
void KRXCatalogApplianceController::setMerchant(const pf::Ref<GXMerchant>& merchant) {
    if (merchant) {
        _merchant = merchant;
        if (KRXCatalogAgent* agent = KRXCatalogAgent::agentForMerchant(merchant)) _catalogAgent = agent;
        else _KRXForceLog(5, "GXLog", "No registered catalog agent for merchant %@", merchant->description());
    } else if (!_merchant) {
        _merchant = GXMerchant::lmrs();
    }
    _updateShowsHeader();
}

// A page dictionary decides by its canonical name alone: "top-music" hides the header, a name
// outside the list shows it, whatever the merchant. For other store objects the merchant decides,
// and "movie-trailers" goes without a header.
void KRXCatalogApplianceController::_updateShowsHeader() {
    if (_storeObject.isDictionary()) {
        const std::string& name = _storeObject["canonical-name"].stringValue();
        bool headerless = false;
        for (std::string_view candidate : kHeaderlessCanonicalNames) headerless = headerless || name == candidate;
        setShowsHeader(!headerless);
        return;
    }
    setShowsHeader(!(_merchant && _merchant->identifier() == std::optional<std::string>("movie-trailers")));
}

// Registers for both outcomes of a load, dropping earlier registrations first so that one answer
// isn't handled twice.
void KRXCatalogApplianceController::_observeAgent() {
    _stopObservingAgent();
    // A store item that is no object travels without one.
    const pf::Ref<pf::Object> token = _storeObject.objectValue();
    pf::Weak<KRXCatalogApplianceController> weak(this);
    auto center = pf::NotificationCenter::defaultCenter();
    // The blocks hold the screen weakly, so a registration doesn't keep it alive. The sender is
    // compared again inside the block: when the item is no object the sender is null, and the
    // check then rejects notifications posted for some other screen's item.
    _createdToken = center->addObserverForNameObjectQueueUsingBlock(
        GXAsyncControlCreationNotification, token.get(), nullptr, [weak, sender = token.get()](pf::Notification* note) {
            pf::Ref<KRXCatalogApplianceController> self = weak.strongRef();
            if (self && note->object() == sender) self->_controlCreated(note);
        });
    _authToken = center->addObserverForNameObjectQueueUsingBlock(
        GXAsyncControlRequiresAuthentication, token.get(), nullptr, [weak, sender = token.get()](pf::Notification* note) {
            pf::Ref<KRXCatalogApplianceController> self = weak.strongRef();
            if (self && note->object() == sender) self->_controlNeedsAuth(note);
        });
}

void KRXCatalogApplianceController::_stopObservingAgent() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_createdToken) center->removeObserver(_createdToken.get());
    if (_authToken) center->removeObserver(_authToken.get());
    _createdToken = nullptr;
    _authToken = nullptr;
}

// The state is stored before availability is announced, so an observer that reacts to the change
// finds the new state in place.
void KRXCatalogApplianceController::_setState(State state) {
    _state = state;
    // Every entry into loading reports it, the first included.
    setViewAvailability(availabilityForState(state));
}

// A new store object and a failure are acted on in every state. A created control counts only
// while waiting for one, so an answer that comes in any other state is ignored.
void KRXCatalogApplianceController::_updateStateForAction(Action action) {
    if (action == NewStoreObject) {
        _enterWaitingForInitialState();
        return;
    }
    if (action == Failed) {
        _enterErrorState();
        return;
    }
    if (action == Pushed) {
        // A page that finished loading before the push may be a controller that couldn't be
        // swapped in yet, so installing it is tried again now.
        if (_state == Complete) _installCatalogControl();
        else if (_state == WaitingForPush) _enterWaitingForInitialState();
    }
    if (_state != WaitingForControl) return;
    if (action == ControlCreated) {
        willEnterCompleteState();
        _enterCompleteState();
    }
}

// Each condition also tests that its state isn't the current one, so calling this again moves one
// step on. With loadOnPush and authentication both required, a new object waits for the push, the
// push leads to waiting for authentication, and activation then starts the load. The old control
// and any pending swap are dropped first, since they belong to the previous page.
void KRXCatalogApplianceController::_enterWaitingForInitialState() {
    _catalogControl = nullptr;
    _controllerToSwapOnActivate = false;
    if (loadOnPush() && _state != WaitingForPush) _enterWaitingForPushState();
    else if (_requiresAuthentication && _state != WaitingForAuthentication) _enterWaitingForAuthState();
    else _enterWaitingForControlState();
}

void KRXCatalogApplianceController::_enterWaitingForControlState() {
    _setState(WaitingForControl);
    _document = nullptr;
    // The agent may answer before this returns; the state is already set for it.
    pf::Ref<KRXCatalogApplianceController> keep(this);
    // Without an agent there is no handle and no answer, so the screen stays in the loading state.
    KRXCatalogAgent* agent = catalogAgent();
    pf::Ref<pf::Object> handle = agent ? agent->controlForObjectMerchant(_storeObject, _merchant) : nullptr;
    // If the agent answered during the call, the load is over and its handle must not be kept, or
    // a later pop would try to cancel a finished load. The wait timer is skipped for the same
    // reason.
    if (_state == WaitingForControl) _document = std::move(handle);
    if (!_shouldStartWaitPromptTimerOnActivate && shouldShowWaitContent() && _state == WaitingForControl) _restartWaitTimer();
}

// The delay keeps the wait prompt off screen for pages that load quickly. Restarting invalidates
// the earlier timer, so at most one is pending.
void KRXCatalogApplianceController::_restartWaitTimer() {
    _stopWaitTimer();
    pf::Weak<KRXCatalogApplianceController> weak(this);
    _timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        GXThemeInfo::sharedTheme()->pageLoadSpinnerDelay(), false, [weak](pf::Timer* timer) {
            if (pf::Ref<KRXCatalogApplianceController> self = weak.strongRef()) self->_showWaitTimer(timer);
        });
}

void KRXCatalogApplianceController::_stopWaitTimer() {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

// The page may have arrived or failed by the time the timer fires; without the state check the
// prompt would cover it.
void KRXCatalogApplianceController::_showWaitTimer(pf::Timer*) {
    _timer = nullptr;
    if (_state == WaitingForControl) updateContent(waitContent());
}

bool KRXCatalogApplianceController::_refusesController(const pf::Ref<GXControl>& control) {
    return pf::dynamicCast<GXController>(control) && !shouldAllowControllerContent();
}

// Complete is set before the control is installed, because installing may swap this screen off the
// stack. Content refused by _refusesController is replaced by the error content, yet the state
// stays Complete.
void KRXCatalogApplianceController::_enterCompleteState() {
    clearLayerActions(*this);
    _setState(Complete);
    if (_refusesController(_catalogControl)) _catalogControl = errorContent();
    _installCatalogControl();
    _stopWaitTimer();
}

// A page that is itself a controller takes this screen's place on the stack, now or at the next
// activation; any other control goes into the content container. It runs again on a push, so it
// repeats the refusal check.
void KRXCatalogApplianceController::_installCatalogControl() {
    if (_refusesController(_catalogControl)) _catalogControl = errorContent();
    if (auto controller = pf::dynamicCast<GXController>(_catalogControl)) {
        // The stack swaps its top, so a buried screen waits to be shown again.
        if (active() && topOfStack()) _swapInNewController(controller);
        else _controllerToSwapOnActivate = true;
        return;
    }
    updateContent(_catalogControl);
}

// Answers nothing for items such as page dictionaries, in which case _swapInNewController leaves
// the new controller's refresh URL alone.
std::optional<std::string> KRXCatalogApplianceController::_storeObjectURLString() const {
    if (auto properties = _storeObject.objectValueAs<QVURLRequestProperties>()) return properties->url().absoluteString();
    if (_storeObject.isString()) return _storeObject.stringValue();
    return std::nullopt;
}

// Hands the depth limit and refresh URL to the controller before the swap, so they are in place
// when it appears. Without a stack nothing happens.
void KRXCatalogApplianceController::_swapInNewController(const pf::Ref<GXController>& controller) {
    GXControllerStack* controllers = stack();
    if (!controllers || !controller) return;
    if (depthLimited()) controller->setDepthLimited(true);
    if (auto* refreshable = dynamic_cast<KRXRefreshURLSettable*>(controller.get())) {
        if (std::optional<std::string> url = _storeObjectURLString()) refreshable->setRefreshURL(*url);
    }
    // The stack may hold the last reference to this screen, and _autoPlay and the agent are still
    // read after the swap.
    pf::Ref<KRXCatalogApplianceController> keep(this);
    // The stack animates the swap either way; screens that refuse the transition show no fade.
    if (!shouldAllowTransitionOnSwap()) clearLayerActions(*controllers);
    controllers->swapController(controller);
    if (!_autoPlay) return;
    auto* playable = dynamic_cast<KRXCatalogAutoPlayable*>(controller.get());
    KRXCatalogAgent* agent = catalogAgent();
    if (!playable) {
        _enterErrorState();
        return;
    }
    if (agent) agent->playStoreItem(playable->storeItemForAutoPlay());
}

// Takes the agent's answer in a fixed order: end the load, settle the merchant, tell the scripts,
// then advance the state. The state comes last because it may swap the page in, and by then its
// merchant and lifecycle blocks must be set.
void KRXCatalogApplianceController::_controlCreated(pf::Notification* notification) {
    _stopObservingAgent();
    _document = nullptr;
    const pf::Value userInfo = notification->userInfo();
    auto control = userInfo[GXAsyncControlCreationResultKey].objectValueAs<GXControl>();
    if (!control) {
        _updateStateForAction(Failed);
        return;
    }
    _catalogControl = control;
    // A merchant already attached to the control wins and becomes this screen's merchant too;
    // otherwise the control receives the screen's merchant.
    if (pf::Ref<GXMerchant> owner = GXMerchant::merchantForObject(*control)) setMerchant(owner);
    else if (_merchant) _merchant->assignToControl(*control);

    if (auto feedMerchant = pf::dynamicCast<KRXFeedMerchant>(_merchant)) {
        const pf::Value data = userInfo[KRXMusicStoreControlData];
        pf::Value identifier;
        pf::Ref<KRXJSContext> pageContext;
        // A dictionary carries just an identifier, so only the application's context hears of that
        // page. A feed document brings its own script context as well, and takes the identifier
        // from its root element if there is one.
        if (data.isDictionary()) {
            identifier = data["identifier"];
        } else if (auto page = data.objectValueAs<KRXFeedDocument>()) {
            if (pf::Ref<KRXFeedRootElement> root = page->rootElement()) {
                if (root->identifier()) identifier = pf::Value(*root->identifier());
            }
            pageContext = page->javaScriptContext();
        }
        pf::Ref<KRXJSContext> appContext = feedMerchant->javaScriptContext();
        if (pageContext) pageContext->pageLoad(identifier);
        if (appContext) appContext->pageLoad(identifier);
        auto controller = pf::dynamicCast<GXController>(control);
        // Builds a block that sends one lifecycle event to the page's context first and the
        // application's second. It captures references, so both contexts live as long as the
        // block, even after this screen has been swapped away.
        auto tell = [pageContext, appContext, identifier](void (KRXJSContext::*event)(const pf::Value&)) {
            return [pageContext, appContext, identifier, event](GXController&) {
                if (pageContext) (pageContext.get()->*event)(identifier);
                if (appContext) (appContext.get()->*event)(identifier);
            };
        };
        // A controller replaces this screen on the stack, so the blocks go on the controller,
        // which is the one that will be popped, buried and exhumed.
        if (controller) {
            controller->setWasPoppedBlock(tell(&KRXJSContext::pageUnload));
            controller->setWasBuriedBlock(tell(&KRXJSContext::pageBuried));
            controller->setWasExhumedBlock(tell(&KRXJSContext::pageExhumed));
        } else {
            // Shown inside this screen: whoever put the screen up still hears of it, and a page
            // loaded again in its place replaces the earlier page's blocks, not the host's.
            if (!_hostBlocks) _hostBlocks = HostBlocks{wasPoppedBlock(), wasBuriedBlock(), wasExhumedBlock()};
            // Runs the page's block before the host's. The host's blocks were saved once, on the
            // first page, so after three reloads a pop still runs one page block and one host
            // block, not a growing chain.
            auto then = [](LifecycleBlock first, LifecycleBlock host) -> LifecycleBlock {
                if (!host) return first;
                return [first = std::move(first), host = std::move(host)](GXController& screen) {
                    first(screen);
                    host(screen);
                };
            };
            setWasPoppedBlock(then(tell(&KRXJSContext::pageUnload), _hostBlocks->popped));
            setWasBuriedBlock(then(tell(&KRXJSContext::pageBuried), _hostBlocks->buried));
            setWasExhumedBlock(then(tell(&KRXJSContext::pageExhumed), _hostBlocks->exhumed));
        }
    }
    // A volatile page is loaded afresh each time this screen is activated with the internet
    // available; see controlWasActivated.
    _isVolatile = control->valueForKey("isVolatile").boolValue();
    _updateStateForAction(ControlCreated);
}

// Authentication is handled by a fresh screen swapped into this one's place, not by changing this
// screen's state.
void KRXCatalogApplianceController::_controlNeedsAuth(pf::Notification*) {
    _stopObservingAgent();
    // A page that still asks after the sign-in is an error, never another sign-in.
    if (_requiresAuthentication) {
        _updateStateForAction(Failed);
        return;
    }
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    auto copy = KRXCatalogApplianceController::control();
    // This must come before the store object is set, because that call runs the state machine at
    // once and would otherwise start another load without authentication.
    copy->setRequiresAuthentication(true);
    copy->setStoreObjectFromMerchant(_storeObject, _merchant);
    pf::Ref<KRXCatalogApplianceController> keep(this);
    controllers->swapController(copy);
}

// With the physical network down, it also registers for network changes so that the page can
// reload by itself. Other failures stay on screen until something else starts a load.
void KRXCatalogApplianceController::_enterErrorState() {
    _stopWaitTimer();
    clearLayerActions(*this);
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) {
        pf::Weak<KRXCatalogApplianceController> weak(this);
        setNetworkConfigurationObservingToken(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXPhysicalNetworkStateChanged, nullptr, nullptr, [weak](pf::Notification*) {
                if (pf::Ref<KRXCatalogApplianceController> self = weak.strongRef()) self->_physicalNetworkChanged();
            }));
    }
    _setState(Error);
    updateContent(errorContent());
    didEnterErrorState();
}

// A change that leaves the network down is ignored, and the observer stays for the next one.
void KRXCatalogApplianceController::_physicalNetworkChanged() {
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) return;
    pf::Ref<KRXCatalogApplianceController> keep(this);
    // The observer is removed before the reload: the reload may fail at once and register a new
    // one, which a later removal would take away.
    setNetworkConfigurationObservingToken(nullptr);
    setStoreObjectChangeState(_storeObject, true);
    // Waiting for authentication normally ends at activation, which may not come again while the
    // screen is already showing, so the load is started here.
    if (_state == WaitingForAuthentication) _enterWaitingForControlState();
}

pf::Ref<GXControl> KRXCatalogApplianceController::waitContent() {
    auto prompt = pf::make<GXWaitPromptControl>();
    const std::string text = _merchant ? _merchant->localizedStringForKey("LumoraMusicStoreConnecting") : std::string();
    prompt->setPrompt(pf::make<pf::AttributedString>(text, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    return prompt;
}

// Checks from the broadest cause to the narrowest: with no physical network the network alert is
// shown, even though the internet is then out of reach too. The merchant's own message comes last,
// and its support line is added only for a support URL that isn't empty.
pf::Ref<GXControl> KRXCatalogApplianceController::errorContent() {
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) return GXNetworkAlertController::networkAvailabilityAlertController();
    if (!pf::NetworkUtilities::isInternetAvailable()) return GXNetworkAlertController::internetAvailabilityAlertController();
    auto alert = GXAlertControl::alertOfType(3);
    if (_merchant) {
        alert->setPrimaryText(_merchant->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"));
        pf::Ref<GXMerchantInfo> info = _merchant->info();
        std::optional<std::string> support = info ? info->supportURL() : std::nullopt;
        if (support && !support->empty())
            alert->setSecondaryText(pf::format(_merchant->localizedStringForKey("FeedSupportMessage"), *support));
    }
    alert->setFrame(GXScaleRectToScreen(pf::Rect(256, 288, 768, 144)));
    return alert;
}

// Replaces whatever the container shows; null empties it. A scroll control holding a grid with an
// identifier also names this screen, so its place in the stack path follows the page.
void KRXCatalogApplianceController::updateContent(const pf::Ref<GXControl>& control) {
    if (!control) {
        _contentContainer->setControls({});
        return;
    }
    if (auto scroll = pf::dynamicCast<GXScrollControl>(control)) {
        auto* grid = dynamic_cast<GXGridView*>(scroll->content());
        if (grid && !grid->identifier().empty()) {
            // The order matters: the screen takes the grid's identifier, the stack updates its
            // path using the previous one, and only then is the full path read back and given to
            // the grid and its data source. An empty previous identifier is passed as none.
            const std::string previous = identifier();
            setIdentifier(grid->identifier());
            if (GXControllerStack* controllers = stack()) {
                controllers->updateStackPathForControllerPreviousIdentifier(
                    *this, previous.empty() ? std::nullopt : std::optional<std::string>(previous));
                const std::string path = controllers->stackPathForController(*this).value_or("");
                grid->setIdentifier(path);
                if (auto* source = dynamic_cast<GXControl*>(grid->dataSource().get())) source->setIdentifier(path);
            }
        }
    }
    // The page goes first and the cursor second, since layoutSubcontrols stretches only the first
    // subview.
    _contentContainer->setControls({control, pf::make<GXCursorControl>()});
    setNeedsLayout();
}

// Reloads by swapping in a new screen with the same item, merchant and depth limit, so no state of
// the old page carries over. Without a stack it does nothing.
void KRXCatalogApplianceController::refreshDirtyPage() {
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    setHidden(true);
    auto fresh = KRXCatalogApplianceController::control();
    fresh->setStoreObjectFromMerchant(_storeObject, _merchant);
    if (depthLimited()) fresh->setDepthLimited(true);
    pf::Ref<KRXCatalogApplianceController> keep(this);
    controllers->swapController(fresh);
}

// Picks up work that had to wait until the screen was showing: the load held for authentication,
// the wait timer, a refresh and a pending swap.
void KRXCatalogApplianceController::controlWasActivated() {
    GXController::controlWasActivated();
    pf::Ref<KRXCatalogApplianceController> keep(this);
    if (_state == WaitingForAuthentication) _enterWaitingForControlState();
    // Starting the timer when the page has already arrived does no harm, since _showWaitTimer
    // tests the state.
    if (_shouldStartWaitPromptTimerOnActivate && shouldShowWaitContent()) _restartWaitTimer();
    // A refresh takes precedence over a pending swap, because the page to be swapped in would be
    // replaced anyway. Without the internet the dirty flag is kept, so the next activation tries
    // again.
    if (_isDirty || _isVolatile) {
        if (pf::NetworkUtilities::isInternetAvailable()) {
            _isDirty = false;
            refreshDirtyPage();
        }
        return;
    }
    if (_controllerToSwapOnActivate) {
        _controllerToSwapOnActivate = false;
        if (auto controller = pf::dynamicCast<GXController>(_catalogControl)) _swapInNewController(controller);
    }
}

// Stopping the timer keeps the wait prompt from being put up while the screen is inactive.
void KRXCatalogApplianceController::controlWasDeactivated() {
    _stopWaitTimer();
    GXController::controlWasDeactivated();
}

// A screen that is active or on top is refreshed at once, without the internet check made on
// activation. A buried one stays dirty and is refreshed when it is next activated.
void KRXCatalogApplianceController::_handleWindowMaxBoundsChanged(pf::Notification* notification) {
    GXController::_handleWindowMaxBoundsChanged(notification);
    markAsDirty();
    if (active() || topOfStack()) {
        _isDirty = false;
        refreshDirtyPage();
    }
}

void KRXCatalogApplianceController::wasPushed() {
    _updateStateForAction(Pushed);
    GXController::wasPushed();
}

// Gives up a load still under way. _document is already null once the agent has answered, so a
// finished page cancels nothing; a handle that isn't a URL document is just released.
void KRXCatalogApplianceController::wasPopped() {
    // A cancelled load posts nothing.
    if (auto document = _document) {
        if (auto load = pf::dynamicCast<KRXURLDocument>(document)) load->cancel();
    }
    _document = nullptr;
    GXController::wasPopped();
}

void KRXCatalogApplianceController::layoutSubcontrols() {
    const pf::Rect rect(0, 0, bounds().size.width, bounds().size.height);
    _contentContainer->setFrame(rect);
    if (!_contentContainer->subviews().empty()) _contentContainer->subviews().front()->setFrame(rect);
}

// Speaks for the loaded page through the first header among its direct children; it is empty
// before a page is loaded or when there is no such header.
std::string KRXCatalogApplianceController::accessibilityLabel() const {
    if (!_catalogControl) return {};
    for (const auto& child : _catalogControl->subviews())
        if (auto* header = dynamic_cast<GXHeaderControl*>(child.get())) return header->accessibilityLabel();
    return {};
}

// Answers an authenticator only on the screen made for signing in, taken from the manager for the
// merchant's account type and asked for with no particular account. It is null when that type has
// no manager.
pf::IRef<GXAuthenticatorInterface> KRXCatalogApplianceController::secureResourceAuthenticator() {
    if (!_requiresAuthentication || !_merchant) return {};
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(_merchant->accountType());
    return manager ? manager->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}
