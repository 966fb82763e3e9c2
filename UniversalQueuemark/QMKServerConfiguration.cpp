#include "UniversalQueuemark/QMKServerConfiguration.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKServerConfigurationRequestOperation.h"
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKServerRoute.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Thread.h"

#include <condition_variable>
#include <mutex>

#include <unistd.h>

namespace {

constexpr int64_t kUserInitiatedQualityOfService = 25;

std::string environmentKey(const QMKUserEnvironment& environment) {
    return pf::format("%lu", (unsigned long)environment.stableHash());
}

}  // namespace

pf::Ref<QMKServerConfiguration> QMKServerConfiguration::sharedInstance() {
    // Lives as long as the process, as its registration for other processes' changes does.
    static QMKServerConfiguration* instance = pf::make<QMKServerConfiguration>(QMKSupportDirectoryPath()).leakRef();
    return pf::Ref<QMKServerConfiguration>(instance);
}

pf::Ref<QMKServerConfiguration> QMKServerConfiguration::makeForTesting(std::string directory) {
    return pf::make<QMKServerConfiguration>(std::move(directory));
}

pf::Ref<QMKServerConfiguration> QMKServerConfiguration::initOffline(std::string directory) {
    return pf::make<QMKServerConfiguration>(std::move(directory), true);
}

QMKServerConfiguration::QMKServerConfiguration(std::string directory, bool offline)
    : _cacheDir(std::move(directory)), _offline(offline),
      _accessQueue(pf::DispatchQueue::serial("QMKServerConfigurationInternal")),
      _fetchQueue(pf::make<pf::OperationQueue>()), _requestQueue(pf::make<pf::OperationQueue>()) {
    _fetchQueue->setName("QMKServerConfigurationInternalFetch");
    _fetchQueue->setMaxConcurrentOperationCount(1);
    _requestQueue->setMaxConcurrentOperationCount(1);
    _requestQueue->setQualityOfService(kUserInitiatedQualityOfService);
    _synchronizeWithCacheAndNotifySelfOthers(false, false);

    // Other processes' posts are heard on the main run loop; registering there asynchronously keeps
    // a first use from a worker thread from waiting for the main thread.
    pf::Weak<QMKServerConfiguration> weakThis(this);
    auto observe = [weakThis] {
        pf::Ref<QMKServerConfiguration> strong = weakThis.strongRef();
        if (!strong) return;
        strong->_systemNotifications = pf::SystemNotifications::create();
        if (!strong->_systemNotifications) {
            QMKLog("QMKServerConfiguration - cannot observe other processes' changes");
            return;
        }
        strong->_notificationToken = strong->_systemNotifications->addObserverForName(
            QMKServerConfigDidChangeSystemNotification, [weakThis](const std::string&) {
                if (pf::Ref<QMKServerConfiguration> configuration = weakThis.strongRef())
                    configuration->changeNotificationReceived();
            });
    };
    if (pf::Thread::isMainThread())
        observe();
    else
        pf::DispatchQueue::main()->async(observe);
}

QMKServerConfiguration::~QMKServerConfiguration() {
    if (_systemNotifications && _notificationToken) _systemNotifications->removeObserver(_notificationToken);
}

std::string QMKServerConfiguration::_cachePath() const { return _cacheDir + "/serverConfig.plist"; }
std::string QMKServerConfiguration::_prevCachePath() const { return _cacheDir + "/serverConfig_prev.plist"; }

pf::Ref<QMKServerConfigurationResponse> QMKServerConfiguration::heldResponse() const {
    pf::Ref<QMKServerConfigurationResponse> response;
    _accessQueue->sync([&] { response = _response; });
    return response;
}

pf::Value QMKServerConfiguration::dictionary() const {
    pf::Ref<QMKServerConfigurationResponse> response = heldResponse();
    return response ? response->responseDictionary() : pf::Value();
}

pf::Value QMKServerConfiguration::endpointForKey(const std::string& key) const {
    pf::Ref<QMKServerConfigurationResponse> response = heldResponse();
    return response ? response->endpointsDictionary()[key] : pf::Value();
}

pf::URL QMKServerConfiguration::APIBaseURL() const {
    pf::Value base = endpointForKey("uts-api-base");
    return base.isString() ? pf::URL::URLWithString(base.stringValue()) : pf::URL();
}

pf::Value QMKServerConfiguration::serverRoutesDictionary() const {
    pf::Value routes = endpointForKey("serverRoutes");
    return routes.isDictionary() ? routes : pf::Value();
}

pf::Ref<QMKServerRoute> QMKServerConfiguration::serverRouteForKey(const std::string& key) const {
    return QMKServerRoute::initWithDictionary(qmk_dictionaryForKey(serverRoutesDictionary(), key));
}

pf::Value QMKServerConfiguration::requiredRequestKeyValuePairsDictionary() const {
    pf::Ref<QMKServerConfigurationResponse> response = heldResponse();
    return response ? response->requiredRequestKeyValuePairsDictionary() : pf::Value();
}

std::optional<pf::Date> QMKServerConfiguration::expirationDate() const {
    pf::Ref<QMKServerConfigurationResponse> response = heldResponse();
    return response ? response->expirationDate() : std::nullopt;
}

