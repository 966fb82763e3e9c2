#include "channels/script/KRXFeedRootController.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <memory>

pf::Ref<KRXFeedRootController> KRXFeedRootController::controllerWithMerchant(const pf::Ref<KRXFeedMerchant>& merchant) {
    return pf::make<KRXFeedRootController>(merchant);
}

KRXFeedRootController::KRXFeedRootController(pf::Ref<KRXFeedMerchant> merchant) : _merchant(std::move(merchant)) {
    setShowsHeader(false);
}

KRXFeedRootController::~KRXFeedRootController() { cancelWaitTimer(); }

void KRXFeedRootController::wasPushed() {
    GXViewController::wasPushed();
    if (!_merchant) return;
    const std::string identifier = _merchant->identifier().value_or("");
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.visit." + identifier);
    _merchant->sessionResource()->clearFeedResources();
    if (GXTextEntryHistoryInterface* history = GXTextEntryHistoryInterface::shared()) {
        history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(identifier, {"logInUserName"}, 0);
    }
    pf::Ref<GXMerchantInfo> info = _merchant->info();
    _rootURL = _url ? _url : (info ? info->rootURL() : std::nullopt);

    pf::Weak<KRXFeedRootController> weak(this);
    _merchant->startApplicationWithPreflightScriptCompletion(_preflightScript, [weak](bool success, bool loaded, bool called) {
        if (pf::Ref<KRXFeedRootController> self = weak.strongRef()) self->startCompleted(success, loaded, called);
    });

    cancelWaitTimer();
    const double delay = GXThemeInfo::sharedTheme()->pageLoadSpinnerDelay();
    _waitTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(delay, false, [weak](pf::Timer* timer) {
        if (pf::Ref<KRXFeedRootController> self = weak.strongRef()) self->_showWaitTimer(timer);
    });
    if (info && info->useShortNowPlayingIdlePresentationTime()) {
        GXMediaPlayerManager::sharedInstance()->setAutoPresentTimeout(kShortAutoPresentTimeout);
    }
}

void KRXFeedRootController::cancelWaitTimer() {
    if (_waitTimer) _waitTimer->invalidate();
    _waitTimer = nullptr;
}

void KRXFeedRootController::_showWaitTimer(pf::Timer*) {
    _waitTimer = nullptr;
    auto prompt = pf::make<GXWaitPromptControl>();
    const std::string text = _merchant ? _merchant->localizedStringForKey("LumoraMusicStoreConnecting") : std::string();
    prompt->setPrompt(pf::make<pf::AttributedString>(text, GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    setView(prompt);
}

void KRXFeedRootController::controlWasDeactivated() {
    cancelWaitTimer();
    GXViewController::controlWasDeactivated();
}

void KRXFeedRootController::startCompleted(bool success, bool scriptLoaded, bool entryCalled) {
    if (!success) {
        reportStartError("Error starting application. Likely cause is bootstrap install failure or bootstrap javascript error.");
        return;
    }
    if (!scriptLoaded || !entryCalled) {
        loadRootURL();
        return;
    }
    pf::Weak<KRXFeedRootController> weak(this);
    _readJavaScriptConfig([weak](bool read, bool loadsRoot) {
        pf::Ref<KRXFeedRootController> self = weak.strongRef();
        if (!self) return;
        if (!read) self->reportStartError("Error starting application. Could not read krx.config");
        else if (!loadsRoot) self->loadRootURL();
    });
}

void KRXFeedRootController::_readJavaScriptConfig(std::function<void(bool, bool)> completion) {
    pf::Ref<KRXJSContext> context = _merchant ? _merchant->javaScriptContext() : nullptr;
    if (!context) {
        completion(true, false);
        return;
    }
    auto loadsRoot = std::make_shared<bool>(false);
    context->evaluateCompletionHandler(
        [loadsRoot](JSContextRef js) {
            JSObjectRef config = KRXObjectRefForPath(js, "krx.config");
            if (!config) return;
            JSStringRef name = JSStringCreateWithUTF8CString("doesJavaScriptLoadRoot");
            JSValueRef value = JSObjectGetProperty(js, config, name, nullptr);
            JSStringRelease(name);
            // Only a real boolean counts: "true" as a string is no.
            *loadsRoot = value && JSValueIsBoolean(js, value) && JSValueToBoolean(js, value);
        },
        [loadsRoot, completion](bool ran) { completion(ran, *loadsRoot); });
}

void KRXFeedRootController::loadRootURL() {
    pf::URL url = _rootURL ? pf::URL::URLWithString(*_rootURL) : pf::URL();
    if (!url) {
        reportStartError("Error starting application. Root URL not specified; it is required if the JavaScript doesn't load "
                         "the root controller");
        return;
    }
    KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
    pf::Ref<GXController> controller = maker ? maker() : nullptr;
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
    GXControllerStack* controllers = stack();
    if (!catalog || !controllers) return;
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(url), _merchant);
    controllers->pushController(controller);
}

void KRXFeedRootController::reportStartError(const std::string& message) {
    _KRXLog(3, kKRXFeedParserLog, "%@", message);
    GXControllerStack* controllers = stack();
    if (!controllers) return;
    const std::string text = _merchant ? _merchant->localizedStringForKey("LumoraMusicStoreCannotProcessRequest") : std::string();
    controllers->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(3, std::nullopt, text, std::nullopt));
}

void KRXFeedRootController::wasBuried() {
    // A page above it was pushed before the delay: the prompt would only show under it.
    cancelWaitTimer();
    GXViewController::wasBuried();
}

void KRXFeedRootController::wasExhumed() {
    // Backing out of the channel's first page leaves the channel.
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
    GXViewController::wasExhumed();
}

void KRXFeedRootController::wasPopped() {
    cancelWaitTimer();
    if (_merchant) _merchant->stopApplication();
    _merchant = nullptr;
    GXMediaPlayerManager::sharedInstance()->setAutoPresentTimeout(kAutoPresentTimeout);
    GXViewController::wasPopped();
}
