#include "Duzuraz/Duzuraz.h"

#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazLocalization.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/HttpCookieManager.h"
#include "merchants/KRXFeedResource.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"
#include "vaz/vurozu-core/src/MediaControl/DzhlsProtocol.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <thread>

using duzuraz::mediacontrol::DzhlsProtocol;

// The start-up on the box, by thread:
//   caller        start: reset, identity, serial, box endpoints; startVizo on a new thread
//   new thread    startVizo: the bridge's launch (or DidFailStartVizo)
//   bridge        DidStartVizo: library, event connection, media control; the user upgrade when
//                 needed, else the login-required check, each on a new thread
//   main          its result (DidInitialLoginRequired or its failure twin): the completion test
//   main          DidStartNotification or DidFailStartNotification
// A failed start and every stop end through stopVizo (a new thread), DidStopVizo (main), the
// shutdown and DidStopNotification.

namespace {

constexpr const char* kDocumentsDirectory = "/var/mobile/Documents";
constexpr const char* kDefaultGenericFeedUrlFormat = "https://%@/krx/list?description=genericfeed";
// The start did not complete; the completion test raised.
constexpr int64_t kStartFailedCode = 100;
constexpr int64_t kStartExceptionCode = 125;
// The bridge could not be launched.
constexpr int64_t kInternalLaunchFailedCode = 9;
// stopToTerminate waits this long for playback to end.
constexpr uint32_t kTerminateSleepMicroseconds = 100000;
constexpr int kTerminateSleeps = 40;
// How long the program's end waits for the facade's steps still running.
constexpr int kTerminateStepSeconds = 30;

std::mutex& testingLock() {
    static std::mutex lock;
    return lock;
}

std::function<void(uint32_t)>& sleepOverride() {
    static std::function<void(uint32_t)> sleep;
    return sleep;
}

void sleepMicroseconds(uint32_t microseconds) {
    std::function<void(uint32_t)> sleep;
    {
        std::lock_guard guard(testingLock());
        sleep = sleepOverride();
    }
    if (sleep)
        sleep(microseconds);
    else
        ::usleep(microseconds);
}

std::vector<long> versionComponents(const std::string& version) {
    std::vector<long> components;
    std::stringstream stream(version);
    std::string piece;
    // strtol clamps what does not fit, so any text compares.
    while (std::getline(stream, piece, '.')) components.push_back(std::strtol(piece.c_str(), nullptr, 10));
    return components;
}

// -1, 0 or 1 as a compares with b, component by component (missing components are 0).
int compareVersions(const std::string& a, const std::string& b) {
    const std::vector<long> left = versionComponents(a), right = versionComponents(b);
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const long l = i < left.size() ? left[i] : 0, r = i < right.size() ? right[i] : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

}  // namespace

pf::Ref<Duzuraz> Duzuraz::sharedInstance() {
    static pf::Ref<Duzuraz>* instance = new pf::Ref<Duzuraz>(pf::make<Duzuraz>());
    return *instance;
}

Duzuraz::Duzuraz() { (void)DuzurazNotificationArray(); }

Duzuraz::~Duzuraz() { shutdown(); }

void Duzuraz::setSleepForTesting(std::function<void(uint32_t)> sleep) {
    std::lock_guard guard(testingLock());
    sleepOverride() = std::move(sleep);
}

bool Duzuraz::hasBridgeApplication() const {
    std::lock_guard guard(_zudLock);
    return _zud != nullptr;
}

bool Duzuraz::hasConsoleSink() const {
    std::lock_guard guard(_zudLock);
    return _consoleSink != nullptr;
}

std::string Duzuraz::zadoCAFilePath() const {
    {
        std::lock_guard guard(_fieldsLock);
        if (_zadoCAFilePath) return *_zadoCAFilePath;
    }
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    return bundle ? bundle->pathForResourceOfType("ca", "pem") : std::string();
}

// Strong: each step must run to its end on the process-wide facade.
void Duzuraz::runDetached(void (Duzuraz::*step)()) {
    {
        std::lock_guard guard(_stepsLock);
        if (_stepsCancelled) return;
        ++_stepsRunning;
    }
    std::thread([self = pf::Ref<Duzuraz>(this), step] {
        (self.get()->*step)();
        std::lock_guard guard(self->_stepsLock);
        if (--self->_stepsRunning == 0) self->_stepsEnded.notify_all();
    }).detach();
}

bool Duzuraz::waitForSteps(int seconds) {
    std::unique_lock guard(_stepsLock);
    return _stepsEnded.wait_for(guard, std::chrono::seconds(seconds), [this] { return _stepsRunning == 0; });
}

bool Duzuraz::reset() {
    {
        std::lock_guard guard(_fieldsLock);
        _fields = Fields();
        _fields.version = kDuzurazSDKVersion;
        _fields.targetType = 0;
        _fields.uuidStartTime = std::to_string(webServiceGetLogTimeInMS());
        _fields.deviceLanguage = "en";
        _fields.geolocationLanguage = "en";
        _fields.apiServerHostname = kDefaultApiServerHostname;
        _fields.apiVersion = "2.0";
        _fields.dataDirectory = kDocumentsDirectory;
        _fields.periodicWorkerTimeInterval = 1.0;
        _fields.periodicWorkerThread = pf::make<PeriodicWorkerThread>(1.0);
        _fields.reconfigureTimeInterval = 3600.0;
        _fields.masterM3u8Prefix = "index";
        _fields.dzhlsProtocol = true;
        _fields.localhost = "127.0.0.1";
        _fields.pinnedCdnId = -1;
    }
    DuzurazLocalization::setPreferredLanguages({"en"});
    registerDefaultParameterItems();
    {
        std::lock_guard guard(_zudLock);
        delete _consoleSink;
        _consoleSink = new duzuraz::DURAdiroz::Log::ConsoleSink();
        // At most one bridge application lives in the process: the old one goes first.
        delete _zud;
        _zud = nullptr;
        _zud = new duzuraz::zud::ZUDApplication();
    }
    _startOutcomeTaken = false;
    {
        std::lock_guard guard(_stepsLock);
        _stepsCancelled = false;
    }
    observeStartupNotifications();
    // From here on every change of the cookie store marks the facade's cookies as changed.
    HttpCookieManager::sharedInstance();
    return true;
}

void Duzuraz::startNewUidFeedStorageParams(const std::string& deviceIdentifier, const std::string&,
                                           pf::IRef<KRXReadWriteFeedResource> feedStorage, const pf::Value& params) {
    std::lock_guard object(_objectLock);
    if (runtimeState() != 0) return;
    (void)reset();
    setRuntimeState(1);
    set(&Fields::targetType, 0);
    setDeviceModel(modelName());
    if (const pf::Value& osVersion = params[DuzurazStartParamOSVersion]; osVersion.isString())
        setOsVersion(osVersion.stringValue());
    updateParams(params);
    if (factoryReset()) factoryResetDevice();

    const std::optional<std::string> model = deviceModel();
    const std::optional<std::string> prefix = esnPrefixModel(targetType(), model);
    const std::string udid = pf::uppercase(deviceIdentifier);
    const std::optional<std::string> hashed = hashUdid(udid);
    {
        std::lock_guard guard(_fieldsLock);
        _fields.esnPrefix = prefix;
        _fields.udid = udid;
        _fields.hashedUdid = hashed;
    }
    std::optional<std::string> storedEsn;
    if (feedStorage) {
        if (const pf::Value stored = feedStorage->feedResourceNamed(DuzurazFeedResourceESNEntry);
            stored.isString() && !stored.stringValue().empty())
            storedEsn = stored.stringValue();
    }
    if (!prefix || !model || !hashed) {
        postNotificationNameObjectError(DuzurazDidFailStartNotification, pf::Ref<pf::Object>(this),
                                        DuzurazError::duzurazErrorWithCodeUnderlyingError(kStartFailedCode, nullptr));
        // Back to idle, so that the next start tries again.
        shutdown();
        return;
    }
    if (!storedEsn) {
        storedEsn = createEsnModelUdid(prefix, model, hashed);
        if (feedStorage && storedEsn) feedStorage->setFeedResourceNamed(*storedEsn, DuzurazFeedResourceESNEntry);
    }
    setEsn(storedEsn);

    if (*prefix == kDuzurazVimmeraEsnPrefix) {
        const std::string host = apiServerHostname().value_or(kDefaultApiServerHostname);
        {
            std::lock_guard guard(_fieldsLock);
            _fields.vimmera = true;
            _fields.applicationName = "Vimmera";
            _fields.hostName = "Vimmera";
        }
        if (!zadoServerUrl()) setZadoServerUrl(std::string(duzuraz::config::SystemData::kDefaultZadoUrl));
        std::lock_guard guard(_fieldsLock);
        _fields.configServerUrl = pf::format(kTarnbyConfigServerUrl, host);
        _fields.defaultGenericFeedUrl = pf::format(kDefaultGenericFeedUrlFormat, host);
        _fields.genericFeedUrl = _fields.defaultGenericFeedUrl;
        _fields.loginRequiredAllowedForStartup = true;
        _fields.didLoginRequiredNotificationName = DuzurazDidInitialLoginRequiredNotification;
        _fields.didFailLoginRequiredNotificationName = DuzurazDidFailInitialLoginRequiredNotification;
    } else {
        // Handhelds are not this system's; their start is the box's without the box's endpoints.
        setVimmera(false);
    }
    runDetached(&Duzuraz::startVizo);
    setVelornSWUpdateCompleted(true);
}

void Duzuraz::startNewUidParams(const std::string& deviceIdentifier, const std::string& vendorIdentifier,
                                const pf::Value& params) {
    startNewUidFeedStorageParams(deviceIdentifier, vendorIdentifier, nullptr, params);
}

void Duzuraz::updateParams(const pf::Value& params) {
    const std::map<std::string, pf::Ref<ParsableExecutable>> items = parameterItems();
    for (const std::string& key : params.allKeys()) {
        auto item = items.find(key);
        const pf::Value& value = params[key];
        if (item == items.end() || value.isNull() || !item->second->acceptsValue(value)) continue;
        if (pf::IRef<DuzurazKeyValueCoding> target = item->second->target())
            (void)target->setValueForKey(value, item->second->ivarName());
    }
    DzhlsProtocol::unregisterProtocol();
    if (dzhlsProtocol()) {
        set(&Fields::localhost, std::string("127.0.0.1"));
        DzhlsProtocol::registerProtocol();
    }
}

void Duzuraz::stop() {
    switch (runtimeState()) {
    case 2: stopAll(); break;
    case 1: setDeferredStop(true); break;
    default: break;
    }
}

void Duzuraz::stopAll() { runDetached(&Duzuraz::stopVizo); }

void Duzuraz::stopVizo() {
    std::unique_lock ping(_pingLock);
    setRuntimeState(3);
    observeShutdownNotifications();
    duzuraz::zud::ZUDApplication* application;
    {
        std::lock_guard guard(_zudLock);
        application = _zud;
        _zud = nullptr;
    }
    if (application) releaseMediaControl();
    if (!application) {
        ping.unlock();
        // Nothing to tear down: end the stop here rather than stay stopping.
        finishShutdown();
        return;
    }
    delete application;
    set(&Fields::vazLib, nullptr);
    ping.unlock();
    postInternalNotificationNameObjectUserInfo(DuzurazDidStopVizoNotification, pf::Ref<pf::Object>(this), pf::Value());
}

void Duzuraz::finishShutdown() {
    shutdown();
    postNotificationNameObjectUserInfo(DuzurazDidStopNotification, pf::Ref<pf::Object>(this), pf::Value());
}

void Duzuraz::shutdown() {
    std::lock_guard object(_objectLock);
    DzhlsProtocol::unregisterProtocol();
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
        services->cancelPeriodicWorker();
    setRuntimeState(0);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    duzuraz::zud::ZUDApplication* application;
    duzuraz::DURAdiroz::Log::ConsoleSink* sink;
    {
        std::lock_guard guard(_zudLock);
        application = _zud;
        sink = _consoleSink;
        _zud = nullptr;
        _consoleSink = nullptr;
    }
    if (application) releaseMediaControl();
    delete sink;
    delete application;
    std::lock_guard guard(_fieldsLock);
    Fields cleared;
    cleared.userAgentOSVersion = _fields.userAgentOSVersion;
    _fields = std::move(cleared);
}

void Duzuraz::releaseMediaControl() {
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
        services->setMediaControl(nullptr);
    set(&Fields::mediaControl, nullptr);
}

void Duzuraz::stopToTerminate(bool wait) {
    const int32_t state = runtimeState();
    {
        std::lock_guard guard(_stepsLock);
        if (state == 0 && _stepsRunning == 0) return;
        // From here the start goes no further.
        _stepsCancelled = true;
    }
    _isTerminating = true;
    if (state == 2 && wait) {
        std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared();
        for (int slept = 0; services && services->playbackState() != 0 && slept < kTerminateSleeps; ++slept)
            sleepMicroseconds(kTerminateSleepMicroseconds);
    }
    // The bridge first, outside the object lock: its launch, which the deletion waits for, asks
    // the facade for its endpoint under that lock.
    duzuraz::zud::ZUDApplication* application;
    {
        std::lock_guard guard(_zudLock);
        application = std::exchange(_zud, nullptr);
    }
    if (application) releaseMediaControl();
    delete application;
    if (!waitForSteps(kTerminateStepSeconds))
        _KRXLog(2, kKRXSystemLog, "Duzuraz: steps of the facade still run at the program's end");
    shutdown();
}

void Duzuraz::factoryResetDevice() {
    const std::string path =
        pf::boxPath(pf::format("%@/%@", dataDirectory().value_or(kDocumentsDirectory), duzuraz::kDuzurazVazDirectory));
    bool isDirectory = false;
    if (!path.empty() && pf::fileExists(path, &isDirectory) && isDirectory)
        (void)pf::removeItem(path);  // A folder that stays is wiped by the library's own reset.
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared()) services->deleteAllCookies();
    setFactoryReset(false);
}

