#include "channels/script/KRXFeedMerchant.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "channels/script/KRXFeedMerchantPlayerDelegate.h"
#include "channels/script/KRXFeedRootController.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSURLRequestInterface.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVURLRequestProperties.h"
#include "platform/services/KRXStoreFront.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXProxyViewController.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

constexpr int kApplication = KRXJSContext::kKRXJSContextConfigurationApplication;
constexpr int kScreensaverSelection = KRXJSContext::kKRXJSContextConfigurationScreensaverPhotosSelection;

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void onMain(std::function<void()> block) { pf::DispatchQueue::main()->async(std::move(block)); }

// The first "%@" takes the title as it stands; every other "%" is text.
std::string withTitle(const std::string& text, const std::string& title) {
    size_t at = text.find("%@");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + title + text.substr(at + 2);
}

// Calls "krx.onGenerateRequest" with the object; false when the script has none or it threw
// (the exception is logged).
bool callGenerateRequest(JSContextRef js, JSValueRef object) {
    static constexpr const char* path = "krx.onGenerateRequest";
    JSObjectRef holder = KRXObjectRefForFunctionPath(js, path);
    if (!holder || !KRXObjectRefForPath(js, path)) return false;
    JSValueRef exception = nullptr;
    std::string_view name = KRXJSLastPathComponent(path);
    bool called = KRXInvokeFunctionOnJSObject(js, holder, name, 1, &object, &exception);
    if (exception) {
        if (pf::Ref<KRXJavaScriptContext> context = KRXJavaScriptContext::contextFromJSContext(js)) context->logException(js, exception);
        return false;
    }
    return called;
}

// The script's work on a copy of the request, kept only when the call returned normally.
KRXJavaScriptContext::Block generateBlock(std::shared_ptr<pf::URLRequest> work, std::shared_ptr<std::atomic<bool>> kept) {
    return [work, kept](JSContextRef js) {
        KRXJSURLRequestInterface::RequestMaker maker = KRXJSURLRequestInterface::requestMaker();
        JSValueRef object = maker ? maker(js, work) : nullptr;
        if (object) kept->store(callGenerateRequest(js, object));
    };
}

KRXJavaScriptContext::Block decorateBlock(pf::Ref<QVMutableURLRequestProperties> work, std::shared_ptr<std::atomic<bool>> kept) {
    return [work, kept](JSContextRef js) {
        KRXJSURLRequestInterface::PropertiesMaker maker = KRXJSURLRequestInterface::propertiesMaker();
        JSValueRef object = maker ? maker(js, work.get()) : nullptr;
        if (object) kept->store(callGenerateRequest(js, object));
    };
}

}  // namespace

KRXFeedMerchant::KRXFeedMerchant() { observeAccounts(); }

KRXFeedMerchant::KRXFeedMerchant(pf::Ref<GXMerchantInfo> info) : KRXMerchant(std::move(info)) { observeAccounts(); }

KRXFeedMerchant::~KRXFeedMerchant() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_javaScriptContext) _javaScriptContext->destroy();
}

void KRXFeedMerchant::observeAccounts() {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXFeedMerchant::_accountRemovedNotification, GXPreferredAccountRemoved, nullptr);
}

GXAccountType* KRXFeedMerchant::accountType() const {
    std::lock_guard guard(_lock);
    if (!_accountType) {
        const std::string id = identifier().value_or("");
        pf::Ref<GXAccountType> type = GXAccountType::typeForString(id);
        if (!type || type == GXAccountType::unknown()) type = GXAccountType::initWithString(id);
        _accountType = std::move(type);
    }
    return _accountType.get();
}

pf::Ref<GXController> KRXFeedMerchant::rootController() {
    return KRXFeedRootController::controllerWithMerchant(pf::Ref<KRXFeedMerchant>(this));
}

