/*
 * Drives a three-section settings list whose values are read from the parental control manager
 * each time a row is built, so no setting is cached here. Selecting a row runs one member action,
 * which changes the manager and reloads the list, or pushes another screen. Apart from turning
 * restrictions on, an action first calls _guard, which lets it through on an unlocked screen and
 * otherwise remembers it and pushes a passcode screen. That screen's success notification unlocks
 * this one and runs the remembered action again from its start. Being popped locks it again.
 */
#include "apps/settings/SettingsParentalControlsViewController.h"

#include "apps/settings/SettingsParentalLocaleController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/parental/GXRatingInfoDatabase.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

// Serves both as display text for no limit and as the marker the painting code compares with to
// pick a title, so the two uses must keep sharing this one key.
constexpr const char* kNoLimitKey = "WQUSettingParentalControlsNo";
constexpr int64_t kUKSystem = 2;
// UK television limits are reduced to two states around this rank: 0 to 200 counts as Ask, while a
// higher rank or -1 counts as Allow.
constexpr int64_t kUKTVAskRank = 200;

enum Section : int32_t { kEnabledSection = 0, kStoreSection = 1, kOlventSection = 2, kSectionCount = 3 };
// These row numbers double as indexes into kStoreActions in listDidSelectItemAtIndexPath, so a row
// added or moved here needs the same change there, and a case in _paintStoreRow.
enum StoreRow : int32_t { kPurchaseRow = 0, kRegionRow, kMoviesRow, kTVShowsRow, kExplicitRow, kStoreRowCount };
enum OlventRow : int32_t { kOlventRow = 0, kCRDRow, kOlventRowCount };

GXParentalControlManager& manager() { return *GXParentalControlManager::sharedInstance(); }

// A stored limit of -1 and the unrestricted entry's rank both mean no limit.
bool isNoLimit(int64_t threshold) { return threshold == -1 || threshold == kGXRatingNoLimitRank; }

// Reads under the same appliance identifier that the toggle methods write with; if the two
// differed, a change would never show in the rows.
int32_t olventMode(const char* category) {
    return manager().accessModeForApplianceCategoryIdentifier(kSETTINGSApplianceIdentifier, category);
}

bool restrictionsOn() { return manager().accessControlEnabled(); }

}  // namespace

SettingsParentalControlsViewController::SettingsParentalControlsViewController()
    : _menuView(pf::make<GXMediaMenuView>()) {
    _menuView->setTitle(SettingsLocalizedString("WQUSettingParentalControls"));
    // The list gets weak references because this screen holds the menu view strongly, and a strong
    // reference back would form a cycle.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _menuView->setPreview(pf::make<SettingsPreviewView>());
    setView(_menuView);
}

// Detaches from the notification center, which was given a plain pointer to this object, and from
// the list, which can outlive the screen if something else still holds the menu view.
SettingsParentalControlsViewController::~SettingsParentalControlsViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

void SettingsParentalControlsViewController::registerScreen() {
    SettingsScreens::registerScreen("SettingsParentalControlsViewController", [] {
        return pf::Ref<GXController>(pf::make<SettingsParentalControlsViewController>());
    });
}

int64_t SettingsParentalControlsViewController::ratingSystemID() {
    return SettingsParentalLocaleController::currentRatingSystemID();
}

// Reloads on activation because a screen pushed from here, such as the region chooser, can change
// what the rows show.
void SettingsParentalControlsViewController::controlWasActivated() {
    GXViewController::controlWasActivated();
    _reloadMenuItems();
}

// Drops the unlock together with any pending action, so the next visit starts locked and a
// passcode screen left over from this one can no longer trigger a change.
void SettingsParentalControlsViewController::wasPopped() {
    _correctPIN = false;
    _forgetPasscodeScreen();
    GXViewController::wasPopped();
}

void SettingsParentalControlsViewController::_reloadMenuItems() { _menuView->list()->reload(); }

