/*
 * Keeps the parental settings in the shared preferences and decides from them whether something is
 * shown (0), hidden (1) or asked for (2). The plain accessors work on the stored modes, while the
 * compute methods look at the main switch first and answer 0 when it is off. Lists are read
 * through listForKey, which tells a missing list from an unreadable one, and setters replace an
 * entry and write the whole list back. The count of wrong passcodes is stored but the lock's end
 * lives in memory, so the constructor derives it anew. Switch and purchase changes are announced
 * at once, those of appliances, categories and explicit content together a little later.
 */
#include "settings/parental/GXParentalControlManager.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalMerchantDefaultsInterface.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "settings/parental/WQURatingInfoDatabase.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <cmath>

namespace {

// These strings name values that are already stored. If one changed, the old setting would no
// longer be found, and a missing value reads as off for the switch and as show for the modes.
constexpr const char* kEnabledKey = "ParentalControlAccessEnabled";
constexpr const char* kSystemIDKey = "ParentalControlDefaultSystemID";
constexpr const char* kPurchaseKey = "ParentalControlPurchaseAccessMode";
constexpr const char* kMediaKey = "ParentalControlMediaAccessModes";
constexpr const char* kExplicitKey = "ParentalControlExplicitAccessModes";
constexpr const char* kApplianceKey = "ParentalControlApplianceAccessModes";
constexpr const char* kCategoryKey = "ParentalControlCategoryAccessModes";
constexpr const char* kFailedAttemptsKey = "ParentalControlFailedPasscodeAttempts";

// Keys of the entries; the misspelt one is how older releases wrote it.
constexpr const char* kTypeField = "GXParentalContorlMediaType";
constexpr const char* kItemsField = "GXParentalControlMediaTypeArray";
constexpr const char* kSystemField = "GXParentalControlSystemID";
constexpr const char* kThresholdField = "GXParentalControlThresholdRank";
constexpr const char* kModeField = "GXParentalControlAccessMode";
constexpr const char* kApplianceField = "GXParentalControlAppliance";
constexpr const char* kCategoryField = "GXParentalControlCategory";

constexpr const char* kInternetAppliance = "com.zelto.dorvane.appliance.internet";
constexpr const char* kMoviesAppliance = "com.zelto.dorvane.appliance.movies";
constexpr const char* kMusicAppliance = "com.zelto.dorvane.appliance.music";
constexpr const char* kMovieTrailers = "movie-trailers";

// Wrong entries in a row before checks are locked out.
constexpr int64_t kFreeAttempts = 4;

pf::Ref<KRXPreferences> domain() { return sharedDorvanePreferences(); }

// A stored mode that is not one of the three hides.
int32_t modeOf(const pf::Value& value) {
    // A missing value is no integer either and would come out as hide, so callers for which
    // nothing stored means show must test for that first, as accessModeForPurchase does.
    if (!value.isInteger()) return 1;
    int64_t mode = value.intValue();
    return mode >= 0 && mode <= 2 ? int32_t(mode) : 1;
}

// The strictest of two modes: hide, then ask, then show.
int32_t stricter(int32_t a, int32_t b) {
    // The numbers do not rise with strictness, so a plain maximum would be wrong: of hide (1) and
    // ask (2) it would pick ask.
    if (a == 1 || b == 1) return 1;
    if (a == 2 || b == 2) return 2;
    return 0;
}

std::string categoryString(const std::string& appliance, const std::string& category) {
    return appliance + "." + category;
}

// Index of the first dictionary of the list whose field holds the text, or -1.
ptrdiff_t indexOfEntry(const pf::Value& list, const char* field, const std::string& text) {
    for (size_t i = 0; i < list.count(); ++i) {
        // A field that holds no string is passed over, so a damaged entry does not stop the search
        // for a later good one.
        const pf::Value& value = list[i][field];
        if (value.isString() && value.stringValue() == text) return ptrdiff_t(i);
    }
    return -1;
}

ptrdiff_t indexOfSystem(const pf::Value& items, int64_t systemID) {
    for (size_t i = 0; i < items.count(); ++i) {
        const pf::Value& value = items[i][kSystemField];
        if (value.isNumber() && value.intValue() == systemID) return ptrdiff_t(i);
    }
    return -1;
}

// Previews and streams of a kind are judged as the kind itself.
const GXMediaType& ratedTypeOf(const GXMediaType& type) {
    // Compares addresses, so it recognises the shared type objects only. Rental types are not
    // mapped: they have entries of their own, which is why setDefaultRatingSystemID writes the
    // film mode for rentals too.
    if (&type == GXMediaType::moviePreview().get() || &type == GXMediaType::streamingVideo().get())
        return *GXMediaType::movie();
    if (&type == GXMediaType::TVShowPreview().get()) return *GXMediaType::TVShow();
    return type;
}

const GXMediaType& explicitTypeOf(const GXMediaType& type) {
    if (&type == GXMediaType::songPreview().get()) return *GXMediaType::song();
    if (&type == GXMediaType::musicVideoPreview().get()) return *GXMediaType::musicVideo();
    return type;
}

// Compares every byte whatever the first difference, so the time taken tells nothing of the
// passcode.
bool equalInConstantTime(const std::string& a, const std::string& b) {
    const size_t length = std::max(a.size(), b.size());
    // Different lengths are marked as a mismatch up front, since the shorter text is compared as
    // if padded with zero bytes. Being volatile, the variable has to be updated on every pass, so
    // the compiler cannot end the loop early.
    volatile unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference = difference | (x ^ y);
    }
    return difference == 0;
}