pf::Ref<GXController> KRXFeedMerchant::controllerForScreensaverPhotosSelection() {
    pf::Weak<KRXFeedMerchant> weak(this);
    auto tearDown = [weak] {
        if (pf::Ref<KRXFeedMerchant> self = weak.strongRef()) self->_tearDownApp();
    };
    auto load = [weak](KRXProxyViewController& proxy) {
        pf::Ref<KRXFeedMerchant> self = weak.strongRef();
        if (!self) return;
        self->_tearDownApp();
        pf::Weak<KRXProxyViewController> weakProxy(&proxy);
        // Any failure leaves nothing running and an alert in the proxy's place.
        auto fail = [self, weakProxy] {
            self->_tearDownApp();
            onMain([self, weakProxy] {
                pf::Ref<KRXProxyViewController> shown = weakProxy.strongRef();
                if (!shown) return;
                shown->setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
                    2, std::nullopt, self->localizedStringForKey("LumoraMusicStoreCannotProcessRequest"), std::nullopt));
                shown->loadCompleted();
            });
        };
        self->_installJavascriptWithConfigurationCompletionHandler(
            kScreensaverSelection, [self, fail](bool success, bool loaded) {
                if (!success || !loaded) {
                    fail();
                    return;
                }
                self->_runJavaScriptEntryWithCompletionHandler([fail](bool entered, bool called) {
                    if (!entered || !called) fail();
                });
            });
    };
    auto proxy = pf::make<KRXProxyViewController>(load, [](KRXProxyViewController&) {});
    proxy->setCancelHandler([tearDown](KRXProxyViewController&) { tearDown(); });
    proxy->setWasPoppedBlock([tearDown](GXController&) { tearDown(); });
    proxy->setWasExhumedBlock([tearDown](GXController& controller) {
        tearDown();
        if (GXControllerStack* stack = controller.stack()) stack->removeController(pf::Ref<GXController>(&controller));
    });
    // Buried: the script has pushed its own page, so the placeholder has done its work.
    proxy->setWasBuriedBlock([](GXController& controller) {
        auto& buried = static_cast<KRXProxyViewController&>(controller);
        buried.setView(nullptr);
        buried.loadCompleted();
    });
    proxy->setMerchant(pf::IRef<GXMerchantInterface>(this));
    return proxy;
}

pf::Ref<KRXJSContext> KRXFeedMerchant::javaScriptContext() {
    std::lock_guard guard(_lock);
    return _javaScriptContext;
}

pf::IRef<GXPlayerDelegate> KRXFeedMerchant::playerDelegate() const {
    return pf::make<KRXFeedMerchantPlayerDelegate>(pf::Ref<KRXFeedMerchant>(const_cast<KRXFeedMerchant*>(this)));
}

pf::Ref<KRXJSContext> KRXFeedMerchant::contextCreatingWithConfiguration(int configuration) {
    std::lock_guard guard(_lock);
    if (!_javaScriptContext) {
        _javaScriptContext = KRXJSContext::contextWithConfigurationMerchant(configuration, pf::Ref<KRXMerchant>(this));
    }
    return _javaScriptContext;
}

// MARK: start

void KRXFeedMerchant::startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                                   StartCompletion completion) {
    if (!completion) completion = [](bool, bool, bool) {};
    const bool wasBackgrounded = _applicationBackgrounded;
    _applicationBackgrounded = false;
    stopObservingAudioPlayer();
    pf::Ref<KRXFeedMerchant> self(this);
    if (wasBackgrounded) {
        _callJSAppDidBecomeActiveWithCompletionHandler(
            [completion](bool success, bool) { completion(success, true, true); });
        return;
    }
    // The bootstrap outcome is not examined: a channel whose resources failed still starts.
    _installBootstrapResources([self, preflight, completion](bool) {
        self->_installJavascriptWithConfigurationCompletionHandler(
            kApplication, [self, preflight, completion](bool scriptSuccess, bool loaded) {
                self->_runJavaScriptPreflightWithCompleletionHandler(preflight, [self, completion, scriptSuccess, loaded](bool) {
                    self->_runJavaScriptEntryWithCompletionHandler([self, completion, scriptSuccess, loaded](bool entrySuccess,
                                                                                                            bool called) {
                        self->_callJSAppDidBecomeActiveWithCompletionHandler(
                            [completion, scriptSuccess, loaded, entrySuccess, called](bool activeSuccess, bool) {
                                completion(scriptSuccess && entrySuccess && activeSuccess, loaded, called);
                            });
                    });
                });
            });
    });
}