void Duzuraz::startVizo() {
    bool launched = false;
    {
        std::lock_guard guard(_zudLock);
        launched = _zud && _zud->launch();
    }
    if (launched) return;
    postNotificationNameObjectError(
        DuzurazDidFailStartVizoNotification, pf::Ref<pf::Object>(this),
        DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(kInternalLaunchFailedCode, nullptr));
}

void Duzuraz::handleDuzurazDidStartVizoNotification(pf::Notification*) {
    pf::Ref<Duzuraz> protectedThis(this);
    // The bridge posts on its own thread while its core runs, so the core is there to ask.
    duzuraz::zud::ZUD* core = duzuraz::zud::ZUD::instance();
    duzuraz::VazLib* library = core ? core->vazLib() : nullptr;
    set(&Fields::vazLib, library);
    duzuraz::zud::ZUDVelorn::init();
    std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl = library ? library->getMediaControl() : nullptr;
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
        services->setMediaControl(mediaControl);
    else
        set(&Fields::mediaControl, mediaControl);
    setVizoStartCompleted(true);
    setVizoStartError(nullptr);
    setVelornSWUpdateCompleted(true);
    if (upgradeUserForSWUpgrade()) {
        observeSWUpgradeNotifications();
        runDetached(&Duzuraz::upgradeCustomerBoundCookiesToDoubleBoundStep);
    } else {
        runDetached(&Duzuraz::loginRequiredStep);
    }
}

