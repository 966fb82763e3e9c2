#include "channels/screens/KRXFeedController.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXPeriodicItemUpdateTaskInterface.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ObjectGXAdditions.h"

#include <atomic>
#include <memory>

namespace {

constexpr double kMinimumRefreshInterval = 1.0;
constexpr const char* kReshowScriptDocument = "if(document) { krx.loadAndSwapXML(document); }";
constexpr const char* kLeftAloneLine = "onVolatileReload neither cancelled nor replaced the page; showing it again";

std::optional<pf::URL> urlFromEntry(const pf::Value& entry) {
    if (!entry.isString() || entry.stringValue().empty()) return std::nullopt;
    pf::URL url = pf::URL::URLWithString(entry.stringValue());
    if (!url) return std::nullopt;
    return url;
}

const pf::Value& templateParameters(const pf::Value& page) { return page["page-type"]["template-parameters"]; }

}  // namespace

// Creation

KRXFeedController::KRXFeedController(const pf::Ref<KRXFeedRootElement>& element) {
    _initWithMerchant(element ? element->merchant() : nullptr);
    if (!element) return;
    _feedElement = element;
    _currentURL = element->originalURL();
    setIdentifier(element->identifier().value_or(""));
    _isVolatile = element->isVolatile();
    _onReload = element->onVolatileReload();
    _onRefresh = element->onRefresh();
}

KRXFeedController::KRXFeedController(const pf::Value& dictionary) {
    _initWithMerchant(GXMerchant::merchantForObject(dictionary));
    _data = dictionary;
    _currentURL = urlFromEntry(dictionary["music.store.control.loaded.metadata"]);
    if (!_currentURL) _currentURL = urlFromEntry(dictionary["music.store.request.url"]);
    setIdentifier(dictionary["identifier"].stringValue());
    _isVolatile = templateParameters(dictionary)["volatile"].boolValue(false);
    _updateRefreshIntervalWithDelay(true);
}

void KRXFeedController::_initWithMerchant(pf::Ref<GXMerchant> merchant) {
    _merchant = std::move(merchant);
    if (_merchant && _merchant == GXMerchant::lmrs())
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXFeedController::_purchaseAcquired, kKRXMusicStorePurchaseAcquired, nullptr);
}

KRXFeedController::~KRXFeedController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_showAgainTimer) _showAgainTimer->invalidate();
    _cancelUpdateTask();
}

// Accessors

pf::Ref<GXMerchant> KRXFeedController::merchant() const {
    std::lock_guard lock(_lock);
    return _merchant;
}
void KRXFeedController::setMerchant(pf::Ref<GXMerchant> merchant) {
    std::lock_guard lock(_lock);
    _merchant = std::move(merchant);
}
pf::Value KRXFeedController::data() const {
    std::lock_guard lock(_lock);
    return _data;
}
void KRXFeedController::setData(pf::Value data) {
    std::lock_guard lock(_lock);
    _data = std::move(data);
}
pf::Ref<KRXFeedRootElement> KRXFeedController::feedElement() const {
    std::lock_guard lock(_lock);
    return _feedElement;
}
void KRXFeedController::setFeedElement(pf::Ref<KRXFeedRootElement> element) {
    std::lock_guard lock(_lock);
    _feedElement = std::move(element);
}
std::optional<pf::URL> KRXFeedController::currentURL() const {
    std::lock_guard lock(_lock);
    return _currentURL;
}
void KRXFeedController::setCurrentURL(std::optional<pf::URL> url) {
    std::lock_guard lock(_lock);
    _currentURL = std::move(url);
}
pf::Ref<KRXFeedDocument> KRXFeedController::feedDocument() const {
    std::lock_guard lock(_lock);
    return _feedDocument;
}
void KRXFeedController::setFeedDocument(pf::Ref<KRXFeedDocument> document) {
    std::lock_guard lock(_lock);
    _feedDocument = std::move(document);
}

pf::Ref<KRXJSContext> KRXFeedController::pageContext() const {
    pf::Ref<KRXFeedDocument> document = feedDocument();
    return document ? document->javaScriptContext() : nullptr;
}