void KRXFeedMerchant::_installBootstrapResources(std::function<void(bool)> completion) {
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    std::optional<std::string> url = merchantInfo ? merchantInfo->bootstrapResourceURL() : std::nullopt;
    std::optional<std::string> version = merchantInfo ? merchantInfo->bootstrapResourceVersion() : std::nullopt;
    if (!url || !version || !pf::URL::URLWithString(*url)) {
        onMain([completion] { completion(true); });
        return;
    }
    auto* installables = KRXInstallableResourcesInterface::shared();
    if (!installables) {
        onMain([completion] { completion(false); });
        return;
    }
    pf::Ref<KRXFeedMerchant> self(this);
    auto installed = [self, completion](bool success, bool) {
        std::optional<std::string> folder;
        if (success) {
            if (auto* manager = dynamic_cast<KRXInstallableResourceManager*>(KRXInstallableResourcesInterface::shared())) {
                folder = manager->resourcePathForMerchantNamed(self->identifier().value_or(""), kBootstrapResourceName);
            }
        }
        if (!folder) {
            onMain([completion] { completion(false); });
            return;
        }
        std::lock_guard guard(self->_lock);
        pf::Ref<KRXJSContext> context = self->contextCreatingWithConfiguration(kApplication);
        if (!context) {
            onMain([completion] { completion(false); });
            return;
        }
        std::vector<std::string> scripts;
        for (const std::string& entry : pf::contentsOfDirectory(*folder).value_or(std::vector<std::string>{})) {
            size_t dot = entry.rfind('.');
            if (dot != std::string::npos && lowercased(entry.substr(dot + 1)) == "js") scripts.push_back(entry);
        }
        std::sort(scripts.begin(), scripts.end(),
                  [](const std::string& a, const std::string& b) { return lowercased(a) < lowercased(b); });
        auto allRan = std::make_shared<bool>(true);
        auto pending = std::make_shared<size_t>(0);
        std::vector<std::pair<std::string, std::string>> texts;
        for (const std::string& name : scripts) {
            const std::string path = *folder + "/" + name;
            pf::Ref<pf::Error> error;
            std::optional<std::string> text = pf::readTextFile(path, &error);
            if (!text) {
                _KRXLog(3, kKRXFeedParserLog, "Error reading javascript from %@ in bootstrap resource. %@", path, error);
                continue;
            }
            texts.emplace_back(std::move(*text), pf::URL::fileURLWithPath(path).absoluteString());
        }
        if (texts.empty()) {
            onMain([completion] { completion(true); });
            return;
        }
        *pending = texts.size();
        // Queued in order on the context, so the files run in name order.
        for (auto& [text, source] : texts) {
            context->evaluateScriptSourceURLCompletionHandler(text, source, [allRan, pending, completion](bool ran) {
                *allRan = *allRan && ran;
                if (--*pending == 0) completion(*allRan);
            });
        }
    };
    std::optional<std::string> digest = merchantInfo->bootstrapResourceSHA256();
    if (auto* manager = dynamic_cast<KRXInstallableResourceManager*>(installables)) {
        manager->installResourceNamedVersionURLMerchant(kBootstrapResourceName, *version, *url, identifier(), installed,
                                                        digest);
    } else {
        installables->installResourceNamedVersionURLMerchantCompletionHandler(kBootstrapResourceName, *version, *url,
                                                                             identifier().value_or(""), installed);
    }
}