void Duzuraz::handleDuzurazDidFailStartVizoNotification(pf::Notification* notification) {
    setVizoStartCompleted(true);
    setVizoStartError(notification->userInfo()[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>());
    checkIfStartupComplete();
}

void Duzuraz::handleDuzurazDidInitialConfigurationNotification(pf::Notification* notification) {
    setInitialConfigurationCompleted(true);
    setConfigError(nullptr);
    setBuiltinConfig(notification->userInfo()[DuzurazNotificationUserInfoBuiltinConfig]);
    setCustomConfig(notification->userInfo()[DuzurazNotificationUserInfoCustomConfig]);
    applyBuiltinConfig(builtinConfig().objectValueAs<BuiltinConfig>());
    checkIfStartupComplete();
}

void Duzuraz::handleDuzurazDidFailInitialConfigurationNotification(pf::Notification* notification) {
    setInitialConfigurationCompleted(true);
    setConfigError(notification->userInfo()[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>());
    setBuiltinConfig(pf::Value());
    setCustomConfig(pf::Value());
    checkIfStartupComplete();
}

void Duzuraz::handleInitialLoginRequired(pf::Ref<pf::Error> error) {
    setInitialLoginRequiredCompleted(true);
    setInitialLoginRequiredError(std::move(error));
    {
        std::lock_guard guard(_fieldsLock);
        _fields.loginRequiredAllowedForStartup = false;
        _fields.didLoginRequiredNotificationName = DuzurazDidLoginRequiredNotification;
        _fields.didFailLoginRequiredNotificationName = DuzurazDidFailLoginRequiredNotification;
    }
    checkIfStartupComplete();
}

void Duzuraz::handleDuzurazDidInitialLoginRequiredNotification(pf::Notification*) {
    handleInitialLoginRequired(nullptr);
}

void Duzuraz::handleDuzurazDidFailInitialLoginRequiredNotification(pf::Notification* notification) {
    pf::Ref<pf::Error> error = notification->userInfo()[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>();
    // A failure always carries an error, so the start's failure can say why.
    if (!error) error = DuzurazError::duzurazErrorWithCodeUnderlyingError(kStartFailedCode, nullptr);
    handleInitialLoginRequired(std::move(error));
}

void Duzuraz::handleDuzurazDidStopVizoNotification(pf::Notification*) { finishShutdown(); }

void Duzuraz::handleDuzurazDidFailStopVizoNotification(pf::Notification*) { finishShutdown(); }

void Duzuraz::handleDuzurazDidUpdateConfigurationNotification(pf::Notification* notification) {
    setConfigError(nullptr);
    setBuiltinConfig(notification->userInfo()[DuzurazNotificationUserInfoBuiltinConfig]);
    setCustomConfig(notification->userInfo()[DuzurazNotificationUserInfoCustomConfig]);
    applyBuiltinConfig(builtinConfig().objectValueAs<BuiltinConfig>());
}

void Duzuraz::handleDuzurazDidFailUpdateConfigurationNotification(pf::Notification* notification) {
    setConfigError(notification->userInfo()[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>());
    setBuiltinConfig(pf::Value());
    setCustomConfig(pf::Value());
}

void Duzuraz::handleUserUpgradeResult() {
    setVelornSWUpdateCompleted(true);
    deleteCookiesOfEarlierGeneration();
    runDetached(&Duzuraz::loginRequiredStep);
}

void Duzuraz::handleDuzurazDidSWUpgradeUserUpgradeNotification(pf::Notification*) { handleUserUpgradeResult(); }

void Duzuraz::handleDuzurazDidFailSWUpgradeUserUpgradeNotification(pf::Notification*) { handleUserUpgradeResult(); }

void Duzuraz::deleteCookiesOfEarlierGeneration() {
    std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared();
    if (!services) return;
    for (const char* name : {kDuzurazOldCookieUserId, kDuzurazOldCookieOAuthTokenExpires, kDuzurazOldCookieOAuthToken,
                             kDuzurazOldCookieOAuthTokenSecret, kDuzurazOldCookieConfigUIBootURL,
                             kDuzurazOldCookieConfigGenericFeedURL, kDuzurazOldCookieConfigCountry})
        services->deleteCookie(name);
}

bool Duzuraz::upgradeUserForSWUpgrade() {
    std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared();
    const bool hasOldUser = services && services->cookieValue(kDuzurazOldCookieUserId).has_value();
    const std::optional<std::string> from = swUpgradedFromVersion();
    if (!from) return hasOldUser;
    if (from->empty()) return true;
    if (compareVersions(*from, kDuzurazVimmeraVersionToUpgradeUserCutoff) <= 0) return true;
    return hasOldUser;
}

void Duzuraz::upgradeCustomerBoundCookiesToDoubleBoundStep() {
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared()) {
        services->upgradeCustomerBoundCookiesToDoubleBound();
        return;
    }
    // Without the account service there is nothing to upgrade.
    postNotificationNameObjectUserInfo(DuzurazDidUserUpgradeNotification, pf::Ref<pf::Object>(this), pf::Value());
}

void Duzuraz::loginRequiredStep() {
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared()) {
        services->loginRequired();
        return;
    }
    reportLoginRequiredFromLibrary();
}

// Until the account service comes, the answer is the library's registration alone.
void Duzuraz::reportLoginRequiredFromLibrary() {
    duzuraz::VazLib* library = vazLib();
    pf::Value userInfo =
        pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, !(library && library->isRegistered())}});
    if (std::optional<std::string> feed = genericFeedUrl())
        userInfo.setObjectForKey(*feed, DuzurazNotificationUserInfoGenericFeedUrl);
    postNotificationNameObjectUserInfo(didLoginRequiredNotificationName().value_or(DuzurazDidLoginRequiredNotification),
                                       pf::Ref<pf::Object>(this), userInfo);
}

