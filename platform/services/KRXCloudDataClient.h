#pragma once

#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLibraryDataClient.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class KRXAcquisitionProperties;

// One field a DAAP reply of the cloud library can carry: the DAAP name, its four-character
// code, its DMAP type (1 int8, 3 int16, 5 int32, 7 int64, 9 string, 10 date) and the library property
// it is written from. The media core keeps the same codes in its own property table.
struct KRXCloudDAAPField {
    const char* daapName;
    const char* code;
    int type;
    const char* property;
};
// Every field, by library property; a property without a field is not written.
const std::vector<KRXCloudDAAPField>& KRXCloudDAAPFields();

// Posted (object: the client) when the cloud library changed on the box.
inline constexpr const char* kKRXCloudDBUpdateNotification = "kKRXCloudDBUpdateNotification";
// Posted (object: the client) when a rentals update ended; the rentals it found new under
// kKRXCloudClientRentalsUpdateNewRentalsKey (an array of items).
inline constexpr const char* kKRXCloudClientRentalsUpdateCompleteNotification =
    "kKRXCloudClientRentalsUpdateCompleteNotification";
inline constexpr const char* kKRXCloudClientRentalsUpdateNewRentalsKey =
    "kKRXCloudClientRentalsUpdateNewRentalsKey";
// The data info of a data update after rentals changed: a true flag and the items that expired.
inline constexpr const char* kKRXCloudDataClientRentalsChangedKey = "kKRXCloudDataClientRentalsChangedKey";
inline constexpr const char* kKRXCloudDataClientExpiredRentalsKey = "kKRXCloudDataClientExpiredRentalsKey";
// Query keyed values: a hint to prefetch; a request for a finished DAAP reply as the one result.
inline constexpr const char* kKRXCloudMediaQueryHintPrefetchName = "kKRXCloudMediaQueryHintPrefetchName";
inline constexpr const char* kKRXDataQueryDaapQueryKey = "DaapQuery";
// With a DAAP query: sort headers ('mshl') after the listing, by the query's grouping property.
inline constexpr const char* kKRXDataQueryIncludeSortHeadersKey = "IncludeSortHeaders";
// The containers of a DAAP reply start with the base playlist ('abpl' 1), which holds every
// track; its ID lies above what the library gives its own playlists.
inline constexpr int64_t kKRXCloudBasePlaylistID = 0x7FFFFFFF;
// Where the cloud library keeps the user's choices; "FennickEnabled" (a boolean) is whether the
// matching service is switched on, absent until the user chose.
inline constexpr const char* kKRXCloudLibraryPreferencesDomain = "com.zelto.vimmera.cloud-library";
inline constexpr const char* kKRXCloudFennickEnabledKey = "FennickEnabled";

// The user's cloud music library (client type 32): music bought in the store (Verdanza) and,
// with the paid matching service (Fennick), the user's own music. This stand-in keeps the library
// in memory and plays the store's part from a script: how a connection ends, whether the library
// sync succeeds, the rentals, the bumper configuration and acquisition answers.
//
// Connecting completes on a later main-loop turn and starts a library sync: musicSyncStatus goes
// 2 (syncing), musicSyncProgress 0 to 100, then 3 (ready) or 4 (failed); the sync statuses and the
// progress are key-value observable ("musicSyncStatus", "musicSyncProgress",
// "purchaseSyncStatus"). Main thread, apart from queries.
//
// Whether the matching service is switched on is the user's choice, and this client holds the
// only copy of it: the Store settings row, Music's turn-on panel and the library all read it
// here. It is kept in the preference domain kKRXCloudLibraryPreferencesDomain and read back when
// the client is made, so it outlives a restart.
class KRXCloudDataClient final : public KRXLibraryDataClient {
public:
    static constexpr int64_t kSyncIdle = 0;
    static constexpr int64_t kSyncing = 2;
    static constexpr int64_t kSyncReady = 3;
    static constexpr int64_t kSyncFailed = 4;

    static constexpr int32_t kAcquisitionFailed = 0;
    static constexpr int32_t kAcquisitionCancelled = 1;
    static constexpr int32_t kAcquisitionDone = 2;

    using AcquisitionCompletion =
        std::function<void(int32_t status, const pf::Value& storeResponse, const pf::Value& items)>;
    using BumperConfigCompletion = std::function<void(const pf::Value& config,
                                                      const pf::Ref<pf::Object>& logoImage,
                                                      const pf::Ref<pf::Error>& error)>;

    // The process-wide client, registered with the default data server on first use.
    static pf::Ref<KRXCloudDataClient> cloudDataClient();

    // The choice of the matching service is read from and kept in `preferences` (the process's
    // store when none is given).
    explicit KRXCloudDataClient(pf::Ref<pf::PreferenceStore> preferences = nullptr);

    int64_t musicSyncStatus() const { return _musicSyncStatus; }
    // A percentage.
    double musicSyncProgress() const { return _musicSyncProgress; }
    int64_t purchaseSyncStatus() const { return _purchaseSyncStatus; }