void KRXFeedMerchant::_installJavascriptWithConfigurationCompletionHandler(
    int configuration, std::function<void(bool, bool)> completion) {
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    std::optional<std::string> text = merchantInfo ? merchantInfo->javascriptURL() : std::nullopt;
    pf::URL url = text ? pf::URL::URLWithString(*text) : pf::URL();
    if (!url) {
        onMain([completion] { completion(true, false); });
        return;
    }
    std::lock_guard guard(_lock);
    pf::Ref<KRXJSContext> context = contextCreatingWithConfiguration(configuration);
    if (!context) {
        onMain([completion] { completion(false, true); });
        return;
    }
    context->evaluateScriptAtURLCompletionHandler(url, [completion](bool success) { completion(success, true); });
}

void KRXFeedMerchant::_runJavaScriptPreflightWithCompleletionHandler(const std::optional<std::string>& preflight,
                                                                    std::function<void(bool)> completion) {
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (!context) {
        onMain([completion] { completion(false); });
        return;
    }
    // Without a preflight there is nothing to run (and nothing to complain about).
    if (!preflight) {
        onMain([completion] { completion(true); });
        return;
    }
    context->evaluateScriptSourceURLCompletionHandler(*preflight, "", completion);
}

void KRXFeedMerchant::callPrunedFunction(const pf::Ref<KRXJSContext>& context, const std::string& path,
                                         std::function<void(bool, bool)> completion) {
    context->pruneUndefinedFunctionsCompletionHandler({path}, [context, path, completion](std::set<std::string> defined) {
        if (!defined.count(path)) {
            completion(true, false);
            return;
        }
        context->callFunctionWithArgumentsCompletionHandler(path, pf::Value::array(),
                                                            [completion](bool success) { completion(success, true); });
    });
}

void KRXFeedMerchant::_runJavaScriptEntryWithCompletionHandler(std::function<void(bool, bool)> completion) {
    pf::Ref<KRXJSContext> context = _javaScriptContext;
    if (!context) {
        onMain([completion] { completion(true, false); });
        return;
    }
    const char* entry = context->configuration() == kScreensaverSelection ? "krx.onScreensaverPhotosSelectionEntry"
                                                                          : "krx.onAppEntry";
    callPrunedFunction(context, entry, std::move(completion));
}

void KRXFeedMerchant::_callJSAppDidBecomeActiveWithCompletionHandler(std::function<void(bool, bool)> completion) {
    std::lock_guard guard(_lock);
    if (!_javaScriptContext) {
        onMain([completion] { completion(true, false); });
        return;
    }
    callPrunedFunction(_javaScriptContext, "krx.onAppDidBecomeActive", std::move(completion));
}

// MARK: stop

void KRXFeedMerchant::stopApplication() {
    pf::Ref<GXMediaPlayer> audio = GXMediaPlayerManager::sharedInstance()->audioPlayer();
    bool playsThisChannel = false;
    if (audio && audio->playerState() != kGXMediaPlayerStateStopped) {
        pf::IRef<GXMediaAsset> media = audio->media();
        pf::IRef<GXMerchantInterface> merchant = media ? media->merchant() : nullptr;
        playsThisChannel = merchant && merchant.get() == static_cast<GXMerchantInterface*>(this);
    }
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    const bool playsOnExit = merchantInfo && merchantInfo->allowsPlaybackOnExit();
    if (!playsOnExit) {
        if (playsThisChannel) (void)audio->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        _applicationBackgrounded = false;
        _removeJavaScript();
    } else if (playsThisChannel) {
        _applicationBackgrounded = true;
        stopObservingAudioPlayer();
        _observedAudioPlayer = audio;
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXFeedMerchant::_playerStateChangedWhileAppIsBackgrounded, GXMPStateChanged, audio.get());
        _callJSAppDidEnterBackground();
    } else {
        _applicationBackgrounded = false;
        _removeJavaScript();
    }
    _removePaymentQueue();
    // A store account signed in without a password lasts only while its channel is open.
    if (pf::Ref<QVAccount> account = QVAccountStore::defaultStore()->activeAccount()) {
        if (!account->isPasswordSet()) KRXStoreAccountManager::sharedInstance()->signOutAccount(account);
    }
}