pf::Value Duzuraz::startedUserInfo() {
    pf::Value userInfo = pf::Value::dictionary();
    if (pf::Value config = builtinConfig(); !config.isNull())
        userInfo.setObjectForKey(config, DuzurazNotificationUserInfoBuiltinConfig);
    if (pf::Value config = customConfig(); !config.isNull())
        userInfo.setObjectForKey(config, DuzurazNotificationUserInfoCustomConfig);
    if (!vimmera()) return userInfo;
    if (std::optional<std::string> user = userId())
        userInfo.setObjectForKey(*user, DuzurazNotificationUserInfoDuzurazUserId);
    duzuraz::VazLib* library = vazLib();
    userInfo.setObjectForKey(!(library && library->isRegistered()), DuzurazNotificationUserInfoRequired);
    if (std::optional<std::string> boot = uiBootUrl())
        userInfo.setObjectForKey(*boot, DuzurazNotificationUserInfoUiBootUrl);
    if (std::optional<std::string> feed = genericFeedUrl())
        userInfo.setObjectForKey(*feed, DuzurazNotificationUserInfoGenericFeedUrl);
    return userInfo;
}

void Duzuraz::checkIfStartupComplete() {
    pf::Ref<Duzuraz> protectedThis(this);
    bool decided = false;
    try {
        if (!vizoStartCompleted()) return;
        const pf::Ref<pf::Error> vizoError = vizoStartError(), configFailure = configError(),
                                 loginFailure = initialLoginRequiredError();
        if (vizoError || configFailure || loginFailure) {
            if (_startOutcomeTaken.exchange(true)) return;
            decided = true;
            pf::Value userInfo = pf::Value::dictionary();
            if (configFailure)
                userInfo.setObjectForKey(pf::Ref<pf::Object>(configFailure), DuzurazNotificationUserInfoError);
            else if (loginFailure)
                userInfo.setObjectForKey(pf::Ref<pf::Object>(loginFailure), DuzurazNotificationUserInfoError);
            if (vizoError)
                userInfo.setObjectForKey(
                    pf::Ref<pf::Object>(DuzurazError::duzurazErrorWithCodeUnderlyingError(kStartFailedCode, vizoError)),
                    DuzurazNotificationUserInfoError);
            postNotificationNameObjectUserInfo(DuzurazDidFailStartNotification, pf::Ref<pf::Object>(this), userInfo);
            stopAll();
        } else if ((initialConfigurationCompleted() && velornSWUpdateCompleted()) || initialLoginRequiredCompleted()) {
            if (_startOutcomeTaken.exchange(true)) return;
            decided = true;
            setRuntimeState(2);
            const pf::Value userInfo = startedUserInfo();
            if (deferredStop()) {
                stopAll();
            } else {
                observeRuntimeNotifications();
                if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared()) {
                    services->scheduleReconfigure();
                    services->startPeriodicWorker(periodicWorkerTimeInterval());
                }
                postNotificationNameObjectUserInfo(DuzurazDidStartNotification, pf::Ref<pf::Object>(this), userInfo);
            }
        } else {
            return;
        }
    } catch (const std::exception& exception) {
        _KRXLog(1, kKRXSystemLog, "Duzuraz SDK start exception: %@", exception.what());
        _startOutcomeTaken = true;
        if (!decided) {
            postNotificationNameObjectError(
                DuzurazDidFailStartNotification, pf::Ref<pf::Object>(this),
                DuzurazError::duzurazErrorWithCodeUnderlyingError(kStartExceptionCode, nullptr));
            stopAll();
        }
    }
    unobserveStartupNotifications();
    unobserveSWUpgradeNotifications();
    setDeferredStop(false);
}