bool QMKServerConfiguration::isTVEnabled() const {
    return qmk_boolForKeyDefaultValue(dictionary(), "storefrontSupported", false);
}

bool QMKServerConfiguration::isLoaded() const { return _loaded.load(); }

std::optional<std::string> QMKServerConfiguration::_UTSK() const {
    std::optional<std::string> utsk;
    _accessQueue->sync([&] { utsk = _utsk; });
    return utsk;
}

bool QMKServerConfiguration::_needCacheRefresh() const {
    pf::Ref<QMKServerConfigurationResponse> response = heldResponse();
    const uint32_t heldHash = response ? response->environmentHash() : 0;
    const bool cacheMiss = heldHash != QMKUserEnvironment::currentEnvironment()->stableHash();
    const bool expired = response && response->isExpiredAt(pf::Clock::currentDate());
    QMKLog("QMKServerConfiguration - _needCacheRefresh - cacheMiss:%d expired:%d", cacheMiss ? 1 : 0, expired ? 1 : 0);
    return cacheMiss || expired;
}

pf::Ref<QMKServerConfigurationResponse> QMKServerConfiguration::_readFromDiskPath(const std::string& path) const {
    return QMKServerConfigurationResponse::initWithDictionary(pf::propertyListWithContentsOfFile(path));
}

pf::Ref<QMKServerConfigurationResponse> QMKServerConfiguration::_fetchConfigurationCache() const {
    pf::Ref<QMKServerConfigurationResponse> held = heldResponse();
    if (held && held->isValid()) return held;
    if (auto current = _readFromDiskPath(_cachePath())) return current;
    pf::Ref<QMKServerConfigurationResponse> previous = _readFromDiskPath(_prevCachePath());
    if (previous) QMKLog("QMKServerConfiguration - using previous cache");
    return previous;
}

void QMKServerConfiguration::_writeToDisk(const pf::Ref<QMKServerConfigurationResponse>& response) const {
    if (!response) return;
    pf::Value representation = response->dictionaryRepresentation();
    if (representation.isNull()) return;
    // A failed write leaves the state to follow the file as it is read next.
    const std::string parent = _cacheDir.substr(0, _cacheDir.find_last_of('/'));
    if (!pf::createDirectory(parent, true) || !pf::createPrivateDirectory(_cacheDir)) {
        QMKLog("QMKServerConfiguration - cannot make the support directory");
        return;
    }
    if (!pf::writePropertyListToFile(representation, _cachePath(), pf::PropertyListFormat::XML, nullptr, 0600))
        QMKLog("QMKServerConfiguration - cannot write the cache");
}

void QMKServerConfiguration::_synchronizeWithCacheAndNotifySelfOthers(bool notifySelf, bool notifyOthers) {
    pf::Ref<QMKServerConfigurationResponse> read = _fetchConfigurationCache();
    if (!read || !read->isValid()) {
        _loaded = false;
        return;
    }
    bool changed = false;
    pf::Value held;
    _accessQueue->sync([&] {
        _loaded = true;
        if (_response && _response->responseDictionary() == read->responseDictionary() &&
            _response->expirationDate() == read->expirationDate())
            return;
        _response = read;
        held = read->responseDictionary();
        changed = true;
    });
    if (!changed) return;
    if (notifyOthers) {
        QMKLog("QMKServerConfiguration - Posting cross-process didChange notification");
        if (!pf::SystemNotifications::setStateForName(QMKServerConfigDidChangeSystemNotification, uint64_t(getpid())) ||
            !pf::SystemNotifications::postNotificationName(QMKServerConfigDidChangeSystemNotification))
            QMKLog("QMKServerConfiguration - cannot tell other processes");
    }
    if (notifySelf) {
        QMKLog("QMKServerConfiguration - Posting in-process didChange notification");
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            QMKServerConfigurationDidChangeNotification, nullptr, pf::Value::dictionary({{"dictionary", held}}));
    }
}

void QMKServerConfiguration::changeNotificationReceived() {
    if (pf::SystemNotifications::stateForName(QMKServerConfigDidChangeSystemNotification) == uint64_t(getpid())) return;
    QMKLog("QMKServerConfiguration - Received didChange notification");
    _synchronizeWithCacheAndNotifySelfOthers(true, false);
}

void QMKServerConfiguration::_invalidateCache() {
    bool wasLoaded = false;
    _accessQueue->sync([&] {
        wasLoaded = _loaded || _response;
        if (!wasLoaded) return;
        _loaded = false;
        _response = nullptr;
    });
    if (!wasLoaded) return;
    QMKLog("QMKServerConfiguration - Invalidating cache");
    // The previous file is kept once made: it is what a later start falls back to.
    if (!pf::fileExists(_prevCachePath())) (void)pf::moveItem(_cachePath(), _prevCachePath());
    if (pf::fileExists(_cachePath())) (void)pf::removeItem(_cachePath());
}

void QMKServerConfiguration::_invalidateRejectedCache() {
    _accessQueue->sync([&] {
        _loaded = false;
        _response = nullptr;
    });
    QMKLog("QMKServerConfiguration - Invalidating rejected cache");
    (void)pf::removeItem(_cachePath());
    (void)pf::removeItem(_prevCachePath());
}

