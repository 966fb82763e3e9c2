#include "channels/markupapps/KRXAppController.h"

#include <memory>
#include <mutex>

#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "channels/markupapps/KRXAppJSLumoraStore.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFScreen.h"
#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKDOMSchema.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/markupkit/LKScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreFront.h"
#include "settings/setup/KRXTimeZoneUtilityInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// How long a script may take to show its first document before the user sees that it waits.
constexpr double kWaitPromptDelay = 1.5;

std::string storeMerchantIdentifier() {
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    return store ? store->identifier().value_or("") : std::string();
}

}  // namespace

pf::Ref<KRXAppController> KRXAppController::initWithAppInfo(pf::Ref<KRXAppInfo> appInfo) {
    if (!appInfo) return nullptr;
    auto controller = pf::make<KRXAppController>(std::move(appInfo));
    if (!controller->_appContext) return nullptr;
    return controller;
}

KRXAppController::KRXAppController(pf::Ref<KRXAppInfo> appInfo) : _appInfo(std::move(appInfo)) {
    LKRegisterShellElements();
    _appStack = pf::make<GXControllerStack>();
    _appContext = LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication>(_appInfo), 0,
                                                                pf::IWeak<LKAppContextDelegate>(this));
    _bgPlayer = KRXAppBackgroundPlayer::player();
    pf::Weak<KRXAppController> weakSelf(this);
    _bankruptObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXControllerStackBankruptNotification, _appStack.get(), nullptr, [weakSelf](pf::Notification*) {
            // The stack may announce it from a transaction run off the main thread's turn.
            pf::RunLoop::performOnMainThread([weakSelf] {
                if (auto self = weakSelf.strongRef()) self->handleStackBankrupt();
            });
        });
}

KRXAppController::~KRXAppController() {
    if (_bankruptObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_bankruptObserver.get());
}

// Life on the main stack.

void KRXAppController::wasPushed() {
    GXViewController::wasPushed();
    pf::Ref<KRXAppController> protectedThis(this);
    if (GXControllerStack* stack = this->stack()) {
        // At most one application launched from the store stays open below a new one.
        const std::string store = storeMerchantIdentifier();
        pf::Ref<KRXAppController> extras;
        for (const auto& controller : stack->controllers()) {
            auto app = pf::dynamicCast<KRXAppController>(controller);
            if (!app || app.get() == this || store.empty()) continue;
            const auto& info = app->appInfo()->merchantInfo();
            if (info && info->merchantID() == store) extras = app;
        }
        if (extras) stack->removeController(extras);
    }
    if (_appContext) {
        _appContext->setRemoteInspectionEnabled(shouldAllowRemoteInspectionForAppContext());
        _appContext->start();
    }
    pf::Weak<KRXAppController> weakSelf(this);
    pf::RunLoop::main()->performAfterDelay(kWaitPromptDelay, [weakSelf] {
        auto self = weakSelf.strongRef();
        if (!self || self->view() || self->_appStack->count() > 0) return;
        self->setView(pf::make<GXWaitPromptControl>());
    });
}

void KRXAppController::wasPopped() {
    GXViewController::wasPopped();
    if (!_appContext) return;
    // Each document is told it leaves, and the stack never runs empty while doing so.
    _appStack->replaceAllControllersWithController(pf::make<GXController>());
    pf::Ref<LKAppContext> context = std::move(_appContext);
    _appContext = nullptr;
    // The context still reports to its delegate while its script winds down.
    if (context->isRunning()) _strongDelegate = pf::Ref<KRXAppController>(this);
    context->stop();
}

void KRXAppController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    if (_bgPlayer) _bgPlayer->stop();
}

void KRXAppController::handleStackBankrupt() {
    pf::Ref<KRXAppController> protectedThis(this);
    _appStack->swapController(pf::make<GXController>());
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
}

bool KRXAppController::shouldAllowRemoteInspectionForAppContext() const {
    const auto& info = _appInfo->merchantInfo();
    return info && info->shouldAllowRemoteInspectionOfJSContext();
}

// The kit's delegate.

pf::IRef<LKAppDeviceConfig> KRXAppController::deviceConfigForContext(LKAppContext*) {
    return pf::IRef<LKAppDeviceConfig>(pf::Ref<KRXAppController>(this));
}

pf::IRef<LKAppNavigationController> KRXAppController::navigationControllerForContext(LKAppContext*) {
    return pf::IRef<LKAppNavigationController>(pf::Ref<KRXAppController>(this));
}

void KRXAppController::appContextDidFailWithError(LKAppContext*, const pf::Ref<pf::Error>& error) {
    pf::Weak<KRXAppController> weakSelf(this);
    pf::RunLoop::performOnMainThread([weakSelf, error] {
        if (auto self = weakSelf.strongRef()) self->showFailureWithError(error);
    });
}

void KRXAppController::showFailureWithError(const pf::Ref<pf::Error>& error) {
    if (auto alert = KRXAppDocumentController::alertForAppInfoError(_appInfo.get(), error)) setView(alert);
}