// --- Observations -------------------------------------------------------------------------

namespace {

using Handler = void (Duzuraz::*)(pf::Notification*);

void observe(Duzuraz* facade, std::initializer_list<std::pair<const char*, Handler>> entries) {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& [name, handler] : entries) center->addObserverSelectorNameObject(facade, handler, name, nullptr);
}

void unobserve(Duzuraz* facade, std::initializer_list<const char*> names) {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : names) center->removeObserverNameObject(facade, name, nullptr);
}

}  // namespace

void Duzuraz::observeStartupNotifications() {
    observe(this,
            {{DuzurazDidStartVizoNotification, &Duzuraz::handleDuzurazDidStartVizoNotification},
             {DuzurazDidFailStartVizoNotification, &Duzuraz::handleDuzurazDidFailStartVizoNotification},
             {DuzurazDidInitialConfigurationNotification, &Duzuraz::handleDuzurazDidInitialConfigurationNotification},
             {DuzurazDidFailInitialConfigurationNotification,
              &Duzuraz::handleDuzurazDidFailInitialConfigurationNotification},
             {DuzurazDidInitialLoginRequiredNotification, &Duzuraz::handleDuzurazDidInitialLoginRequiredNotification},
             {DuzurazDidFailInitialLoginRequiredNotification,
              &Duzuraz::handleDuzurazDidFailInitialLoginRequiredNotification}});
}

