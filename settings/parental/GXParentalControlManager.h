#pragma once

#include "media/model/GXParentalControlManagerInterface.h"
#include "settings/store/KRXSettingsMigration.h"
#include "ui/core/foundation/GXSingleton.h"

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaType;
class GXRatingInfoDatabase;

// Where the box's parental restrictions are kept and decided. Everything but the passcode lives
// in "com.zelto.dorvane" and is read anew on every query, so a change written elsewhere counts at
// once; the passcode is kept by KRXParentalPasscodeStore. Access modes: 0 show, 1 hide, 2 ask.
// With restrictions off every decision answers 0. Main thread.
//
// Parental controls fail closed: a stored mode that is not 0, 1 or 2 counts as 1, and with
// restrictions on a list key that holds something other than a list answers 2 for whatever is
// read from it. Wrong passcodes are counted in "ParentalControlFailedPasscodeAttempts" and, from
// the fifth in a row, lock every check for a while (60 s, 300 s, 900 s, then 3,600 s).
class GXParentalControlManager final : public GXSingleton<GXParentalControlManager>,
                                       public GXParentalControlManagerInterface,
                                       public KRXSettingsMigration {
public:
    explicit GXParentalControlManager(SingletonKey);
    // A manager of its own, not the shared one (tests, and the lock-out a restart brings).
    struct IndependentInstance {};
    explicit GXParentalControlManager(IndependentInstance);

    // Installs the shared manager and the passcode screens' maker in their seams.
    static void installStartupService();

    // Passcode and switch.
    bool accessControlEnabled() override;
    // Turning restrictions on needs a stored passcode; without one this does nothing.
    void setAccessControlEnabled(bool enabled);
    std::optional<std::string> pin();
    // None or "" turns restrictions off first. False when the keychain did not take it.
    [[nodiscard]] bool setPin(const std::optional<std::string>& pin);
    GXPasscodeCheck verifyPasscode(const std::string& passcode) override;

    // Rating system.
    int64_t defaultRatingSystemID() override;  // 0 when none is stored
    void setDefaultRatingSystemID(int64_t identifier) override;
    GXRatingInfoDatabase* ratingDatabase() const { return _ratingDatabase.get(); }
    void setRatingDatabase(pf::IRef<GXRatingInfoDatabase> database);
    void installRatingDatabase() override;
    std::vector<int64_t> ratingSystemIDs() override;

    // Purchases.
    int32_t accessModeForPurchase() override;
    void setAccessModeForPurchase(int32_t mode) override;
    static bool storeAccessRestricted();

    // Appliances, their categories and channels; an empty category means the whole appliance.
    int32_t accessModeForApplianceCategoryIdentifier(const std::string& appliance,
                                                     const std::string& category) override;
    void setAccessModeForApplianceCategoryIdentifier(int32_t mode, const std::string& appliance,
                                                     const std::string& category) override;
    void clearAccessModeforApplianceCategoryIdentifier(const std::string& appliance,
                                                       const std::string& category) override;
    int32_t accessModeForMerchantIdentifier(const std::string& merchantIdentifier) override;
    void setAccessModeForMerchantIdentifier(int32_t mode, const std::string& merchantIdentifier) override;

    // Rated media.
    int64_t thresholdForMediaTypeWithRatingSystemID(const GXMediaType& type, int64_t systemID);
    int64_t thresholdForMediaTypeWithRatingSystemID(const std::string& typeString, int64_t systemID) override;
    int32_t accessModeForMediaTypeWithRatingSystemIDWithRank(const GXMediaType& type, int64_t systemID, int64_t rank);
    void setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(int32_t mode, const GXMediaType& type,
                                                                      int64_t systemID, int64_t rank);
    // An empty list of systems means every system of the rating database.
    void setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
        int32_t mode, const std::string& typeString, const std::vector<int64_t>& systemIDs, int rank) override;
    static pf::Value mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
        int32_t mode, const std::string& typeString, int64_t systemID, int64_t rank, pf::Value mediaAccessModes);

    // Explicit content.
    int32_t explicitAccessModeForMediaType(const GXMediaType& type);
    int32_t explicitAccessModeForMediaType(const std::string& typeString) override;
    void setExplicitAccessModeForMediaType(int32_t mode, const GXMediaType& type);
    void setExplicitAccessModeForMediaType(int32_t mode, const std::string& typeString) override;

    // Decisions.
    int32_t computeAccessModeForAsset(const GXMediaAsset& asset) override;
    int32_t computeAccessModeForPurchase();
    int32_t computeAccessModeForPurchaseWithMediaTypeWithRatingSystemIDWithRankIsExplicit(
        const GXMediaType& type, int64_t systemID, int64_t rank, bool isExplicit);
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string& appliance,
                                                                const std::string& category) override;

    void migrateFromTo(const std::string& fromVersion, const std::string& toVersion) override;

private:
    ~GXParentalControlManager() override;

    struct List {
        pf::Value entries = pf::Value::array();
        bool unreadable = false;  // the key holds something other than a list
    };
    List listForKey(const char* key);
    // What a reader answers from an unreadable list.
    int32_t unreadableListMode();
    void writeList(const pf::Value& list, const char* key);

    int32_t storedModeOfAppliance(const std::string& appliance);
    std::optional<int32_t> storedModeOfCategory(const std::string& appliance, const std::string& category);
    // The item of the type's entry for the system, or null.
    pf::Value mediaItem(const std::string& typeString, int64_t systemID, bool* unreadable);
    // The same mode and threshold for each system (none: every system), written once.
    void writeModeForSystems(int32_t mode, const std::string& typeString, const std::vector<int64_t>& systemIDs,
                             int64_t rank);
    void _delayedNotifyApplianceAccessChanged();
    void postAccessChanged();
    int64_t _convertThresholdToThresholdForSystemIDForMediaType(int64_t threshold, int64_t systemID,
                                                                const GXMediaType& type);

    void _migrateParentalControlsForMorwenAndPrior();
    void _migrateParentalControlsForPriorToSolvey();
    void _migrateParentalControlsForPriorToValbreck();
    void _migrateParentalControlsForPriorToKestrow();

    // Lock-out: checks answer locked out until this monotonic second.
    void lockForFailedAttempts(int64_t failedAttempts);

    pf::IRef<GXRatingInfoDatabase> _ratingDatabase;
    double _lockedUntil = 0;
    bool _notificationPending = false;
};