void KRXAppController::appContextDidStopWithOptions(LKAppContext*, const pf::Value&) {
    pf::Ref<KRXAppController> protectedThis(this);
    _strongDelegate = nullptr;
    _appContext = nullptr;
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
}

pf::Ref<LKDOMSchema> KRXAppController::schema() {
    if (_schema) return _schema;
    const std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("CPSDKBase", "xsd");
    if (path.empty()) return nullptr;
    std::optional<std::string> data = pf::readTextFile(path);
    if (!data) return nullptr;
    _schema = LKDOMSchema::initWithSchemaData(*data);
    return _schema;
}

bool KRXAppController::appContextValidateDOMDocumentInContextError(LKAppContext*, const pf::Ref<LKAppDocument>& document,
                                                                   const pf::Ref<LKScriptContext>&,
                                                                   pf::Ref<pf::Error>* error) {
    pf::Ref<LKDOMSchema> schema = this->schema();
    if (!schema) {
        // Without the schema nothing is known to be safe to build: refuse, and say so once.
        static std::once_flag logged;
        std::call_once(logged, [] { _KRXLog(1, kKRXSystemLog, "The document schema CPSDKBase.xsd is missing or unusable"); });
        auto failure = pf::Error::withDescription(KRXAppDocumentErrorDomain, kKRXAppDocumentErrorNoSchema, "The document schema is missing");
        if (error) *error = failure;
        showFailureWithError(failure);
        return false;
    }
    pf::Ref<pf::Error> failure;
    if (schema->validateDocumentError(*document, &failure)) return true;
    if (error && failure) *error = failure;
    return false;
}

// The device.

int64_t KRXAppController::preferredVideoFormat() const {
    return KRXSettingsFacade::sharedInstance()->preferHDVideo() ? 0 : 1;
}

int64_t KRXAppController::preferredVideoPreviewFormat() const {
    return KRXSettingsFacade::sharedInstance()->preferHDPreviews() ? 0 : 1;
}

pf::Size KRXAppController::screenSize() const {
    pf::Ref<PFScreen> screen = PFScreen::mainScreen();
    return screen ? screen->bounds().size : pf::Size{};
}

bool KRXAppController::isTimeZoneSet() const {
    auto* utility = KRXTimeZoneUtilityInterface::shared();
    return utility && utility->isTimeZoneSet();
}

std::string KRXAppController::timeZone() const {
    auto* utility = KRXTimeZoneUtilityInterface::shared();
    return utility ? utility->timeZone() : std::string();
}

std::string KRXAppController::systemLanguage() const { return pf::systemLanguage(); }

std::string KRXAppController::storeFrontCountryCode() const {
    pf::Ref<KRXStoreFrontLocale> locale = KRXStoreFront::sharedInstance()->locale();
    return locale ? locale->countryCode() : std::string();
}

// Navigation: every change goes through the application stack's transaction queue.

pf::Ref<KRXAppDocumentController> KRXAppController::documentControllerFor(const pf::Ref<LKAppDocument>& document) {
    return pf::make<KRXAppDocumentController>(_appInfo, document, _bgPlayer);
}

pf::Ref<GXController> KRXAppController::controllerForDocument(const pf::Ref<LKAppDocument>& document) const {
    if (!document) return nullptr;
    for (const auto& controller : _appStack->controllers()) {
        auto documentController = pf::dynamicCast<KRXAppDocumentController>(controller);
        if (documentController && documentController->appDocument() &&
            documentController->appDocument()->isEqual(*document)) {
            return controller;
        }
    }
    return nullptr;
}

void KRXAppController::pushDocumentOptions(const pf::Ref<LKAppDocument>& document, const pf::Value&) {
    if (!document) return;
    _appStack->pushController(documentControllerFor(document));
    if (view() != _appStack.get()) setView(_appStack);
}

void KRXAppController::insertDocumentBeforeDocumentOptions(const pf::Ref<LKAppDocument>&, const pf::Ref<LKAppDocument>&,
                                                           const pf::Value&) {}

void KRXAppController::replaceDocumentWithDocumentOptions(const pf::Ref<LKAppDocument>& document,
                                                          const pf::Ref<LKAppDocument>& with, const pf::Value&) {
    auto top = pf::dynamicCast<KRXAppDocumentController>(pf::Ref<GXController>(_appStack->peekController()));
    if (!document || !with || !top || !top->appDocument() || !top->appDocument()->isEqual(*document)) {
        _KRXLog(3, kKRXSystemLog, "Failed to replace document on stack");
        return;
    }
    _appStack->swapController(documentControllerFor(with));
}

void KRXAppController::popDocument() { _appStack->popController(); }

void KRXAppController::popToDocument(const pf::Ref<LKAppDocument>& document) {
    if (auto controller = controllerForDocument(document)) _appStack->popToController(controller);
}

void KRXAppController::popToRootDocument() {
    if (_appStack->count() > 1) _appStack->popToController(pf::Ref<GXController>(_appStack->rootController()));
}

void KRXAppController::removeDocument(const pf::Ref<LKAppDocument>& document) {
    if (auto controller = controllerForDocument(document)) _appStack->removeController(controller);
}