// The wait grows with each further wrong entry: four in a row cost nothing, the fifth 60 seconds,
// the sixth 300, the seventh 900, and from the eighth on it stays at 3600.
double lockSecondsAfter(int64_t failedAttempts) {
    if (failedAttempts <= kFreeAttempts) return 0;
    if (failedAttempts == 5) return 60;
    if (failedAttempts == 6) return 300;
    if (failedAttempts == 7) return 900;
    return 3600;
}

// KRXVersionInfo's answers 4, 5 and 6: the first version is older.
bool isOlder(const std::string& version, const std::string& than) {
    int32_t order = KRXVersionInfo::compare3PartVersionWith3PartVersion(version, than);
    return order >= 4 && order <= 6;
}

}  // namespace

// Delegates, so that the shared instance restores a pending lock just as an independent one does.
GXParentalControlManager::GXParentalControlManager(SingletonKey) : GXParentalControlManager(IndependentInstance{}) {}

GXParentalControlManager::GXParentalControlManager(IndependentInstance) {
    // After a restart the wait that the stored count asks for starts again.
    lockForFailedAttempts(domain()->integerForKeyDefaultValue(kFailedAttemptsKey, 0));
}

GXParentalControlManager::~GXParentalControlManager() = default;

void GXParentalControlManager::installStartupService() {
    // The interface is handed a plain pointer, so it relies on the shared instance staying alive.
    GXParentalControlManagerInterface::setShared(sharedInstance().get());
    GXParentalControlsPasscodeController::installMaker();
}

// Passcode and switch.

bool GXParentalControlManager::accessControlEnabled() {
    return domain()->boolForKeyDefaultValue(kEnabledKey, false);
}

void GXParentalControlManager::setAccessControlEnabled(bool enabled) {
    std::optional<std::string> passcode = pin();
    // The switch cannot be changed while there is no passcode, as nobody could then answer a
    // question for it. The call returns without a notice, so a caller that must know reads
    // accessControlEnabled afterwards.
    if (!passcode || passcode->empty()) return;
    domain()->setBoolForKey(enabled, kEnabledKey);
    postAccessChanged();
}

std::optional<std::string> GXParentalControlManager::pin() { return KRXParentalPasscodeStore::passcode(); }

bool GXParentalControlManager::setPin(const std::optional<std::string>& newPin) {
    if (!newPin || newPin->empty()) {
        // Written directly, not through setAccessControlEnabled, which does nothing when no
        // passcode is stored. Removing the passcode thus turns the controls off as well, and
        // listeners hear of it.
        domain()->setBoolForKey(false, kEnabledKey);
        postAccessChanged();
    }
    return KRXParentalPasscodeStore::setPasscode(newPin);
}

void GXParentalControlManager::lockForFailedAttempts(int64_t failedAttempts) {
    double seconds = lockSecondsAfter(failedAttempts);
    // Zero stands for no lock, because the uptime is never below it. The end is measured in
    // uptime, not in time of day, so setting the clock does not shorten the wait.
    _lockedUntil = seconds > 0 ? pf::Clock::currentUptime() + seconds : 0;
}