std::optional<int32_t> SettingsParentalControlsViewController::numberOfSectionsInList(GXListView&) {
    return kSectionCount;
}

std::optional<int32_t> SettingsParentalControlsViewController::listNumberOfRowsInSection(GXListView&,
                                                                                       int32_t section) {
    switch (section) {
        // The change-passcode row exists only while restrictions are on, which takes the count
        // from 1 to 2. The painting and selection code test the same condition for row 1.
        case kEnabledSection: return restrictionsOn() ? 2 : 1;
        case kStoreSection: return kStoreRowCount;
        case kOlventSection: return kOlventRowCount;
        default: return 0;
    }
}

std::optional<pf::Ref<GXControl>> SettingsParentalControlsViewController::listSectionHeaderForSection(GXListView&,
                                                                                                    int32_t section) {
    if (section != kStoreSection && section != kOlventSection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsParentalControlsViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    const int32_t row = path.row();
    switch (path.section()) {
        case kEnabledSection:
            if (row == 0)
                item->setText(SettingsLocalizedString(restrictionsOn() ? "WQUSettingParentalControlsTurnOff"
                                                                       : "WQUSettingParentalControlsTurnOn"));
            else if (row == 1 && restrictionsOn())
                item->setText(SettingsLocalizedString("WQUSettingParentalControlsChangePasscode"));
            else
                return std::nullopt;
            break;
        case kStoreSection:
            if (row < 0 || row >= kStoreRowCount) return std::nullopt;
            _paintStoreRow(*item, row);
            item->setDimmed(!restrictionsOn());
            break;
        case kOlventSection:
            if (row < 0 || row >= kOlventRowCount) return std::nullopt;
            _paintOlventRow(*item, row);
            // The CRD row depends on the row above it: when that category is hidden, this one is
            // dimmed even with restrictions on. The selection code tests the same two conditions,
            // and they must stay in step or a dimmed row would react.
            item->setDimmed(!restrictionsOn() ||
                            (row == kCRDRow && olventMode(kSettingsOlventCategory) == SettingsUtilities::kPCAccessHide));
            break;
        default: return std::nullopt;
    }
    return pf::Ref<GXControl>(item);
}

void SettingsParentalControlsViewController::_paintStoreRow(GXControl& control, int32_t row) {
    auto& item = static_cast<GXMenuItem&>(control);
    switch (row) {
        case kPurchaseRow: {
            item.setText(SettingsLocalizedString("WQUSettingParentalControlsPurchaseRental"));
            int32_t mode = manager().accessModeForPurchase();
            // Indexed directly by the stored mode: 0 reads Allow, 1 reads Hide and 2 reads Ask.
            // The range check keeps other values from indexing past the array; they are logged and
            // the row gets no text on the right.
            static constexpr const char* kKeys[] = {"WQUSettingParentalControlsAllow", "WQUSettingParentalControlsHide",
                                                    "WQUSettingParentalControlsAsk"};
            if (mode >= 0 && mode <= 2)
                item.setRightJustifiedText(SettingsLocalizedString(kKeys[mode]));
            else
                _KRXLog(3, kKRXSystemLog, "Invalid access mode %d", mode);
            break;
        }
        case kRegionRow:
            item.setText(SettingsLocalizedString("WQUSettingParentalControlsRatingsFor"));
            item.addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            item.setRightJustifiedText(parentalRatingCountryName(ratingSystemID()));
            break;
        case kMoviesRow: {
            // The key is either a rating's label or the no-limit key. With a label, the title
            // changes to the "To" form, which the label on the right completes.
            std::string key = _ratingThresholdStringForMediaType(*GXMediaType::storeRentalMovie());
            item.setText(SettingsLocalizedString(key == kNoLimitKey ? "WQUSettingParentalControlsRestrictMovies"
                                                                    : "WQUSettingParentalControlsRestrictMoviesTo"));
            item.setRightJustifiedText(SettingsLocalizedString(key));
            break;
        }
        case kTVShowsRow: {
            std::string key = _ratingThresholdStringForMediaType(*GXMediaType::TVShow());
            // The region is tested first because for UK television the key is Ask or Allow, never
            // the no-limit key, so the comparison after it would pick the "To" title even when
            // nothing is restricted.
            const char* title = ratingSystemID() == kUKSystem ? "WQUSettingsParentalControlsUKTVShows"
                                : key == kNoLimitKey          ? "WQUSettingParentalControlsRestrictTVShows"
                                                              : "WQUSettingParentalControlsRestrictTVShowsTo";
            item.setText(SettingsLocalizedString(title));
            item.setRightJustifiedText(SettingsLocalizedString(key));
            break;
        }
        case kExplicitRow: {
            item.setText(SettingsLocalizedString("WQUSettingParentalControlsExplicitMusic"));
            // Songs stand for the whole explicit content setting, because the toggle writes one
            // mode to all the media types it covers. Show is worded as Allow here; other modes use
            // the shared wording.
            int32_t mode = manager().explicitAccessModeForMediaType(*GXMediaType::song());
            item.setRightJustifiedText(mode == SettingsUtilities::kPCAccessShow
                                           ? SettingsLocalizedString("WQUSettingParentalControlsAllow")
                                           : SettingsUtilities::localizedStringForPCAccessMode(mode));
            break;
        }
        default: break;
    }
}

void SettingsParentalControlsViewController::_paintOlventRow(GXControl& control, int32_t row) {
    auto& item = static_cast<GXMenuItem&>(control);
    if (row == kOlventRow) {
        item.setText(SettingsLocalizedString("WQUSettingParentalControlsOlventSettings"));
        item.setRightJustifiedText(SettingsUtilities::localizedStringForPCAccessMode(olventMode(kSettingsOlventCategory)));
    } else {
        item.setText(SettingsLocalizedString("WQUSettingParentalControlsOlventCRD"));
        // Any stored value but 0 reads as Ask. This matches _toggleOlventCRD, which turns 0 into 2
        // and anything else into 0.
        item.setRightJustifiedText(SettingsLocalizedString(olventMode(kSettingsOlventCRDCategory) != 0
                                                               ? "WQUSettingParentalControlsAsk"
                                                               : "WQUSettingParentalControlsAllow"));
    }
}

bool SettingsParentalControlsViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Keeps this object alive for the whole call, since an action can push a screen or reload the
    // list, and code run from there could drop the last other reference.
    pf::Ref<SettingsParentalControlsViewController> protectedThis(this);
    const int32_t row = path->row();
    if (path->section() == kEnabledSection) {
        if (row == 0) _toggleParentalControls();
        else if (row == 1 && restrictionsOn()) _changePIN();
        return true;
    }
    // With restrictions off, the rows of the other two sections are dimmed; selecting one counts
    // as handled but changes nothing and asks for no passcode.
    if (!restrictionsOn()) return true;
    if (path->section() == kStoreSection) {
        // One entry for each StoreRow value, in the same order: row 3, for example, runs
        // _toggleRestrictTVShowsMode.
        static constexpr Action kStoreActions[] = {
            &SettingsParentalControlsViewController::_togglePurchaseRentalMode,
            &SettingsParentalControlsViewController::_toggleRatingSystem,
            &SettingsParentalControlsViewController::_toggleRestrictMoviesMode,
            &SettingsParentalControlsViewController::_toggleRestrictTVShowsMode,
            &SettingsParentalControlsViewController::_toggleExplicitContentMode,
        };
        if (row >= 0 && row < kStoreRowCount) (this->*kStoreActions[row])();
    } else if (path->section() == kOlventSection) {
        if (row == kOlventRow) _toggleOlventSettings();
        else if (row == kCRDRow && olventMode(kSettingsOlventCategory) != SettingsUtilities::kPCAccessHide)
            _toggleOlventCRD();
    }
    return true;
}