void KRXFeedMerchant::stopObservingAudioPlayer() {
    if (!_observedAudioPlayer) return;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMPStateChanged, _observedAudioPlayer.get());
    _observedAudioPlayer = nullptr;
}

void KRXFeedMerchant::_playerStateChangedWhileAppIsBackgrounded(pf::Notification* notification) {
    auto* player = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!player || player->playerState() != kGXMediaPlayerStateStopped) return;
    _applicationBackgrounded = false;
    stopObservingAudioPlayer();
    _tearDownApp();
}

void KRXFeedMerchant::_callJSAppDidEnterBackground() {
    std::lock_guard guard(_lock);
    if (_javaScriptContext) _javaScriptContext->callFunctionWithArguments("krx.onAppDidEnterBackground", pf::Value::array());
}

void KRXFeedMerchant::_removeJavaScript() {
    std::lock_guard guard(_lock);
    if (!_javaScriptContext) return;
    const char* exit = _javaScriptContext->configuration() == kScreensaverSelection
                           ? "krx.onScreensaverPhotosSelectionExit"
                           : "krx.onAppExit";
    // The teardown drops whatever has not started yet, so it waits for the exit call to return.
    pf::Ref<KRXJSContext> context = std::move(_javaScriptContext);
    context->callFunctionWithArgumentsCompletionHandler(exit, pf::Value::array(), [context](bool) { context->destroy(); });
}

void KRXFeedMerchant::_removePaymentQueue() {
    std::lock_guard guard(_lock);
    removePaymentQueue();
}

void KRXFeedMerchant::_tearDownApp() {
    _removeJavaScript();
    _removePaymentQueue();
}

// MARK: requests

pf::URLRequest KRXFeedMerchant::builtRequest(const std::string& url, const pf::Value& headers,
                                             const std::optional<std::string>& method, const std::optional<pf::Bytes>& body,
                                             double timeout) {
    pf::URLRequest request(pf::URL::URLWithString(url), pf::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, timeout);
    request.setHTTPMethod(method.value_or("GET"));
    // Identity headers belong to store operations; a channel's requests carry only the neutral ones.
    pf::HTTPHeaderFields fields = pf::HTTPHeaderFields::fromDictionary(krxHeaders(*KRXStoreFront::sharedInstance()));
    if (headers.isDictionary()) {
        for (const auto& [name, value] : headers.dictionaryValue()) {
            if (value.isString()) fields.set(name, value.stringValue());
        }
    }
    request.setAllHTTPHeaderFields(std::move(fields));
    if (body) request.setHTTPBody(*body);
    return request;
}

bool KRXFeedMerchant::maySynchronouslyCall(const pf::Ref<KRXJSContext>& context) {
    if (context->runsOnCurrentThread()) {
        _KRXLog(3, kKRXJSLogComponent, "Synchronous JavaScript call refused inside its own context");
        return false;
    }
    if (pf::Thread::isMainThread()) {
        _KRXLog(3, kKRXJSLogComponent, "Synchronous JavaScript call refused on the main thread");
        return false;
    }
    return true;
}

pf::URLRequest KRXFeedMerchant::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                             const std::optional<std::string>& method,
                                                                             const std::optional<pf::Bytes>& body, double timeout) {
    pf::URLRequest request = builtRequest(url, headers, method, body, timeout);
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (!context || request.url().isNull() || !maySynchronouslyCall(context)) return request;
    auto work = std::make_shared<pf::URLRequest>(request);
    auto kept = std::make_shared<std::atomic<bool>>(false);
    // A block still running after the wait gave up writes only to its own copy.
    if (context->evaluateSynchronously(generateBlock(work, kept)) && kept->load()) return *work;
    return request;
}