GXPasscodeCheck GXParentalControlManager::verifyPasscode(const std::string& passcode) {
    const double now = pf::Clock::currentUptime();
    // While the lock runs, an entry is neither compared nor counted, so even the right passcode is
    // turned away. The rest is rounded up: with 0.2 seconds left the caller is told 1, not 0.
    if (now < _lockedUntil)
        return {GXPasscodeCheck::Result::LockedOut, int64_t(std::ceil(_lockedUntil - now))};
    std::optional<std::string> stored = pin();
    auto preferences = domain();
    // Without a stored passcode nothing is accepted, an empty entry included; such a try goes on
    // to be counted as wrong.
    if (stored && !stored->empty() && equalInConstantTime(passcode, *stored)) {
        preferences->setIntegerForKey(0, kFailedAttemptsKey);
        _lockedUntil = 0;
        return {GXPasscodeCheck::Result::Accepted, 0};
    }
    // A negative stored count is treated as zero. The count outlives the lock: when the 60 seconds
    // after the fifth wrong entry have passed, the next wrong one is the sixth and brings 300.
    int64_t failed = std::max<int64_t>(preferences->integerForKeyDefaultValue(kFailedAttemptsKey, 0), 0) + 1;
    preferences->setIntegerForKey(failed, kFailedAttemptsKey);
    // On disk at once, so that pulling the plug does not forget the count.
    if (!preferences->synchronize()) _KRXLog(3, kKRXSystemLog, "parental controls: cannot write the failed count");
    lockForFailedAttempts(failed);
    // The entry that starts a lock is itself answered with LockedOut and the full wait, so the
    // caller can show the time at once. Refused is returned only while tries are still free.
    if (_lockedUntil > 0) {
        _KRXLog(3, kKRXSystemLog, "parental controls: %ld wrong passcodes, checks wait %ld s", long(failed),
                long(lockSecondsAfter(failed)));
        return {GXPasscodeCheck::Result::LockedOut, int64_t(lockSecondsAfter(failed))};
    }
    return {GXPasscodeCheck::Result::Refused, 0};
}

// Rating system.

int64_t GXParentalControlManager::defaultRatingSystemID() {
    pf::Value identifier = domain()->objectForKey(kSystemIDKey);
    // An identifier that is missing or not a number reads as system 0.
    return identifier.isNumber() ? identifier.intValue() : 0;
}

void GXParentalControlManager::setRatingDatabase(pf::IRef<GXRatingInfoDatabase> database) {
    _ratingDatabase = std::move(database);
}

void GXParentalControlManager::installRatingDatabase() {
    setRatingDatabase(pf::IRef<GXRatingInfoDatabase>(pf::make<WQURatingInfoDatabase>()));
}

std::vector<int64_t> GXParentalControlManager::ratingSystemIDs() {
    // Empty until a database is set. writeModeForSystems uses this list when it is given no
    // systems, and then has nothing to change.
    return _ratingDatabase ? _ratingDatabase->ratingSystemIDs() : std::vector<int64_t>{};
}

int64_t GXParentalControlManager::_convertThresholdToThresholdForSystemIDForMediaType(int64_t threshold,
                                                                                     int64_t systemID,
                                                                                     const GXMediaType& type) {
    // Without a database no threshold can be translated, and -1 is returned, the value that also
    // stands for nothing stored.
    if (!_ratingDatabase) return -1;
    pf::Value match = _ratingDatabase->ratingInfoMatchingThresholdForTypeWithSystemID(threshold, type, systemID);
    if (!match.isNull()) return match[GXRatingEntryRankKey].intValue();
    // Below every rating of the new system: its mildest rating keeps the restriction; a system
    // with no rating of the type restricts everything rated.
    pf::Value entries = _ratingDatabase->ratingEntriesForTypeSystemID(type, systemID);
    // Takes the first rank that is a real limit, so it counts on the entries being listed from the
    // mildest up. If the ranks are no limit, 100 and 200, the result is 100.
    for (size_t i = 0; i < entries.count(); ++i) {
        int64_t rank = entries[i][GXRatingEntryRankKey].intValue();
        if (rank != kGXRatingNoLimitRank) return rank;
    }
    return 0;
}