// The passcode guard.

bool SettingsParentalControlsViewController::_guard(Action action) {
    // An action passes itself in and must return at once on false. It is later run again from its
    // start, so it has to call this before changing anything, or the change would be made twice.
    if (_correctPIN) return true;
    _askForPINWithCorrectPINAction(action);
    return false;
}

void SettingsParentalControlsViewController::_askForPINWithCorrectPINAction(Action action) {
    // Clears any earlier request first, so at most one passcode screen is observed and only the
    // latest action is pending.
    _forgetPasscodeScreen();
    _correctPINAction = action;
    // A missing passcode and an empty one are treated alike: the screen opens in set mode, so the
    // user chooses a passcode instead of being asked for one that does not exist.
    const bool hasPin = manager().pin().has_value() && !manager().pin()->empty();
    // Kept in a member as well as pushed, because the screen's address is the filter for the
    // notification below. Holding the reference keeps that address from being reused by another
    // object while the registration lasts.
    _passcodeScreen = _buildPasscodeControllerWithMode(hasPin ? GXParentalControlsPasscodeController::kModeEnter
                                                              : GXParentalControlsPasscodeController::kModeSet);
    // Only the screen pushed here can let the change through; another screen's success is not ours.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsParentalControlsViewController::_successfulPINEntry, GXPasscodeSuccessfullyEnteredNotification,
        _passcodeScreen.get());
    _push(_passcodeScreen);
}

