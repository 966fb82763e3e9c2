#include "Duzuraz/KRXCarrowMerchant.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazStartup.h"
#include "Duzuraz/HttpCookieManager.h"
#include "Duzuraz/KRXCarrowAccount.h"
#include "Duzuraz/KRXCarrowAuthenticator.h"
#include "Duzuraz/KRXCarrowController.h"
#include "Duzuraz/KRXCarrowFacadeCalls.h"
#include "Duzuraz/KRXCarrowMainThread.h"
#include "Duzuraz/KRXJSDuzuraz.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAccount.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/script/KRXJSContext.h"
#include "channels/screens/KRXFeedController.h"
#include "platform/base/Error.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLRequestProperties.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXPreferenceFeedResource.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kDefaultVazLogLevel = 10000;
constexpr const char* kTextEntryClient = "com.duzuraz.duzurazonvimmera";
constexpr const char* kCarrowErrorDomain = "CarrowErrorDomain";

// The class object's lock: the two flags change only under it, and the check and issue of the
// facade's start happen in one hold of it.
std::mutex& classLock() {
    static auto* lock = new std::mutex();
    return *lock;
}
std::atomic<bool> s_libraryStarted{false};
std::atomic<bool> s_libraryStartRequested{false};

void initializeClass() {
    static std::once_flag once;
    std::call_once(once, [] { KRXCarrowMerchant::registerTextEntryHistory(*GXTextEntryHistory::sharedInstance()); });
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

pf::Ref<GXAccount> carrowCurrentAccount() {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::carrow().get());
    return manager ? manager->currentAccount() : nullptr;
}

// A feed resource that names the client's server: taken only when it could name a developer
// stand-in (https on a loopback address), so a channel's bag never sends the box's identity
// anywhere else.
std::optional<std::string> serverOverride(const pf::Value& resources, const char* key) {
    const pf::Value value = resources.isDictionary() ? resources[key] : pf::Value();
    if (!value.isString()) return std::nullopt;
    const std::string text = value.stringValue();
    std::optional<std::string> why = std::string(key) == DuzurazStartParamZadoServerUrl ? DuzurazLoopbackServiceURLRefusal(text)
                                                                                        : DuzurazLoopbackHostRefusal(text);
    if (why) {
        _KRXLog(3, kKRXSystemLog, "DZX: feed resource %@ ignored: %@", key, *why);
        return std::nullopt;
    }
    return text;
}

}  // namespace

KRXCarrowMerchant::KRXCarrowMerchant(pf::Ref<GXMerchantInfo> info) : KRXFeedMerchant(std::move(info)) {
    initializeClass();
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &KRXCarrowMerchant::_vendorInvalidCredentials,
                                          DuzurazInvalidCredentialsNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXCarrowMerchant::_vendorOutOfDateSoftware,
                                          DuzurazUnsupportedSWVersionNotification, nullptr);
    for (const std::string& name : DuzurazNotificationArray()) {
        if (name == DuzurazInvalidCredentialsNotification || name == DuzurazUnsupportedSWVersionNotification) continue;
        center->addObserverSelectorNameObject(this, &KRXCarrowMerchant::_respondToSDKNotifications, name, nullptr);
    }
    GXMerchantInterface::setCarrow(this);
}