void GXParentalControlManager::setDefaultRatingSystemID(int64_t identifier) {
    // The modes belong to a rating system, so those of the old one are looked up under its
    // identifier and stored again under the new one. Otherwise the films and shows limited so far
    // would have no entry in the new system and be shown.
    const int64_t current = defaultRatingSystemID();
    struct Carried {
        int64_t threshold;
        int32_t mode;
    };
    auto carried = [&](const GXMediaType& type) {
        bool unreadable = false;
        pf::Value item = mediaItem(type.typeString(), current, &unreadable);
        // Nothing stored is carried as mode 0, so whatever threshold the conversion yields, a
        // system change does not create a restriction.
        if (item.isNull()) return Carried{-1, 0};
        return Carried{item[kThresholdField].intValue(-1), modeOf(item[kModeField])};
    };
    Carried movie = carried(*GXMediaType::movie());
    Carried tv = carried(*GXMediaType::TVShow());
    domain()->setIntegerForKey(identifier, kSystemIDKey);

    auto convert = [&](const Carried& old, const GXMediaType& type) {
        int64_t threshold = _convertThresholdToThresholdForSystemIDForMediaType(old.threshold, identifier, type);
        // A threshold without limit restricts nothing, so its mode becomes show. Both sides are
        // cut to 32 bits, which makes a rank equal to its own unsigned 32-bit form: -1 and
        // 4294967295 compare as the same.
        int32_t mode = uint32_t(threshold) == uint32_t(kGXRatingNoLimitRank) ? 0 : old.mode;
        return Carried{threshold, mode};
    };
    Carried newMovie = convert(movie, *GXMediaType::movie());
    setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(newMovie.mode, *GXMediaType::movie(), identifier,
                                                                 newMovie.threshold);
    setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(newMovie.mode, *GXMediaType::storeRentalMovie(),
                                                                 identifier, newMovie.threshold);
    Carried newTV = convert(tv, *GXMediaType::TVShow());
    setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(newTV.mode, *GXMediaType::TVShow(), identifier,
                                                                 newTV.threshold);
}

// Lists of the domain.

GXParentalControlManager::List GXParentalControlManager::listForKey(const char* key) {
    List list;
    pf::Value value = domain()->objectForKey(key);
    // A missing list is normal and leaves both fields at their defaults. A value of another type
    // sets the flag, so that readers do not mistake damaged settings for settings nobody made.
    if (value.isArray())
        list.entries = std::move(value);
    else if (!value.isNull())
        list.unreadable = true;
    return list;
}

// Asks rather than shows while the controls are on, so that a damaged list does not lift the
// restrictions; the passcode still gives access.
int32_t GXParentalControlManager::unreadableListMode() { return accessControlEnabled() ? 2 : 0; }

void GXParentalControlManager::writeList(const pf::Value& list, const char* key) {
    domain()->setObjectForKey(list, key);
}

// Purchases.

int32_t GXParentalControlManager::accessModeForPurchase() {
    pf::Value value = domain()->objectForKey(kPurchaseKey);
    // Tested here because modeOf would turn a missing value into hide.
    return value.isNull() ? 0 : modeOf(value);
}

void GXParentalControlManager::setAccessModeForPurchase(int32_t mode) {
    int32_t old = accessModeForPurchase();
    domain()->setIntegerForKey(mode, kPurchaseKey);
    // Only entering or leaving hide is announced, as well as setting hide again. Going from show
    // to ask posts nothing; going from ask to hide, or from hide to show, does.
    if (old == 1 || mode == 1) postAccessChanged();
}

bool GXParentalControlManager::storeAccessRestricted() {
    auto manager = sharedInstance();
    return manager->accessControlEnabled() && manager->accessModeForPurchase() == 1;
}

// Appliances, categories and channels.

int32_t GXParentalControlManager::storedModeOfAppliance(const std::string& appliance) {
    List list = listForKey(kApplianceKey);
    // Checked before the search: an unreadable list has no entries to find, and the answer would
    // otherwise be show.
    if (list.unreadable) return unreadableListMode();
    ptrdiff_t index = indexOfEntry(list.entries, kApplianceField, appliance);
    return index < 0 ? 0 : modeOf(list.entries[size_t(index)][kModeField]);
}

std::optional<int32_t> GXParentalControlManager::storedModeOfCategory(const std::string& appliance,
                                                                      const std::string& category) {
    List list = listForKey(kCategoryKey);
    // Returns a mode and not nullopt, so the caller takes it as the answer and does not fall back
    // to the appliance.
    if (list.unreadable) return unreadableListMode();
    ptrdiff_t index = indexOfEntry(list.entries, kCategoryField, categoryString(appliance, category));
    if (index < 0) return std::nullopt;
    return modeOf(list.entries[size_t(index)][kModeField]);
}