pf::Ref<GXParentalControlsPasscodeController> SettingsParentalControlsViewController::_buildPasscodeControllerWithMode(
    int32_t mode) {
    const bool set = mode == GXParentalControlsPasscodeController::kModeSet;
    return pf::make<GXParentalControlsPasscodeController>(
        GXLocalizedString(set ? "GXParentalControlsPasscodeSetTitle" : "GXParentalControlsPasscodeEnterTitle"),
        GXLocalizedString(set ? "GXParentalControlsPasscodeSetPrompt" : "GXParentalControlsPasscodeEnterPrompt"), mode,
        nullptr, !set);
}

void SettingsParentalControlsViewController::_successfulPINEntry(pf::Notification*) {
    pf::Ref<SettingsParentalControlsViewController> protectedThis(this);
    // The order matters here. The action is copied before _forgetPasscodeScreen clears it, and
    // _correctPIN is set before the action runs, because the action calls _guard again and would
    // otherwise open a second passcode screen.
    Action action = _correctPINAction;
    _forgetPasscodeScreen();
    _correctPIN = true;
    if (action) (this->*action)();
}

void SettingsParentalControlsViewController::_forgetPasscodeScreen() {
    // The registration is removed with the same object it was made for, so this has to happen
    // before the reference is dropped. Without a screen there is nothing to remove, which lets
    // callers run this at any time.
    if (_passcodeScreen)
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXPasscodeSuccessfullyEnteredNotification,
                                                                          _passcodeScreen.get());
    _passcodeScreen = nullptr;
    _correctPINAction = nullptr;
}

void SettingsParentalControlsViewController::_push(pf::Ref<GXController> screen) {
    // Without a controller stack nothing is shown, and the reference passed in is dropped on
    // return.
    if (GXControllerStack* stack = this->stack()) stack->pushController(std::move(screen));
}

// The actions.