std::optional<std::string> KRXFeedController::_inlineJavaScriptSourceURL() const {
    if (auto url = currentURL()) return url->absoluteString();
    if (auto element = feedElement()) return element->identifier();
    return std::nullopt;
}

// Updates

void KRXFeedController::updateWithPropertyList(const pf::Value& propertyList) {
    _updateWithPropertyListLoadType(propertyList, kKRXFeedLoadTypeUpdate);
}

void KRXFeedController::updateWithFeedElement(KRXFeedRootElement& element) {
    _updateWithFeedElementLoadType(element, kKRXFeedLoadTypeUpdate);
}

void KRXFeedController::_updateWithPropertyListLoadType(const pf::Value& propertyList, int loadType) {
    pf::Ref<KRXFeedController> keep(this);
    // A page of a kind the screen cannot show is refused before anything of it is kept, so the
    // screen's page, refresh interval and rows stay as they were.
    if (!_canHandleUpdateWithPropertyListLoadType(propertyList, loadType)) return;
    ++_reloadCount;
    setData(propertyList);
    _updateRefreshIntervalWithDelay(true);
    _handleUpdateWithPropertyListLoadType(propertyList, loadType);
}

void KRXFeedController::_updateWithFeedElementLoadType(KRXFeedElement& element, int loadType) {
    auto* root = dynamic_cast<KRXFeedRootElement*>(&element);
    if (!root) {
        _KRXLog(3, kKRXFeedParserLog, "Expected type of %@ in update but got %@", "KRXFeedRootElement",
                GXClassName(element));
        return;
    }
    pf::Ref<KRXFeedController> keep(this);
    if (!_canHandleUpdateWithFeedElementLoadType(*root, loadType)) return;
    ++_reloadCount;
    setFeedElement(pf::Ref<KRXFeedRootElement>(root));
    pf::Ref<KRXFeedDocument> document = root->ownerDocument();
    setFeedDocument(document);
    if (document) document->setFeedController(pf::IRef<KRXUpdatable>(this));
    _updateRefreshIntervalWithDelay(true);
    if (pf::Ref<KRXJSContext> context = pageContext()) context->endContextMenuSessionByDismissing(true);
    _handleUpdateWithFeedElementLoadType(*root, loadType);
}

bool KRXFeedController::_canHandleUpdateWithPropertyListLoadType(const pf::Value&, int) { return true; }
void KRXFeedController::_handleUpdateWithPropertyListLoadType(const pf::Value&, int) {}
bool KRXFeedController::_canHandleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int) { return true; }
void KRXFeedController::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int) {}

// Reload

void KRXFeedController::_purchaseAcquired(pf::Notification*) { _markAsDirtyAndReloadIfActive(); }

void KRXFeedController::_handleWindowMaxBoundsChanged(pf::Notification* notification) {
    GXViewController::_handleWindowMaxBoundsChanged(notification);
    _markAsDirtyAndReloadIfActive();
}

void KRXFeedController::_markAsDirtyAndReloadIfActive() {
    markAsDirty();
    if (active()) _reloadPage();
}

void KRXFeedController::_reloadPage() {
    if (isNetworkDependent() && !pf::NetworkUtilities::isInternetAvailable()) return;
    const std::optional<pf::URL> url = currentURL();
    pf::Ref<KRXJSContext> context = pageContext();
    // Nothing is hidden that nothing could replace.
    if (!_onReload && (url ? !KRXCatalogApplianceControllerInterface::maker() : !context)) return;
    _isDirty = false;
    setHidden(true);
    pf::Weak<KRXFeedController> weak(this);
    if (_onReload) {
        ++_reloadCount;
        runVolatileReloadScript(context);
    } else if (url) {
        KRXPerformBlockOnMainThread([weak] {
            if (pf::Ref<KRXFeedController> controller = weak.strongRef()) controller->swapInCatalogScreen();
        });
    } else {
        // The page script's document may be gone: then nothing swaps in, and the page comes back.
        const uint64_t reload = _reloadCount;
        context->evaluateScriptSourceURLCompletionHandler(kReshowScriptDocument, "Internal", [weak, reload](bool) {
            if (pf::Ref<KRXFeedController> controller = weak.strongRef())
                controller->showAgainUnlessReplaced(reload, "The page's document did not replace it; showing it again");
        });
    }
}