KRXCarrowMerchant::~KRXCarrowMerchant() {
    for (const pf::Ref<pf::Object>& observer : _startObservers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (GXMerchantInterface::carrow() == static_cast<GXMerchantInterface*>(this)) GXMerchantInterface::setCarrow(nullptr);
}

void KRXCarrowMerchant::registerMerchantClass() {
    initializeClass();
    KRXMerchantCoordinator::registerMerchantClass("KRXCarrowMerchant", [](pf::Ref<GXMerchantInfo> info) -> pf::Ref<KRXMerchant> {
        return pf::make<KRXCarrowMerchant>(std::move(info));
    });
    GXAccountManager::registerAccountClassName(KRXCarrowAccount::kArchiveClassName, GXAccountClass::of<KRXCarrowAccount>());
    GXAuthenticationManager::registerManagerClass(KRXCarrowAuthenticator::kManagerClassName, [] {
        return pf::Ref<GXAuthenticationManager>(KRXCarrowAuthenticator::makeManager());
    });
}

void KRXCarrowMerchant::registerTextEntryHistory(GXTextEntryHistory& history) {
    history.registerClient(kTextEntryClient, {"search"}, std::vector<int>{20});
    // The history's own default number of items.
    history.registerClient(kTextEntryClient, {"logInUserName"}, std::nullopt);
}

bool KRXCarrowMerchant::libraryStarted() { return s_libraryStarted.load(); }
bool KRXCarrowMerchant::libraryStartRequested() { return s_libraryStartRequested.load(); }

void KRXCarrowMerchant::resetLibraryStateForTesting() {
    std::lock_guard guard(classLock());
    s_libraryStarted = false;
    s_libraryStartRequested = false;
}

GXAccountType* KRXCarrowMerchant::accountType() const { return GXAccountType::carrow().get(); }

pf::Ref<GXController> KRXCarrowMerchant::rootController() {
    return KRXCarrowController::controllerWithMerchant(pf::Ref<GXMerchant>(this));
}

// MARK: start

pf::Value KRXCarrowMerchant::startParameters(bool* logging) {
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    *logging = preferences->boolForKeyDefaultValue("carrow-logging", false);
    int64_t logLevel = kDefaultVazLogLevel;
    const pf::Value overrides = preferences->objectForKey("DuzurazLogging");
    if (overrides.isDictionary()) {
        const pf::Value level = overrides["VazLogLevel"];
        if (level.isNumber()) logLevel = level.intValue();
        const pf::Value console = overrides["carrow-logging"];
        if (console.isNumber()) *logging = console.boolValue();
    }

    pf::Value params = pf::Value::dictionary();
    params.setObjectForKey(QVDevice::currentDevice()->userAgent(), DuzurazStartParamUserAgent);
    params.setObjectForKey(pf::systemLanguage(), DuzurazStartParamDeviceLanguage);
    params.setObjectForKey(logLevel, DuzurazStartParamVazLogLevel);
    params.setObjectForKey(true, DuzurazStartParamSupportUnmuxedStreams);
    params.setObjectForKey(pf::format("%@_%@", KRXDevice::systemVersion(), KRXDevice::systemBuildVersion()),
                           DuzurazStartParamOSVersion);
    const std::optional<std::string> upgradedFrom = preferences->stringForKey("LastUpdatedFromKRX");
    if (upgradedFrom && !upgradedFrom->empty()) params.setObjectForKey(*upgradedFrom, DuzurazStartParamSWUpgraded);

    if (KRXSettingsFacade::sharedInstance()->addSiteIsEnabled()) {
        pf::Ref<GXMerchantInfo> merchantInfo = info();
        const pf::Value resources = merchantInfo ? merchantInfo->feedResources() : pf::Value();
        for (const char* key : {DuzurazStartParamZadoServerUrl, DuzurazStartParamAPIServerHostname})
            if (std::optional<std::string> server = serverOverride(resources, key)) params.setObjectForKey(*server, key);
    }

    // The developer keys of the main preferences point the client at a stand-in on this machine.
    std::string warning;
    const std::optional<DuzurazDeveloperStart> developer = DuzurazDeveloperStartFromPreferences(*preferences, &warning);
    if (!warning.empty()) _KRXLog(2, kKRXSystemLog, "%@", warning);
    if (developer) {
        _KRXLog(3, kKRXSystemLog, "DZX: developer service %@", developer->zadoServerUrl);
        DuzurazLogNotificationNames();
        params.setObjectForKey(developer->zadoServerUrl, DuzurazStartParamZadoServerUrl);
        if (developer->apiServerHostname)
            params.setObjectForKey(*developer->apiServerHostname, DuzurazStartParamAPIServerHostname);
        KRXCarrowFacadeCalls::shared()->trustCAFile(developer->caFile, developer->apiServerHostname.has_value());
    }
    return params;
}

void KRXCarrowMerchant::_initializeDuzurazLibrary() {
    bool logging = false;
    const pf::Value params = startParameters(&logging);
    std::shared_ptr<KRXCarrowFacadeCalls> facade = KRXCarrowFacadeCalls::shared();
    if (logging) {
        facade->setLogToConsole(true);
        facade->debugHttp(true);
        facade->debugDzhlsProtocol(true);
    } else {
        facade->setLogToConsole(false);
    }
    facade->mediaTrickplay(sharedDorvanePreferences()->boolForKeyDefaultValue("DZX_USE_IFRAME_TRICKPLAY", true));

    std::lock_guard guard(classLock());
    if (s_libraryStartRequested) return;
    s_libraryStartRequested = true;
    // The start's own observations, apart from the relay's of the same names.
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXCarrowMerchant> weak(this);
    for (const char* name : {DuzurazDidStartNotification, DuzurazDidFailStartNotification})
        _startObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [weak](pf::Notification* notification) {
                if (pf::Ref<KRXCarrowMerchant> self = weak.strongRef()) self->_libraryStartFinished(notification);
            }));
    center->addObserverSelectorNameObject(this, &KRXCarrowMerchant::_appWillExit, pf::kApplicationWillTerminateNotification,
                                          nullptr);
    pf::Ref<KRXPreferenceFeedResource> storage = preferenceResource();
    facade->start(KRXDevice::serialNumber(), KRXDevice::uniqueIdentifier(), pf::IRef<KRXReadWriteFeedResource>(storage),
                  params);
}

