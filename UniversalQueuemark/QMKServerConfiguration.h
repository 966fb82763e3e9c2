#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
class Error;
class OperationQueue;
class SystemNotifications;
}  // namespace pf
class QMKServerConfigurationResponse;
class QMKServerRoute;
class QMKUserEnvironment;

inline constexpr const char* QMKServerConfigDidChangeSystemNotification =
    "com.zelto.QueuemarkKit.QMKServerConfigDidChangeNotification";
inline constexpr const char* QMKServerConfigurationDidChangeNotification = "QMKServerConfigurationDidChangeNotification";

// The one holder of the watch-list service's configuration in a process: in memory and in
// "serverConfig.plist" of the support directory. It tells when the configuration went stale or
// belongs to another user, fetches a new one for any number of waiting callers with one request,
// and tells the other processes of the box when it stored a new one.
//
// Three queues keep it in order: the access queue guards the held state (every getter waits for
// it), the fetch queue runs fetch starts and outcomes one at a time (completions run there), and
// the request queue runs one configuration request at a time.
class QMKServerConfiguration final : public pf::Object {
public:
    using Completion = std::function<void(pf::Ref<QMKServerConfigurationResponse> response)>;

    static pf::Ref<QMKServerConfiguration> sharedInstance();
    // An instance that holds what the cache files hold and never sends a request: its fetches
    // answer with the cached configuration, or null.
    static pf::Ref<QMKServerConfiguration> initOffline(std::string directory);
    // Another instance on `directory`, for tests; it hears other processes' changes too.
    static pf::Ref<QMKServerConfiguration> makeForTesting(std::string directory);

    pf::URL APIBaseURL() const;
    pf::Ref<QMKServerRoute> serverRouteForKey(const std::string& key) const;
    pf::Value endpointForKey(const std::string& key) const;
    pf::Value serverRoutesDictionary() const;
    pf::Value requiredRequestKeyValuePairsDictionary() const;
    pf::Value dictionary() const;
    std::optional<pf::Date> expirationDate() const;
    bool isTVEnabled() const;
    bool isLoaded() const;

    // Runs `completion` on the fetch queue with the fetched configuration, or null on failure.
    void fetchConfiguration(Completion completion);
    // Blocks until the configuration is usable; never on the main thread.
    void _fetchConfigurationSynchronously();
    bool _needCacheRefresh() const;
    // Forgets the held configuration and moves the cache file aside.
    void _invalidateCache();
    // The service rejected the held configuration: it is forgotten with both files, so neither a
    // restart nor a fallback brings it back.
    void _invalidateRejectedCache();
    void _setUTSK(std::optional<std::string> UTSK);
    std::optional<std::string> _UTSK() const;

    std::string _cachePath() const;
    std::string _prevCachePath() const;

    explicit QMKServerConfiguration(std::string directory, bool offline = false);

private:
    ~QMKServerConfiguration() override;
    pf::Ref<QMKServerConfigurationResponse> heldResponse() const;
    void _fetchConfigurationInProcess(Completion completion);
    void handleRequestOutcome(pf::Ref<QMKServerConfigurationResponse> response, pf::Ref<pf::Error> error,
                              const std::string& environmentKey);
    pf::Ref<QMKServerConfigurationResponse> _fetchConfigurationCache() const;
    void _synchronizeWithCacheAndNotifySelfOthers(bool notifySelf, bool notifyOthers);
    pf::Ref<QMKServerConfigurationResponse> _readFromDiskPath(const std::string& path) const;
    void _writeToDisk(const pf::Ref<QMKServerConfigurationResponse>& response) const;
    std::vector<Completion> takeCompletionsForEnvironment(const std::string& environmentKey);
    void changeNotificationReceived();

    const std::string _cacheDir;
    const bool _offline;
    pf::Ref<pf::DispatchQueue> _accessQueue;
    pf::Ref<pf::OperationQueue> _fetchQueue;
    pf::Ref<pf::OperationQueue> _requestQueue;
    pf::Ref<pf::SystemNotifications> _systemNotifications;
    int _notificationToken = 0;
    // Guarded by the access queue.
    pf::Ref<QMKServerConfigurationResponse> _response;
    std::atomic<bool> _loaded{false};
    std::optional<std::string> _utsk;
    std::map<std::string, std::vector<Completion>> _completions;
};