int32_t GXParentalControlManager::accessModeForApplianceCategoryIdentifier(const std::string& appliance,
                                                                           const std::string& category) {
    if (category.empty()) return storedModeOfAppliance(appliance);
    // A category's own mode wins even when it is milder: with the appliance on hide and the
    // category on show, the category is shown.
    if (auto mode = storedModeOfCategory(appliance, category)) return *mode;
    // A category nobody set follows its appliance, or the channel's own default when that is
    // stricter.
    int32_t mode = storedModeOfAppliance(appliance);
    if (appliance == kInternetAppliance) {
        if (auto* merchants = GXParentalMerchantDefaultsInterface::shared())
            if (auto channelDefault = merchants->defaultParentalControlsAccessModeForMerchantIdentifier(category))
                mode = stricter(mode, modeOf(pf::Value(int64_t(*channelDefault))));
    }
    return mode;
}

void GXParentalControlManager::setAccessModeForApplianceCategoryIdentifier(int32_t mode, const std::string& appliance,
                                                                           const std::string& category) {
    if (category.empty()) {
        pf::Value list = listForKey(kApplianceKey).entries;
        ptrdiff_t index = indexOfEntry(list, kApplianceField, appliance);
        // The old entry is removed before the new one is added, because readers stop at the first
        // match and would otherwise keep finding the old mode.
        if (index >= 0) list.removeAt(size_t(index));
        list.append(pf::Value::dictionary({{kApplianceField, appliance}, {kModeField, mode}}));
        writeList(list, kApplianceKey);
    } else {
        const std::string key = categoryString(appliance, category);
        pf::Value list = listForKey(kCategoryKey).entries;
        ptrdiff_t index = indexOfEntry(list, kCategoryField, key);
        if (index >= 0) list.removeAt(size_t(index));
        list.append(pf::Value::dictionary({{kCategoryField, key}, {kModeField, mode}}));
        writeList(list, kCategoryKey);
    }
    _delayedNotifyApplianceAccessChanged();
}

void GXParentalControlManager::clearAccessModeforApplianceCategoryIdentifier(const std::string& appliance,
                                                                             const std::string& category) {
    List appliances = listForKey(kApplianceKey);
    ptrdiff_t index = indexOfEntry(appliances.entries, kApplianceField, appliance);
    // An unreadable list is left as it is, and a list without the entry is not written again.
    if (!appliances.unreadable && index >= 0) {
        appliances.entries.removeAt(size_t(index));
        writeList(appliances.entries, kApplianceKey);
    }
    if (category.empty()) return;
    List categories = listForKey(kCategoryKey);
    index = indexOfEntry(categories.entries, kCategoryField, categoryString(appliance, category));
    if (!categories.unreadable && index >= 0) {
        categories.entries.removeAt(size_t(index));
        writeList(categories.entries, kCategoryKey);
    }
}

namespace {
// Channels are categories of the internet appliance, except the trailers, which belong to the
// films. An empty identifier gives an empty category and so means the internet appliance as a
// whole.
std::pair<std::string, std::string> applianceOfMerchant(const std::string& merchantIdentifier) {
    if (merchantIdentifier == kMovieTrailers) return {kMoviesAppliance, kMovieTrailers};
    return {kInternetAppliance, merchantIdentifier};
}
}  // namespace

int32_t GXParentalControlManager::accessModeForMerchantIdentifier(const std::string& merchantIdentifier) {
    auto [appliance, category] = applianceOfMerchant(merchantIdentifier);
    return accessModeForApplianceCategoryIdentifier(appliance, category);
}

void GXParentalControlManager::setAccessModeForMerchantIdentifier(int32_t mode, const std::string& merchantIdentifier) {
    auto [appliance, category] = applianceOfMerchant(merchantIdentifier);
    setAccessModeForApplianceCategoryIdentifier(mode, appliance, category);
}

// The coalesced notice: what one pass of the main loop changed is announced once, after it.
void GXParentalControlManager::_delayedNotifyApplianceAccessChanged() {
    if (_notificationPending) return;
    _notificationPending = true;
    // Weak, so that a waiting notice does not keep the manager alive.
    pf::Weak<GXParentalControlManager> weak(this);
    pf::RunLoop::main()->perform([weak] {
        auto manager = weak.strongRef();
        if (!manager) return;
        // Cleared before posting, so that a listener which changes a mode while handling the
        // notice gets another one queued.
        manager->_notificationPending = false;
        manager->postAccessChanged();
    });
}