void KRXCarrowMerchant::startApplicationWithPreflightScriptCompletion(const std::optional<std::string>& preflight,
                                                                     StartCompletion completion) {
    if (!completion) completion = [](bool, bool, bool) {};
    // A clock that was never set reads the reference date or earlier.
    if (!pf::NetworkUtilities::isInternetAvailable() || pf::Clock::currentDate().timeIntervalSinceReferenceDate() <= 0) {
        completion(false, false, false);
        return;
    }
    {
        std::lock_guard guard(classLock());
        _startApplicationCompletionHandler = nullptr;
    }
    if (s_libraryStarted) {
        KRXFeedMerchant::startApplicationWithPreflightScriptCompletion(preflight, std::move(completion));
        return;
    }
    pf::Weak<KRXCarrowMerchant> weak(this);
    {
        std::lock_guard guard(classLock());
        _startApplicationCompletionHandler = [weak, preflight, completion](bool) {
            if (pf::Ref<KRXCarrowMerchant> self = weak.strongRef())
                self->KRXFeedMerchant::startApplicationWithPreflightScriptCompletion(preflight, completion);
        };
    }
    _initializeDuzurazLibrary();
}

void KRXCarrowMerchant::stopApplication() {
    {
        std::lock_guard guard(classLock());
        _startApplicationCompletionHandler = nullptr;
    }
    KRXFeedMerchant::stopApplication();
}

void KRXCarrowMerchant::_libraryStartFinished(pf::Notification* notification) {
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowMerchant::_libraryStartFinished, notification)) return;
    std::vector<pf::Ref<pf::Object>> observers;
    {
        std::lock_guard guard(classLock());
        observers = std::exchange(_startObservers, {});
    }
    for (const pf::Ref<pf::Object>& observer : observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    bool success = false;
    if (notification->name() == DuzurazDidFailStartNotification) {
        const pf::Value error = notification->userInfo()[DuzurazNotificationUserInfoError];
        _KRXLog(3, kKRXSystemLog, "Duzuraz start failed [%@]", error.isNull() ? notification->name() : error.description());
    } else {
        GXAccountManager::sharedInstance()->evaluatePendingAccounts();
        // A Duzuraz title registers the playlist scheme when it plays.
        KRXCarrowFacadeCalls::shared()->registerDzhlsProtocol(false);
        success = true;
    }
    std::function<void(bool)> pending;
    {
        std::lock_guard guard(classLock());
        s_libraryStarted = success;
        s_libraryStartRequested = false;
        pending = std::move(_startApplicationCompletionHandler);
        _startApplicationCompletionHandler = nullptr;
    }
    // The application starts whatever the outcome; after a failure the next start tries again.
    if (pending) pending(success);
}