void KRXFeedController::swapInCatalogScreen() {
    auto maker = KRXCatalogApplianceControllerInterface::maker();
    const std::optional<pf::URL> url = currentURL();
    GXControllerStack* controllers = stack();
    pf::Ref<GXController> replacement = maker && url && controllers ? maker() : nullptr;
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(replacement.get());
    // Nothing takes the page's place: it stays as it was.
    if (!catalog) {
        setHidden(false);
        return;
    }
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(*url), merchant());
    replacement->setDepthLimited(depthLimited());
    controllers->swapController(replacement);
}

// The page's reload script runs with a global `event` whose `cancel()` keeps the page as it is;
// a script that does neither that nor bring a new page gets its page back after a while, so the
// screen is never left blank.
void KRXFeedController::runVolatileReloadScript(const pf::Ref<KRXJSContext>& context) {
    pf::Weak<KRXFeedController> weak(this);
    const uint64_t reload = _reloadCount;
    if (!context) {
        showAgainUnlessReplaced(reload, kLeftAloneLine);
        return;
    }
    const std::string script = *_onReload;
    const std::string sourceURL = _inlineJavaScriptSourceURL().value_or("");
    // Set once the script has run: a context that never runs it, or cannot, leaves the page to
    // the completion.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    context->evaluateCompletionHandler([weak, reload, script, sourceURL, ran](JSContextRef js) {
        pf::Ref<KRXJavaScriptContext> page = KRXJavaScriptContext::contextFromJSContext(js);
        if (!page) return;
        ran->store(true);
        auto cancelled = std::make_shared<bool>(false);
        JSObjectRef event = JSObjectMake(js, nullptr, nullptr);
        KRXJSSetYXBlockAsFunction(js, event, "cancel",
                                  [weak, cancelled](JSContextRef js, JSObjectRef, size_t, const JSValueRef[],
                                                    JSValueRef*) -> JSValueRef {
                                      *cancelled = true;
                                      if (auto page = KRXJavaScriptContext::contextFromJSContext(js))
                                          page->addPostEvaluateBlock([weak] {
                                              if (auto controller = weak.strongRef()) controller->setHidden(false);
                                          });
                                      return JSValueMakeUndefined(js);
                                  });
        JSObjectRef global = JSContextGetGlobalObject(js);
        KRXJSSetProperty(js, global, "event", event, kJSPropertyAttributeNone, nullptr);
        JSValueRef exception = nullptr;
        KRXJSEvaluateScript(js, script, sourceURL, &exception);
        if (exception) page->logException(js, exception);
        KRXJSDeleteProperty(js, global, "event", nullptr);
        if (!*cancelled)
            page->addPostEvaluateBlock([weak, reload] {
                if (auto controller = weak.strongRef()) controller->showAgainUnlessReplaced(reload, kLeftAloneLine);
            });
    }, [weak, reload, ran](bool) {
        if (ran->load()) return;
        if (auto controller = weak.strongRef()) controller->showAgainUnlessReplaced(reload, kLeftAloneLine);
    });
}

void KRXFeedController::showAgainUnlessReplaced(uint64_t reload, const char* line) {
    if (_showAgainTimer) _showAgainTimer->invalidate();
    pf::Weak<KRXFeedController> weak(this);
    _showAgainTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kVolatileReloadShowAgainDelay, false, [weak, reload, line](pf::Timer*) {
            pf::Ref<KRXFeedController> controller = weak.strongRef();
            if (!controller || controller->_reloadCount != reload || !controller->isHidden() || !controller->stack())
                return;
            _KRXLog(3, kKRXFeedParserLog, "%@", line);
            controller->setHidden(false);
        });
}