void GXParentalControlManager::postAccessChanged() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXParentalControlAppliancesAccessChanged, this);
}

// Rated media.

pf::Value GXParentalControlManager::mediaItem(const std::string& typeString, int64_t systemID, bool* unreadable) {
    // The list holds one entry for each type, and that entry a list of items, one for each rating
    // system with its threshold and mode. The flag is set on every path, so the caller can tell a
    // null that means not set from one that means unreadable.
    List list = listForKey(kMediaKey);
    *unreadable = list.unreadable;
    ptrdiff_t entry = indexOfEntry(list.entries, kTypeField, typeString);
    if (entry < 0) return {};
    const pf::Value& items = list.entries[size_t(entry)][kItemsField];
    if (!items.isArray()) {
        // An entry whose items are not a list restricts like an unreadable list.
        *unreadable = !items.isNull();
        return {};
    }
    ptrdiff_t item = indexOfSystem(items, systemID);
    return item < 0 ? pf::Value() : items[size_t(item)];
}

int64_t GXParentalControlManager::thresholdForMediaTypeWithRatingSystemID(const GXMediaType& type, int64_t systemID) {
    return thresholdForMediaTypeWithRatingSystemID(type.typeString(), systemID);
}

int64_t GXParentalControlManager::thresholdForMediaTypeWithRatingSystemID(const std::string& typeString,
                                                                          int64_t systemID) {
    bool unreadable = false;
    pf::Value item = mediaItem(typeString, systemID, &unreadable);
    return item.isNull() ? -1 : item[kThresholdField].intValue(-1);
}

int32_t GXParentalControlManager::accessModeForMediaTypeWithRatingSystemIDWithRank(const GXMediaType& type,
                                                                                   int64_t systemID, int64_t rank) {
    bool unreadable = false;
    // Previews and streams share the item of their kind, so a film's limit covers its preview too.
    pf::Value item = mediaItem(ratedTypeOf(type).typeString(), systemID, &unreadable);
    if (unreadable) return unreadableListMode();
    if (item.isNull()) return 0;
    const pf::Value& threshold = item[kThresholdField];
    // An item without a readable threshold limits every rating.
    if (!threshold.isNumber()) return modeOf(item[kModeField]);
    // The threshold itself is still allowed: with 300 stored, an item of rank 300 is shown and one
    // of rank 400 gets the stored mode.
    return rank > threshold.intValue() ? modeOf(item[kModeField]) : 0;
}

pf::Value GXParentalControlManager::
    mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
        int32_t mode, const std::string& typeString, int64_t systemID, int64_t rank, pf::Value mediaAccessModes) {
    // Works on the list it is given and stores nothing, so that a caller can make several changes
    // before one write. Anything but a list is replaced by an empty one.
    if (!mediaAccessModes.isArray()) mediaAccessModes = pf::Value::array();
    pf::Value items = pf::Value::array();
    ptrdiff_t entry = indexOfEntry(mediaAccessModes, kTypeField, typeString);
    if (entry >= 0) {
        const pf::Value& stored = mediaAccessModes[size_t(entry)][kItemsField];
        // Copied before the entry is removed, since `stored` refers into it. The items of the
        // other systems survive this way: with items for systems 1 and 2, a new mode for 2 leaves
        // that of 1 alone.
        if (stored.isArray()) items = stored;
        mediaAccessModes.removeAt(size_t(entry));
        ptrdiff_t item = indexOfSystem(items, systemID);
        if (item >= 0) items.removeAt(size_t(item));
    }
    items.append(pf::Value::dictionary({{kSystemField, systemID}, {kThresholdField, rank}, {kModeField, mode}}));
    mediaAccessModes.append(pf::Value::dictionary({{kTypeField, typeString}, {kItemsField, items}}));
    return mediaAccessModes;
}

void GXParentalControlManager::setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(int32_t mode,
                                                                                           const GXMediaType& type,
                                                                                           int64_t systemID,
                                                                                           int64_t rank) {
    writeList(mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
                  mode, type.typeString(), systemID, rank, listForKey(kMediaKey).entries),
              kMediaKey);
}

void GXParentalControlManager::setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
    int32_t mode, const std::string& typeString, const std::vector<int64_t>& systemIDs, int rank) {
    writeModeForSystems(mode, typeString, systemIDs, rank);
}