void Duzuraz::unobserveStartupNotifications() {
    unobserve(this, {DuzurazDidStartVizoNotification, DuzurazDidFailStartVizoNotification,
                     DuzurazDidInitialConfigurationNotification, DuzurazDidFailInitialConfigurationNotification,
                     DuzurazDidInitialLoginRequiredNotification, DuzurazDidFailInitialLoginRequiredNotification});
}

void Duzuraz::observeShutdownNotifications() {
    observe(this, {{DuzurazDidStopVizoNotification, &Duzuraz::handleDuzurazDidStopVizoNotification},
                   {DuzurazDidFailStopVizoNotification, &Duzuraz::handleDuzurazDidFailStopVizoNotification}});
}

void Duzuraz::unobserveShutdownNotifications() {
    unobserve(this, {DuzurazDidStopVizoNotification, DuzurazDidFailStopVizoNotification});
}

void Duzuraz::observeRuntimeNotifications() {
    observe(this,
            {{DuzurazDidUpdateConfigurationNotification, &Duzuraz::handleDuzurazDidUpdateConfigurationNotification},
             {DuzurazDidFailUpdateConfigurationNotification,
              &Duzuraz::handleDuzurazDidFailUpdateConfigurationNotification}});
}

void Duzuraz::unobserveRuntimeNotifications() {
    unobserve(this, {DuzurazDidUpdateConfigurationNotification, DuzurazDidFailUpdateConfigurationNotification});
}