void KRXFeedMerchant::generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value& headers,
                                                                       const std::optional<std::string>& method,
                                                                       const std::optional<pf::Bytes>& body,
                                                                       GeneratedRequestCompletion completion) {
    if (!completion) completion = [](pf::URLRequest) {};
    pf::URLRequest request = builtRequest(url, headers, method, body, requestTimeoutInterval());
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (!context || request.url().isNull()) {
        onMain([completion, request] { completion(request); });
        return;
    }
    auto work = std::make_shared<pf::URLRequest>(request);
    auto kept = std::make_shared<std::atomic<bool>>(false);
    context->evaluateCompletionHandler(generateBlock(work, kept), [completion, request, work, kept](bool ran) {
        completion(ran && kept->load() ? *work : request);
    });
}

void KRXFeedMerchant::decorateRequestProperties(QVMutableURLRequestProperties& properties) {
    KRXMerchant::decorateRequestProperties(properties);
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (context && !properties.url().isNull() && maySynchronouslyCall(context)) {
        pf::Ref<QVMutableURLRequestProperties> work = properties.mutableCopy();
        auto kept = std::make_shared<std::atomic<bool>>(false);
        if (context->evaluateSynchronously(decorateBlock(work, kept)) && kept->load())
            properties.setHTTPHeaders(work->httpHeaders());
    }
    addChannelHeaders(properties);
}

void KRXFeedMerchant::decorateRequestPropertiesCompletion(const pf::Ref<QVMutableURLRequestProperties>& properties,
                                                          std::function<void()> completion) {
    if (!completion) completion = [] {};
    if (!properties) {
        onMain(completion);
        return;
    }
    KRXMerchant::decorateRequestProperties(*properties);
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (!context || properties->url().isNull()) {
        addChannelHeaders(*properties);
        onMain(completion);
        return;
    }
    pf::Ref<QVMutableURLRequestProperties> work = properties->mutableCopy();
    auto kept = std::make_shared<std::atomic<bool>>(false);
    // Gathered here: the script answers on its own thread, where the channel may be going.
    pf::Ref<QVMutableURLRequestProperties> own = properties->mutableCopy();
    own->setHTTPHeaders({});
    addChannelHeaders(*own);
    context->evaluateCompletionHandler(decorateBlock(work, kept), [properties, work, own, kept, completion](bool ran) {
        if (ran && kept->load()) properties->setHTTPHeaders(work->httpHeaders());
        for (const auto& [name, value] : own->httpHeaders().fields()) properties->setValueForHTTPHeaderField(value, name);
        completion();
    });
}

// MARK: texts and accounts

std::string KRXFeedMerchant::localizedStringForKey(const std::string& key) {
    static const std::string storePrefix = "LumoraMusicStore";
    std::optional<std::string> found;
    if (key.rfind(storePrefix, 0) == 0) {
        const std::string feedKey = "Feed" + key.substr(storePrefix.size());
        std::string text = localizedStoreString(feedKey);
        if (text.empty() || text == feedKey) text = GXLocalizedString(feedKey);
        if (!text.empty() && text != feedKey) found = text;
    }
    if (!found) {
        pf::Value resource = feedResourceNamed(key);
        if (resource.isString()) found = resource.stringValue();
    }
    if (!found) return KRXMerchant::localizedStringForKey(key);
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    return withTitle(*found, merchantInfo ? merchantInfo->menuTitle().value_or("") : std::string());
}

void KRXFeedMerchant::_accountRemovedNotification(pf::Notification* notification) {
    auto* account = dynamic_cast<GXAccount*>(notification->object());
    if (!account) return;
    pf::Ref<GXAccountType> type = account->type();
    if (!type || type.get() != accountType()) return;
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    if (!merchantInfo || merchantInfo->authType() != std::optional<std::string>("js")) return;
    std::lock_guard guard(_lock);
    if (_javaScriptContext) _javaScriptContext->callFunctionWithArguments("krx.onLogout", pf::Value::array());
}