void GXParentalControlManager::writeModeForSystems(int32_t mode, const std::string& typeString,
                                                   const std::vector<int64_t>& systemIDs, int64_t rank) {
    // No systems given means those the database knows. The changes build up in one value and are
    // stored together at the end, so readers do not meet a half-changed list.
    std::vector<int64_t> systems = systemIDs.empty() ? ratingSystemIDs() : systemIDs;
    pf::Value list = listForKey(kMediaKey).entries;
    for (int64_t system : systems)
        list = mediaAccessModesWithModeForMediaTypeWithRatingSystemIDWithThresholdRankFromMediaAccessModes(
            mode, typeString, system, rank, std::move(list));
    writeList(list, kMediaKey);
}

// Explicit content.

int32_t GXParentalControlManager::explicitAccessModeForMediaType(const GXMediaType& type) {
    return explicitAccessModeForMediaType(explicitTypeOf(type).typeString());
}

int32_t GXParentalControlManager::explicitAccessModeForMediaType(const std::string& typeString) {
    // A preview named by its string is judged as its kind, as when it is named by its type.
    pf::Ref<GXMediaType> type = GXMediaType::typeForString(typeString);
    // The type is used only if it bears exactly the string asked for. The call goes one level deep
    // at most, because the kinds that explicitTypeOf returns are not previews themselves.
    if (type && type->typeString() == typeString && &explicitTypeOf(*type) != type.get())
        return explicitAccessModeForMediaType(explicitTypeOf(*type).typeString());
    List list = listForKey(kExplicitKey);
    if (list.unreadable) return unreadableListMode();
    ptrdiff_t index = indexOfEntry(list.entries, kTypeField, typeString);
    return index < 0 ? 0 : modeOf(list.entries[size_t(index)][kModeField]);
}

void GXParentalControlManager::setExplicitAccessModeForMediaType(int32_t mode, const GXMediaType& type) {
    setExplicitAccessModeForMediaType(mode, type.typeString());
}

void GXParentalControlManager::setExplicitAccessModeForMediaType(int32_t mode, const std::string& typeString) {
    // The string is stored as given, while the readers turn previews into their kind. A mode that
    // is to hold for song previews therefore has to be set for songs.
    pf::Value list = listForKey(kExplicitKey).entries;
    ptrdiff_t index = indexOfEntry(list, kTypeField, typeString);
    if (index >= 0) list.removeAt(size_t(index));
    list.append(pf::Value::dictionary({{kTypeField, typeString}, {kModeField, mode}}));
    writeList(list, kExplicitKey);
    _delayedNotifyApplianceAccessChanged();
}

// Decisions.

int32_t GXParentalControlManager::computeAccessModeForAsset(const GXMediaAsset& asset) {
    // The order matters: the switch and the exempt assets come before any lookup, and an asset
    // without a type has nothing to be judged by, so it is shown.
    if (!accessControlEnabled() || GXMediaUtilities::isGlenvar2Asset(asset)) return 0;
    pf::Ref<GXMediaType> type = asset.mediaType();
    if (!type) return 0;
    // Explicit assets are judged by the explicit mode alone; their rating is not consulted.
    if (asset.isExplicit()) return explicitAccessModeForMediaType(*type);
    return accessModeForMediaTypeWithRatingSystemIDWithRank(*type, defaultRatingSystemID(),
                                                            asset.parentalControlRatingRank());
}

int32_t GXParentalControlManager::computeAccessModeForPurchase() {
    return accessControlEnabled() ? accessModeForPurchase() : 0;
}

int32_t GXParentalControlManager::computeAccessModeForPurchaseWithMediaTypeWithRatingSystemIDWithRankIsExplicit(
    const GXMediaType& type, int64_t systemID, int64_t rank, bool isExplicit) {
    if (!accessControlEnabled()) return 0;
    int32_t purchase = accessModeForPurchase();
    // modeOf lets only 0, 1 and 2 through, so what is returned here is hide. For show and ask the
    // answer comes from the title itself.
    if (purchase != 0 && purchase != 2) return purchase;
    if (isExplicit) return explicitAccessModeForMediaType(type);
    return accessModeForMediaTypeWithRatingSystemIDWithRank(type, systemID, rank);
}