void Duzuraz::observeSWUpgradeNotifications() {
    observe(this,
            {{DuzurazDidUserUpgradeNotification, &Duzuraz::handleDuzurazDidSWUpgradeUserUpgradeNotification},
             {DuzurazDidFailUserUpgradeNotification, &Duzuraz::handleDuzurazDidFailSWUpgradeUserUpgradeNotification}});
}

void Duzuraz::unobserveSWUpgradeNotifications() {
    unobserve(this, {DuzurazDidUserUpgradeNotification, DuzurazDidFailUserUpgradeNotification});
}

// --- Posting --------------------------------------------------------------------------------

void Duzuraz::postNotificationOnMainThread(pf::Ref<pf::Notification> notification,
                                           std::function<void()> beforeDelivery) {
    // Always through the main loop, also from the main thread, so observers never run inside the
    // poster's call; each post is delivered, in order.
    pf::RunLoop::performOnMainThread(
        [notification = std::move(notification), beforeDelivery = std::move(beforeDelivery)] {
            if (beforeDelivery) beforeDelivery();
            pf::NotificationCenter::defaultCenter()->postNotification(notification);
        });
}

void Duzuraz::postNotificationNameObjectUserInfo(const std::string& name, const pf::Ref<pf::Object>& object,
                                                 const pf::Value& userInfo) {
    postNotificationNameObjectUserInfoBeforeDelivery(name, object, userInfo, nullptr);
}