void KRXCarrowMerchant::_appWillExit(pf::Notification*) { KRXCarrowFacadeCalls::shared()->stopToTerminate(false); }

// MARK: relay

void KRXCarrowMerchant::_respondToSDKNotifications(pf::Notification* notification) {
    // The script runs its entry points from the main thread, in the order the facade posted.
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowMerchant::_respondToSDKNotifications, notification)) return;
    pf::Ref<KRXJSContext> context = javaScriptContext();
    if (!context) return;
    pf::Value arguments = pf::Value::array({pf::Value(notification->name())});
    const pf::Value& userInfo = notification->userInfo();
    // A failure's error reaches the script as a dictionary it can read.
    if (!userInfo.isNull() && userInfo.count() > 0) arguments.append(DuzurazScriptValueFromUserInfo(userInfo));
    context->callFunctionWithArguments("krx.duzuraz.onSDKNotification", arguments);
}

// MARK: credentials

bool KRXCarrowMerchant::_ignoreDuzurazAuthNotifications() {
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    const pf::Value resources = merchantInfo ? merchantInfo->feedResources() : pf::Value();
    const pf::Value ignore = resources.isDictionary() ? resources["duzurazIgnoreAuthNotifications"] : pf::Value();
    return ignore.isNumber() && ignore.boolValue();
}

void KRXCarrowMerchant::_vendorInvalidCredentials(pf::Notification* notification) {
    if (_ignoreDuzurazAuthNotifications()) return;
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowMerchant::_vendorInvalidCredentials, notification)) return;
    clearCredentials("DZX: Clearing credentials at vendor request");
}

void KRXCarrowMerchant::_vendorOutOfDateSoftware(pf::Notification* notification) {
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowMerchant::_vendorOutOfDateSoftware, notification)) return;
    clearCredentials("DZX: Clearing credentials - software out of date");
}

void KRXCarrowMerchant::clearCredentials(const char* message) {
    _KRXLog(4, kKRXSystemLog, "%@", message);
    if (pf::Ref<GXAccount> account = carrowCurrentAccount()) {
        account->resetAccountOptions();
        account->setAccountName("");
        if (auto* withPassword = dynamic_cast<GXUserPasswordAccount*>(account.get())) withPassword->setPassword(std::nullopt);
    }
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    GXController* top = stack ? stack->peekController() : nullptr;
    pf::Ref<GXMerchant> shown;
    if (auto* feed = dynamic_cast<KRXFeedController*>(top)) shown = feed->merchant();
    else if (auto* catalog = dynamic_cast<KRXCatalogApplianceController*>(top)) shown = catalog->merchant();
    pf::Ref<GXMerchantInfo> shownInfo = shown ? shown->info() : nullptr;
    pf::Ref<GXMerchantInfo> ownInfo = info();
    if (!shownInfo || !ownInfo || shownInfo->merchantID() != ownInfo->merchantID()) return;
    // Back to the main menu: the root of the application's stack.
    if (GXController* root = stack->rootController()) stack->popToController(pf::Ref<GXController>(root));
}

// MARK: requests

bool KRXCarrowMerchant::isServiceURL(const pf::URL& url) {
    if (url.isNull() || !url.isHTTPSURL()) return false;
    const std::string host = lowercased(url.host());
    const std::string domain = kDuzurazServiceDomain;
    if (host == domain || (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                           host[host.size() - domain.size() - 1] == '.'))
        return true;
    const std::optional<std::string> api = KRXCarrowFacadeCalls::shared()->apiServerHostname();
    if (!api || api->empty()) return false;
    const pf::URL apiURL = pf::URL::URLWithString("https://" + *api + "/");
    return !apiURL.isNull() && lowercased(apiURL.host()) == host && apiURL.port() == url.port();
}