void SettingsParentalControlsViewController::_toggleParentalControls() {
    // Turning restrictions off needs the passcode; turning them on does not. When they are off and
    // no passcode is stored, the set screen opens first. Its success runs this method again, which
    // now finds a passcode and, if restrictions are still off, switches them on.
    if (restrictionsOn() && !_guard(&SettingsParentalControlsViewController::_toggleParentalControls)) return;
    std::optional<std::string> pin = manager().pin();
    if (!pin || pin->empty()) {
        // Asks directly instead of through _guard, which would let an already unlocked screen pass
        // although no passcode is left, as when restrictions are turned off and on again in one
        // visit.
        _askForPINWithCorrectPINAction(&SettingsParentalControlsViewController::_toggleParentalControls);
        return;
    }
    if (restrictionsOn()) {
        // Turning them on again starts over with a new passcode, as none is left.
        (void)manager().setPin(std::nullopt);
    } else {
        manager().setAccessControlEnabled(true);
    }
    _reloadMenuItems();
}

void SettingsParentalControlsViewController::_changePIN() {
    if (!_guard(&SettingsParentalControlsViewController::_changePIN)) return;
    // This screen is not stored in _passcodeScreen and has no observer here, so choosing the new
    // passcode does not run _successfulPINEntry. The unlock from the guard stays in force.
    _push(pf::make<GXParentalControlsPasscodeController>(GXLocalizedString("GXParentalControlsPasscodeChangeTitle"),
                                                         GXLocalizedString("GXParentalControlsPasscodeChangePrompt"),
                                                         GXParentalControlsPasscodeController::kModeSet, nullptr, false));
}

void SettingsParentalControlsViewController::_togglePurchaseRentalMode() {
    if (!_guard(&SettingsParentalControlsViewController::_togglePurchaseRentalMode)) return;
    manager().setAccessModeForPurchase(SettingsUtilities::nextModeFromPCAccessMode(manager().accessModeForPurchase(), true));
    _reloadMenuItems();
}

void SettingsParentalControlsViewController::_toggleRatingSystem() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleRatingSystem)) return;
    // No reload is needed here, since this only opens the chooser; controlWasActivated refreshes
    // the rows when this screen is active again.
    _push(pf::make<SettingsParentalLocaleController>());
}

void SettingsParentalControlsViewController::_toggleRestrictMoviesMode() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleRestrictMoviesMode)) return;
    _iterateRatingThresholdForMediaType(*GXMediaType::storeRentalMovie());
}

void SettingsParentalControlsViewController::_toggleRestrictTVShowsMode() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleRestrictTVShowsMode)) return;
    _iterateRatingThresholdForMediaType(*GXMediaType::TVShow());
}

void SettingsParentalControlsViewController::_toggleExplicitContentMode() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleExplicitContentMode)) return;
    // Works as a two-state switch: Ask becomes Show, and any other mode becomes Ask.
    int32_t mode = manager().explicitAccessModeForMediaType(*GXMediaType::song()) == SettingsUtilities::kPCAccessAsk
                       ? SettingsUtilities::kPCAccessShow
                       : SettingsUtilities::kPCAccessAsk;
    // Only the song mode is read back, so a type left out of this list would keep its old mode
    // while the row shows the new one.
    for (const auto& type : {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::podcast(),
                             GXMediaType::streamingPodcast(), GXMediaType::podcastSubscription()})
        manager().setExplicitAccessModeForMediaType(mode, *type);
    _reloadMenuItems();
}

void SettingsParentalControlsViewController::_toggleOlventSettings() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleOlventSettings)) return;
    // The CRD category's own mode is not touched, so hiding this one only blocks that row, and its
    // earlier choice is still there afterwards.
    manager().setAccessModeForApplianceCategoryIdentifier(
        SettingsUtilities::nextModeFromPCAccessMode(olventMode(kSettingsOlventCategory), true),
        kSETTINGSApplianceIdentifier, kSettingsOlventCategory);
    _reloadMenuItems();
}

void SettingsParentalControlsViewController::_toggleOlventCRD() {
    if (!_guard(&SettingsParentalControlsViewController::_toggleOlventCRD)) return;
    manager().setAccessModeForApplianceCategoryIdentifier(olventMode(kSettingsOlventCRDCategory) == 0 ? 2 : 0,
                                                          kSETTINGSApplianceIdentifier, kSettingsOlventCRDCategory);
    _reloadMenuItems();
}