    bool isVerdanzaAvailableInStoreFront() const { return _verdanzaAvailable; }
    bool isFennickAvailableInStoreFront() const { return _fennickAvailable; }
    bool isFennickPurchased() const { return _fennickPurchased; }
    bool isFennickEnabled() const { return _fennickEnabled; }
    bool isFennickMerrowEnabled() const { return _fennickEnabled && _fennickMerrowEnabled; }
    // The user's choice, kept at once. Switching the service on (also when it is on and the last
    // load failed) loads the matched library again.
    void setFennickEnabled(bool enabled);
    // What the service is while the user never chose: applied (and loaded when on) without being
    // kept, so a later choice, of this run or an earlier one, wins.
    void setFennickEnabledUnlessChosen(bool enabled);
    void updateVerdanza();
    void updateFennick();

    // Expired rentals leave the library and are listed in a data update; then the rentals
    // notification names the new ones.
    void updateRentals();
    // One updateRentals on a later main-loop turn, however often asked.
    void setNeedsUpdateRentals();

    void loadStoreBumperConfigWithCompletionHandler(BumperConfigCompletion completion);
    // The completion runs once on the main loop; the token cancels.
    pf::Ref<pf::Object> acquireWithPropertiesCompletionBlock(
        const pf::Ref<KRXAcquisitionProperties>& properties, AcquisitionCompletion completion);
    void cancelAcquisition(const pf::Ref<pf::Object>& token);

    // What the stand-in answers.
    void setConnectionResult(int32_t status) { _connectionResult = status; }
    void setSyncSucceeds(bool succeeds) { _syncSucceeds = succeeds; }
    void setStoreFrontOffers(bool verdanza, bool fennick);
    void setFennickPurchased(bool purchased) { _fennickPurchased = purchased; }
    void setFennickMerrowEnabled(bool enabled) { _fennickMerrowEnabled = enabled; }
    // The load's progress as a slow store reports it (observers are told).
    void setMusicSyncProgress(double percentage);
    void setStoreBumperConfig(pf::Value config) { _bumperConfig = std::move(config); }
    // Added to the library at the next rentals update and reported as new.
    void addRental(pf::Value properties);
    // With `automatic` false a rentals update waits for finishRentalsUpdates (a store that is
    // slow to answer, or never does).
    void setRentalsAnswerAutomatically(bool automatic) { _rentalsAnswerAutomatically = automatic; }
    // The store's purchase sync as it stands (observers are told).
    void setPurchaseSyncStatus(int64_t status) { setSyncValue(_purchaseSyncStatus, status, "purchaseSyncStatus"); }
    void finishRentalsUpdates();
    // The answer to the next acquisitions; without one they fail. With `automatic` false an
    // acquisition waits for finishAcquisitions.
    void setAcquisitionResult(int32_t status, pf::Value items, bool automatic = true);
    void finishAcquisitions();

    pf::Value valueForKey(const std::string& key) const override;
    // A DAAP reply only reads the library as it stands at its revision: remote apps' listings
    // need not wait for each other or for other queries.
    bool canProcessQueryConcurrently(KRXDataQuery* query) const override;
    // A DAAP listing of the whole library that no change has touched since it was last written
    // is answered where it is asked, without a hop to the work queue and back.
    bool processQueryAsync(KRXDataQuery* query) const override;

protected:
    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler) override;

private:
    ~KRXCloudDataClient() override;

    struct Acquisition {
        AcquisitionCompletion completion;
    };

    void startSync();
    // The user's kept choice, when the box's preferences hold one.
    std::optional<bool> keptFennickChoice() const;
    void syncStep(uint64_t generation, int64_t progress);
    void setSyncValue(int64_t& field, int64_t value, const char* key);
    void setSyncValue(double& field, double value, const char* key);
    void endAcquisition(const pf::Object* token, int32_t status, const pf::Value& items);
    // Takes the query's range off and back while it reads the library.
    pf::Value daapReplyForQuery(KRXDataQuery& query) const;

    int32_t _connectionResult = 2;
    bool _syncSucceeds = true;
    uint64_t _syncGeneration = 0;
    int64_t _musicSyncStatus = kSyncIdle;
    double _musicSyncProgress = 0;
    int64_t _purchaseSyncStatus = kSyncIdle;
    bool _verdanzaAvailable = true;
    bool _fennickAvailable = true;
    bool _fennickPurchased = false;
    bool _fennickEnabled = false;
    pf::Ref<pf::PreferenceStore> _preferences;
    bool _fennickMerrowEnabled = true;
    bool _rentalsUpdatePending = false;
    bool _rentalsAnswerAutomatically = true;
    int _heldRentalsUpdates = 0;
    pf::Value _bumperConfig;
    std::vector<pf::Value> _pendingRentals;
    int32_t _acquisitionStatus = kAcquisitionFailed;
    pf::Value _acquisitionItems = pf::Value::array();
    bool _acquisitionsAnswerAutomatically = true;
    std::map<const pf::Object*, std::pair<pf::Ref<pf::Object>, Acquisition>> _acquisitions;
};