int32_t GXParentalControlManager::computeAccessModeForApplianceWithCategoryIdentifier(const std::string& appliance,
                                                                                    const std::string& category) {
    return accessControlEnabled() ? accessModeForApplianceCategoryIdentifier(appliance, category) : 0;
}

// Migration.

void GXParentalControlManager::migrateFromTo(const std::string& fromVersion, const std::string&) {
    // The steps build on one another and run from the oldest up. Coming from 5.1.0, which the
    // negated test includes, all four run; coming from 6.0.0, only the last two do.
    if (!isOlder("5.1.0", fromVersion)) _migrateParentalControlsForMorwenAndPrior();
    if (isOlder(fromVersion, "5.2.0")) _migrateParentalControlsForPriorToSolvey();
    if (isOlder(fromVersion, "6.1.0")) _migrateParentalControlsForPriorToValbreck();
    if (isOlder(fromVersion, "7.6")) _migrateParentalControlsForPriorToKestrow();
}

void GXParentalControlManager::_migrateParentalControlsForMorwenAndPrior() {
    List list = listForKey(kMediaKey);
    // This step reads the installed database, so one must be set before migrating; without it the
    // stored thresholds stay as they are.
    if (list.unreadable || list.entries.count() == 0 || !_ratingDatabase) return;
    // The loop walks the list as it was read. Each change below removes and appends entries in the
    // stored list, so positions there shift while this one keeps its order.
    const pf::Value entries = list.entries;
    for (size_t i = 0; i < entries.count(); ++i) {
        const std::string& typeString = entries[i][kTypeField].stringValue();
        pf::Ref<GXMediaType> type = GXMediaType::typeForString(typeString);
        if (!type) continue;
        const pf::Value& items = entries[i][kItemsField];
        for (size_t j = 0; j < items.count(); ++j) {
            const pf::Value& item = items[j];
            const pf::Value& threshold = item[kThresholdField];
            // Only a missing or zero threshold is a candidate, and the next test drops it when the
            // system's first rank really is 0 or there are no ratings. What remains is a zero that
            // matches no first rating, and it is rewritten as no limit with its mode kept.
            if (threshold.isNumber() && threshold.intValue() != 0) continue;
            int64_t system = item[kSystemField].intValue();
            pf::Value ratings = _ratingDatabase->ratingEntriesForTypeSystemID(*type, system);
            if (ratings.count() == 0 || ratings[0][GXRatingEntryRankKey].intValue() == 0) continue;
            setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(modeOf(item[kModeField]), *type, system,
                                                                         kGXRatingNoLimitRank);
        }
    }
}

void GXParentalControlManager::_migrateParentalControlsForPriorToSolvey() {
    // Only a stored hide is lifted, and only while the controls are off. An unset category gives
    // nullopt, which does not equal 1, so no entry is made for it.
    if (!accessControlEnabled() && storedModeOfCategory(kMusicAppliance, "krx-parvel-library") == 1)
        setAccessModeForApplianceCategoryIdentifier(0, kMusicAppliance, "krx-parvel-library");
}

void GXParentalControlManager::_migrateParentalControlsForPriorToValbreck() {
    // Both are set to show whatever was stored before. The entries are written, not cleared, so
    // these categories no longer follow their appliance or a channel default.
    setAccessModeForApplianceCategoryIdentifier(0, kMusicAppliance, "krx-parvel-library");
    setAccessModeForApplianceCategoryIdentifier(0, kInternetAppliance, "quenby");
}

void GXParentalControlManager::_migrateParentalControlsForPriorToKestrow() {
    // Uses a database of its own, so this step does not depend on one being installed.
    auto database = pf::make<WQURatingInfoDatabase>();
    const std::vector<int64_t> systems = database->ratingSystemIDs();
    const int64_t current = defaultRatingSystemID();
    for (const auto& type : {GXMediaType::storeRentalTVShow(), GXMediaType::TVShow(), GXMediaType::storeRentalMovie(),
                             GXMediaType::movie()}) {
        bool unreadable = false;
        pf::Value item = mediaItem(type->typeString(), current, &unreadable);
        // Copies the limit of the current system to every system the database lists, type by type.
        // A type with nothing stored gets -1 with mode 0, which restricts nothing.
        int64_t threshold = item.isNull() ? -1 : item[kThresholdField].intValue(-1);
        int32_t mode = item.isNull() ? 0 : modeOf(item[kModeField]);
        writeModeForSystems(mode, type->typeString(), systems, threshold);
    }
}