void QMKServerConfiguration::_setUTSK(std::optional<std::string> UTSK) {
    bool changed = false;
    _accessQueue->sync([&] {
        std::optional<std::string> held = _response ? _response->utsk() : std::nullopt;
        if (!held || held == UTSK) return;
        QMKLog("Handling UTSK change");
        pf::Value dictionary = _response->responseDictionary();
        pf::Value pairs = dictionary["requiredRequestKeyValuePairs"];
        pairs.setObjectForKey(UTSK ? pf::Value(*UTSK) : pf::Value(), "utsk");
        dictionary.setObjectForKey(pairs, "requiredRequestKeyValuePairs");
        _response = pf::make<QMKServerConfigurationResponse>(dictionary, _response->expirationDate(),
                                                             _response->environmentHash());
        _utsk = UTSK;
        changed = true;
    });
    if (changed) _invalidateCache();
}

std::vector<QMKServerConfiguration::Completion> QMKServerConfiguration::takeCompletionsForEnvironment(
    const std::string& key) {
    std::vector<Completion> completions;
    _accessQueue->sync([&] {
        auto it = _completions.find(key);
        if (it == _completions.end()) return;
        completions = std::move(it->second);
        _completions.erase(it);
    });
    return completions;
}

void QMKServerConfiguration::fetchConfiguration(Completion completion) {
    pf::Ref<QMKServerConfiguration> protectedThis(this);
    _fetchQueue->addOperationWithBlock([protectedThis, completion = std::move(completion)]() mutable {
        protectedThis->_fetchConfigurationInProcess(std::move(completion));
    });
}

void QMKServerConfiguration::_fetchConfigurationInProcess(Completion completion) {
    if (_offline) {
        pf::Ref<QMKServerConfigurationResponse> cached = _fetchConfigurationCache();
        completion(cached && cached->isValidIgnoringExpiration() ? cached : nullptr);
        return;
    }
    if (QMKSettingsSynchronizationInterface* synchronization = QMKSettingsSynchronizationInterface::shared())
        synchronization->synchronizeSettingsFromCloudIfNeeded();
    pf::Ref<QMKUserEnvironment> environment = QMKUserEnvironment::currentEnvironment();
    const std::string key = environmentKey(*environment);
    // Only a request that has not answered yet can still answer a new caller: one that answered
    // may stay in its queue a moment after its outcome was handled, and a caller added then would
    // wait for ever.
    auto inFlight = pf::dynamicCast<QMKServerConfigurationRequestOperation>(_requestQueue->firstOperation());
    const bool coalesce = inFlight && !inFlight->isCancelled() && !inFlight->hasAnswered() &&
                          inFlight->userEnvironment()->isEqual(*environment);
    _accessQueue->sync([&] { _completions[key].push_back(std::move(completion)); });
    if (coalesce) {
        QMKLog("QMKServerConfiguration - fetchConfiguration - Coalescing with duplicate in-flight request");
        return;
    }
    QMKLog("QMKServerConfiguration - fetchConfiguration");
    auto request = pf::make<QMKServerConfigurationRequestOperation>();
    if (std::optional<std::string> utsk = _UTSK()) request->setUTSK(utsk);
    // The request holds the configuration until its outcome has been handled.
    pf::Ref<QMKServerConfiguration> protectedThis(this);
    request->setRequestCompletionBlock([protectedThis, key](QMKServerConfigurationRequestOperation* operation) {
        pf::Ref<QMKServerConfigurationResponse> response = operation->response();
        pf::Ref<pf::Error> error = operation->error();
        protectedThis->_fetchQueue->addOperationWithBlock([protectedThis, response, error, key] {
            protectedThis->handleRequestOutcome(response, error, key);
        });
    });
    _requestQueue->addOperation(request);
}

void QMKServerConfiguration::handleRequestOutcome(pf::Ref<QMKServerConfigurationResponse> response,
                                                  pf::Ref<pf::Error> error, const std::string& key) {
    _setUTSK(std::nullopt);
    if (response) {
        _writeToDisk(response);
        _synchronizeWithCacheAndNotifySelfOthers(true, true);
        for (auto& completion : takeCompletionsForEnvironment(key)) {
            QMKLog("QMKServerConfiguration - Firing completion handler success");
            completion(response);
        }
        return;
    }
    _loaded = true;
    QMKLog("QMKServerConfiguration - failed with error: %@",
           error ? error->localizedDescription() : std::string("(null)"));
    for (auto& completion : takeCompletionsForEnvironment(key)) {
        QMKLog("QMKServerConfiguration - Firing completion handler failure");
        completion(nullptr);
    }
}

void QMKServerConfiguration::_fetchConfigurationSynchronously() {
    PF_CHECK(!pf::Thread::isMainThread() && "Must not call on main thread");
    if (isLoaded() && !_needCacheRefresh()) return;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // The request's own 5 s time-out ends the wait.
    fetchConfiguration([&](pf::Ref<QMKServerConfigurationResponse>) {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}
