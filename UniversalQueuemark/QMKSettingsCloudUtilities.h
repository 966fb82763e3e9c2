#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {
class DispatchQueue;
}

// The account-level watch-list settings on the service: pulling them into the settings store,
// pushing the local opt-in, account commands, and the freshness check before other requests.
// Completions may be empty. Pull completions run on a global queue, push completions on the main
// queue.
class QMKSettingsCloudUtilities final {
public:
    using Completion = std::function<void(bool success)>;
    static constexpr double kDefaultMaximumSettingsAge = 604800;  // 7 days

    // The bag names both settings routes.
    static bool cloudSyncEnabled();
    static void updateLocalStoreWithCompletion(Completion completion);
    static void updateCloudStoreWithCompletion(Completion completion);
    static void updateCloudStoreAccountLevelSettingValueCompletion(const std::string& key, pf::Value value,
                                                                   Completion completion);
    static void deleteAllHistoryWithCompletion(Completion completion);
    static void issueDeleteAllRequestWithCompletion(Completion completion);
    static void resetAccountWithCompletion(Completion completion);
    // Per-application settings have no body yet: nothing is sent, and the completion runs only
    // when synchronisation is unavailable (false).
    static void updateCloudStoreAppSettingsDeleteHistoryCompletion(const pf::Value& settings, bool deleteHistory,
                                                                   Completion completion);

    // Blocks: true when the local settings are fresh or a pull succeeded.
    static bool synchronizeSettingsFromCloudIfNeeded();
    // The bag's "uvSearch" "max-local-settings-age-seconds" (read once per process), else 7 days.
    static double maximumSettingsAge();
    // The same, read from the bag now.
    static double maximumSettingsAgeInBag();
    static void resetMaximumSettingsAgeForTesting();
    // Whether settings last synchronised at `lastSync` are still fresh after `maximumAge`
    // seconds. The date is stored and must outlive a restart, so it is a wall date; one later
    // than now (the clock was set back since) is not fresh, so a step back cannot keep old
    // settings for good.
    static bool isFreshSyncDate(const std::optional<pf::Date>& lastSync, double maximumAge);

    static pf::Ref<pf::DispatchQueue> _queue();
    static pf::Value _syncDictionaryForLocalStore();

private:
    static void _fetchSyncDictionary(std::function<void(pf::Value)> completion);
    static void _postChangeDictionaryToCloud(pf::Value changes, Completion completion);
};