// Refresh

std::optional<double> KRXFeedController::refreshInterval() const {
    if (pf::Ref<KRXFeedRootElement> element = feedElement()) {
        if (element->refreshInterval() == -1.0f) return std::nullopt;
        return element->refreshInterval();
    }
    const pf::Value& interval = templateParameters(data())["refresh-interval"];
    if (!interval.isNumber()) return std::nullopt;
    return interval.doubleValue();
}

void KRXFeedController::_updateRefreshIntervalWithDelay(bool delay) {
    std::optional<double> interval = refreshInterval();
    if (interval && *interval < kMinimumRefreshInterval) {
        _KRXLog(3, kKRXFeedParserLog,
                "Refresh interval (%f) is less than the minimum interval (%f) so the minimum will be used instead.",
                *interval, kMinimumRefreshInterval);
        interval = kMinimumRefreshInterval;
    }
    if (_updateTask && (!interval || _updateTask->interval() != *interval)) _cancelUpdateTask();
    if (_updateTask || !interval) return;

    const double firstDelay = delay ? *interval : 0;
    pf::Ref<KRXBackgroundTask> task;
    const std::optional<pf::URL> url = currentURL();
    if (_onRefresh) {
        task = pf::make<KRXBackgroundTask>(0, *interval, firstDelay, false);
        // The task keeps what the refresh needs as it was now.
        task->setPerformBlock([context = pageContext(), script = *_onRefresh,
                               sourceURL = _inlineJavaScriptSourceURL().value_or("")](KRXBackgroundTask*) {
            if (context) context->evaluateScriptSourceURL(script, sourceURL);
            return true;
        });
    } else if (url) {
        if (auto maker = KRXPeriodicItemUpdateTaskInterface::maker()) {
            pf::IRef<KRXPeriodicItemUpdateTaskInterface> update = maker(0, *interval, firstDelay);
            if (update) {
                update->setMerchant(merchant());
                update->setUrl(*url);
                update->setUpdatableItem(pf::IWeak<KRXUpdatable>(this));
                task = update->backgroundTask();
            }
        }
    } else {
        _KRXLog(3, kKRXFeedParserLog,
                "Error: refresh interval set but there is no JavaScript refresh handler and the URL is unknown "
                "(probably because krx.loadXML was used). The page will not refresh.");
    }
    if (!task) return;
    _updateTask = task;
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
}

void KRXFeedController::_cancelUpdateTask() {
    if (!_updateTask) return;
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_updateTask.get());
    _updateTask = nullptr;
}

// Life on the stack

void KRXFeedController::controlWasActivated() {
    pf::Ref<KRXFeedController> keep(this);
    GXViewController::controlWasActivated();
    if (!_everWasActivated) {
        // A task set up before the screen was shown starts over, at once.
        const bool held = _updateTask != nullptr;
        _cancelUpdateTask();
        _updateRefreshIntervalWithDelay(!held);
        _everWasActivated = true;
        return;
    }
    if (_isVolatile || _isDirty) _reloadPage();
    if (_updateTask) {
        _cancelUpdateTask();
        _updateRefreshIntervalWithDelay(false);
    }
}

void KRXFeedController::controlWasDeactivated() {
    pf::Ref<KRXFeedController> keep(this);
    GXViewController::controlWasDeactivated();
    // Held until the next activation sets the refresh up again.
    if (_updateTask) KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_updateTask.get());
    if (pf::Ref<KRXJSContext> context = pageContext()) context->endContextMenuSessionByDismissing(true);
}

bool KRXFeedController::gxEventAction(GXEvent& event) {
    pf::Ref<KRXFeedController> keep(this);
    pf::Ref<KRXJSContext> context = pageContext();
    if (event.remoteAction() == kGXRemoteContextMenu && context) context->beginContextMenuSession();
    const bool handled = GXViewController::gxEventAction(event);
    if (event.remoteAction() == kGXRemoteContextMenuRelease && context) context->endContextMenuSessionByDismissing(false);
    return handled;
}