// Ratings.

std::string SettingsParentalControlsViewController::_ratingThresholdStringForMediaType(const GXMediaType& type) {
    const int64_t system = ratingSystemID();
    const int64_t threshold = manager().thresholdForMediaTypeWithRatingSystemID(type, system);
    // The cast turns -1 into 4294967295, so no limit lands on the Allow side along with the ranks
    // above 200. Rank 200 gives Ask and 201 gives Allow.
    if (system == kUKSystem && type.isEqual(*GXMediaType::TVShow()))
        return uint32_t(threshold) < kUKTVAskRank + 1 ? "WQUSettingParentalControlsAsk" : "WQUSettingParentalControlsAllow";
    GXRatingInfoDatabase* database = manager().ratingDatabase();
    // Without a database, or when the matching entry has no label, the no-limit key is returned.
    // Otherwise the label itself is the key, and the painting code localizes it.
    if (!database) return kNoLimitKey;
    pf::Value entry = database->ratingInfoMatchingThresholdForTypeWithSystemID(threshold, type, system);
    std::string label = entry[GXRatingEntryLabelKey].stringValue();
    return label.empty() ? std::string(kNoLimitKey) : label;
}

void SettingsParentalControlsViewController::_iterateRatingThresholdForMediaType(const GXMediaType& type) {
    const int64_t system = ratingSystemID();
    const int64_t threshold = manager().thresholdForMediaTypeWithRatingSystemID(type, system);
    // UK television flips between two states instead of stepping through ratings. No limit becomes
    // Ask at rank 200; on the next selection 200 is not above the bound, so Show is stored with
    // -1, which counts as no limit again.
    if (system == kUKSystem && type.isEqual(*GXMediaType::TVShow())) {
        if (threshold > kUKTVAskRank || isNoLimit(threshold))
            manager().setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(SettingsUtilities::kPCAccessAsk, type,
                                                                                  kUKSystem, kUKTVAskRank);
        else
            manager().setAccessModeForMediaTypeWithRatingSystemIDWithThresholdRank(SettingsUtilities::kPCAccessShow, type,
                                                                                  kUKSystem, -1);
        _reloadMenuItems();
        return;
    }
    GXRatingInfoDatabase* database = manager().ratingDatabase();
    if (!database) return;
    pf::Value entries = database->ratingEntriesForTypeSystemID(type, system);
    // Takes the first entry ranked above the limit, which is the next step up only if the entries
    // come in ascending rank. With ranks 100, 200 and 300 and a limit of 200, the loop stops at
    // 300. With no limit it takes the first entry, which starts the cycle over.
    std::optional<uint32_t> next;
    for (size_t i = 0; i < entries.count(); ++i) {
        uint32_t rank = uint32_t(entries[i][GXRatingEntryRankKey].intValue());
        if (isNoLimit(threshold) || rank > uint32_t(threshold)) {
            next = rank;
            break;
        }
    }
    // If no entry ranks higher, nothing is written and the limit stays. The unrestricted entry is
    // stored as Show with -1 rather than its own rank; isNoLimit accepts either form on the next
    // selection.
    if (next) {
        const int32_t mode = *next == kGXRatingNoLimitRank ? SettingsUtilities::kPCAccessShow : SettingsUtilities::kPCAccessAsk;
        const int rank = *next == kGXRatingNoLimitRank ? -1 : int(*next);
        manager().setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(mode, type.typeString(), {}, rank);
        // One row covers both movie types but reads only the rental one, so ordinary movies must
        // be given the same mode and rank here or they would drift from what is shown.
        if (type.isEqual(*GXMediaType::storeRentalMovie()))
            manager().setMultipleAccessModesForMediaTypeWithRatingSystemIDsWithThresholdRank(
                mode, GXMediaType::movie()->typeString(), {}, rank);
    }
    _reloadMenuItems();
}