void KRXCarrowMerchant::decorateRequestProperties(QVMutableURLRequestProperties& properties) {
    KRXFeedMerchant::decorateRequestProperties(properties);
    if (!s_libraryStarted || !isServiceURL(properties.url())) return;
    // The service's query rides on the URL; the channel's own method, headers and body stay.
    std::optional<pf::URLRequest> request =
        KRXCarrowFacadeCalls::shared()->urlRequest(properties.url().absoluteString(), pf::Value::dictionary(),
                                                   properties.httpMethod());
    if (!request) return;
    properties.setURL(request->url());
    properties.setTimeoutInterval(request->timeoutInterval());
    properties.setCachePolicy(request->cachePolicy());
}

pf::URLRequest KRXCarrowMerchant::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url, const pf::Value& headers,
                                                                               const std::optional<std::string>& method,
                                                                               const std::optional<pf::Bytes>& body,
                                                                               double timeout) {
    if (!s_libraryStarted) return pf::URLRequest();
    // Only the service's own hosts get the client's query (and the box's identity with it).
    if (!isServiceURL(pf::URL::URLWithString(url)))
        return KRXFeedMerchant::generateRequestForURLHeadersMethodBodyTimeout(url, headers, method, body, timeout);
    const std::string httpMethod = method.value_or("GET");
    std::optional<pf::URLRequest> request =
        KRXCarrowFacadeCalls::shared()->urlRequest(url, pf::Value::dictionary(), httpMethod);
    if (!request) return pf::URLRequest();
    pf::HTTPHeaderFields fields = pf::HTTPHeaderFields::fromDictionary(krxHeaders(*KRXStoreFront::sharedInstance()));
    if (headers.isDictionary()) {
        for (const auto& [name, value] : headers.dictionaryValue())
            if (value.isString()) fields.set(name, value.stringValue());
    }
    request->setAllHTTPHeaderFields(std::move(fields));
    request->setHTTPMethod(httpMethod);
    // A request that carries a body keeps it.
    if (body) request->setHTTPBody(*body);
    return *request;
}

// MARK: texts and errors

std::string KRXCarrowMerchant::localizedStringForKey(const std::string& key) {
    static const std::string storePrefix = "LumoraMusicStore";
    if (key.rfind(storePrefix, 0) == 0) {
        const std::string rewritten = replacingAll(key, storePrefix, "Carrow");
        const std::string text = localizedStoreString(rewritten);
        if (!text.empty() && text != rewritten) return text;
    }
    return KRXFeedMerchant::localizedStringForKey(key);
}

pf::Ref<pf::Error> KRXCarrowMerchant::merchantErrorForError(const pf::Error& error) {
    if (error.code() != 400 && error.code() != 401) return nullptr;
    pf::Value userInfo = error.userInfo().isDictionary() ? error.userInfo() : pf::Value::dictionary();
    pf::Weak<KRXCarrowMerchant> weak(this);
    auto continuation = pf::make<GXErrorContinuation>([weak](pf::Error&) {
        if (pf::Ref<GXAccount> account = carrowCurrentAccount()) account->resetAccountOptions();
        // The error screen is still going away: the fresh root waits for the next turn.
        pf::DispatchQueue::main()->after(0, [weak] {
            pf::Ref<KRXCarrowMerchant> self = weak.strongRef();
            GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
            if (!self || !stack) return;
            if (pf::Ref<GXController> root = KRXCarrowController::controllerWithMerchant(pf::Ref<GXMerchant>(self)))
                stack->replaceAllControllersWithController(root);
        });
    });
    userInfo.setObjectForKey(pf::Value(pf::Ref<pf::Object>(continuation)), GXErrorContinuationKey);
    if (!userInfo[pf::PFLocalizedFailureReasonErrorKey].isString())
        userInfo.setObjectForKey(GXLocalizedString("GenericAccountError"), pf::PFLocalizedFailureReasonErrorKey);
    return pf::Error::errorWithDomainCodeUserInfo(kCarrowErrorDomain, error.code(), std::move(userInfo));
}