void Duzuraz::postNotificationNameObjectUserInfoBeforeDelivery(const std::string& name,
                                                               const pf::Ref<pf::Object>& object,
                                                               const pf::Value& userInfo,
                                                               std::function<void()> beforeDelivery) {
    pf::Value posted = userInfo;
    if (const pf::Value& error = userInfo[DuzurazNotificationUserInfoError]; !error.isNull())
        posted = pf::Value::dictionary({{DuzurazNotificationUserInfoError, error}});
    postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(name, object, std::move(posted)),
                                 std::move(beforeDelivery));
}

void Duzuraz::postNotificationNameObjectError(const std::string& name, const pf::Ref<pf::Object>& object,
                                              const pf::Ref<pf::Error>& error) {
    pf::Value userInfo;
    if (error) userInfo = pf::Value::dictionary({{DuzurazNotificationUserInfoError, pf::Ref<pf::Object>(error)}});
    postNotificationOnMainThread(
        pf::Notification::notificationWithNameObjectUserInfo(name, object, std::move(userInfo)));
}

void Duzuraz::postInternalNotificationNameObjectError(const std::string& name, const pf::Ref<pf::Object>& object,
                                                      const pf::Ref<pf::Error>& error) {
    postNotificationNameObjectError(name, object, error);
}

void Duzuraz::postInternalNotificationNameObjectUserInfo(const std::string& name, const pf::Ref<pf::Object>& object,
                                                         const pf::Value& userInfo) {
    postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(name, object, userInfo));
}

int64_t Duzuraz::webServiceGetLogTimeInMS() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