std::vector<pf::Ref<LKAppDocument>> KRXAppController::documents() const {
    std::vector<pf::Ref<LKAppDocument>> documents;
    for (const auto& controller : _appStack->controllers()) {
        auto documentController = pf::dynamicCast<KRXAppDocumentController>(controller);
        if (documentController && documentController->appDocument()) documents.push_back(documentController->appDocument());
    }
    return documents;
}

// Script objects.

void KRXAppController::appContextEvaluateAppJavaScriptInContext(LKAppContext* context,
                                                                const pf::Ref<LKScriptContext>& scriptContext) {
    if (!scriptContext) return;
    const std::string prelude = pf::Bundle::mainBundle()->pathForResourceOfType("KRXAppJavaScript", "js");
    if (!prelude.empty()) {
        if (std::optional<std::string> text = pf::readTextFile(prelude)) scriptContext->evaluateScript(*text);
    }
    pf::Ref<LKAppContext> appContext(context);
    const auto& info = _appInfo->merchantInfo();
    const std::string merchant = info ? info->merchantID() : std::string();
    if (merchant == "LumoraConnect") {
        scriptContext->setGlobalObject("zpc", pf::make<KRXAppJSLumoraConnect>(appContext));
    } else if (merchant == kKRXStoreMerchantIdentifier || KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()) {
        scriptContext->setGlobalObject("lmrs", pf::make<KRXAppJSLumoraStore>(appContext));
    }
    if (!_appInfo->appIdentifier().empty()) installScreenSaverFunctions(scriptContext);
}

void KRXAppController::installScreenSaverFunctions(const pf::Ref<LKScriptContext>& scriptContext) {
    const std::string identifier = _appInfo->appIdentifier();
    pf::Weak<LKAppContext> weakContext(_appContext);
    scriptContext->setGlobalFunction(
        "setStaticScreensaver",
        [identifier](JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef*) -> JSValueRef {
            const std::string name = count > 0 ? KRXYXStringFromJSValue(js, arguments[0]).value_or("") : std::string();
            const pf::Value urls = count > 1 ? KRXYXObjectFromJSValue(js, arguments[1], nullptr) : pf::Value();
            const pf::Value info = count > 2 ? KRXYXObjectFromJSValue(js, arguments[2], nullptr) : pf::Value();
            pf::RunLoop::performOnMainThread([identifier, name, urls, info] {
                _showScreenSaverPromptWithScreenSaverName(name, [identifier, name, urls, info](bool yes) {
                    if (!yes) return;
                    std::vector<pf::URL> imageURLs;
                    for (const auto& url : urls.arrayValue()) imageURLs.push_back(pf::URL::URLWithString(url.stringValue()));
                    pf::Value collectionInfo = pf::Value::dictionary({{"ID", identifier}});
                    if (info.isDictionary()) collectionInfo.setObjectForKey(info, "Info");
                    auto* archiver = KRXScreenSaverArchiverInterface::shared();
                    if (!archiver) return;
                    auto collection =
                        archiver->collectionForScreenSaverNameCollectionInfoImageURLs(name, collectionInfo, imageURLs);
                    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(collection);
                });
            });
            return JSValueMakeUndefined(js);
        });
    scriptContext->setGlobalFunction(
        "getScreensaverInfo",
        [identifier, weakContext](JSContextRef js, JSObjectRef, size_t, const JSValueRef[], JSValueRef* exception) -> JSValueRef {
            auto context = weakContext.strongRef();
            if (!context) return JSValueMakeNull(js);
            // Filled on the main thread; read here only once the wait says the block ran.
            auto result = std::make_shared<pf::Value>();
            auto lock = std::make_shared<std::mutex>();
            const bool ran = context->evaluateDelegateBlockSync([identifier, result, lock](LKAppContext*) {
                const pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
                auto* archiver = KRXScreenSaverArchiverInterface::shared();
                const pf::Value info = archiver ? archiver->screenSaverCollectionInfoFromArchive(archive) : pf::Value();
                std::lock_guard guard(*lock);
                if (info.isDictionary() && info["ID"].isString() && info["ID"].stringValue() == identifier) *result = info["Info"];
            });
            if (!ran) return JSValueMakeNull(js);
            std::lock_guard guard(*lock);
            if (result->isNull()) return JSValueMakeNull(js);
            return KRXJSValueFromYXObject(js, *result, exception);
        });
}

void KRXAppController::_showScreenSaverPromptWithScreenSaverName(const std::string& name, std::function<void(bool)> answer) {
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setTitle(GXLocalizedString("ExtrasScreenSaverPromptTitle"));
    dialog->setPrimaryInfoText(pf::format(GXLocalizedString("ExtrasScreenSaverPromptMessage"), name));
    dialog->addOptionTextIsDefault(GXLocalizedString("Yes"), true);
    dialog->addOptionText(GXLocalizedString("No"));
    dialog->setCancelIndex(1);
    dialog->setAllowAutoDismissWithResult(true, 1);
    const int64_t chosen = dialog->runModal();
    if (answer) answer(chosen == 0);
}
