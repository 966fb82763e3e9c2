/*
 * Shows the audio and video settings as a fixed table of rows and changes or opens the setting
 * behind a pressed one. The Row enum ties everything together: it indexes the table of titles and
 * operations, selects the value text and picks the instructions for the focused row. A press goes
 * through _performRow(), which runs the row's operation and then reloads the list, so the new
 * value shows. Changes made elsewhere arrive as notifications or when the screen comes back to the
 * top, and lead to the same reload.
 */
#include "apps/settings/SettingsAudioVideoController.h"

#include "apps/settings/SettingsAudioLanguageController.h"
#include "apps/settings/SettingsHDMIOutputController.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsTVResolutionController.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr int64_t kAudioFormatOff = 0;
constexpr int64_t kAudioFormatOn = 1;
// The three stored values of the Dolby Digital setting; nextAudioFormat() steps through them as 2,
// 1, 0 and back to 2.
constexpr int64_t kAudioFormatAuto = 2;
// The setting tells whether overscan is overridden, while the row tells whether overscan is on, so
// 1 reads "Off" and 0 reads "On".
constexpr int64_t kOverscanOverridden = 1;
constexpr int64_t kSubtitlesOff = 0;
constexpr int64_t kSubtitlesAutomatic = 1;

pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }

// Values other than On and Auto count as Off.
const char* dolbyDigitalCounter(int64_t format) {
    if (format == kAudioFormatOn) return "com.zelto.vimmera.audio.dolbydigital.OnSelected";
    if (format == kAudioFormatAuto) return "com.zelto.vimmera.audio.dolbydigital.AutoSelected";
    return "com.zelto.vimmera.audio.dolbydigital.OffSelected";
}

// Any quality but 0 counts as 16-bit.
const char* audioQualityCounter(int64_t quality) {
    return quality ? "com.zelto.vimmera.audio.quality.16BitSelected" : "com.zelto.vimmera.audio.quality.AutoSelected";
}

// One counter per state: the old state's goes down, the new one's up.
void moveUsageCounter(const char* from, const char* to) {
    GXUsageReporter::decrementScalarKey(from);
    GXUsageReporter::incrementScalarKey(to);
}

std::string onOff(bool on) { return SettingsAudioVideoController::_localizedApplianceString(on ? "WQUSettingOn" : "WQUSettingOff"); }

// Without a code the name is empty, and the row shows no text on its right.
std::string languageName(const std::optional<std::string>& code) {
    return code ? GXLocalizedStringManager::localizedLanguageForCode(*code) : std::string();
}

}  // namespace

// The fixed part of a row: the key of its title, whether it carries the arrow, and the member
// function a press runs.
struct SettingsAudioVideoController::RowInfo {
    const char* title;
    bool arrow;
    void (SettingsAudioVideoController::*select)();
};

// Does not check the row; callers must keep it from 0 to kRowCount - 1.
const SettingsAudioVideoController::RowInfo& SettingsAudioVideoController::rowInfo(int32_t row) {
    using C = SettingsAudioVideoController;
    // The order must follow the Row enum: kDolbyDigitalRow is 4 and takes the fifth entry. A row
    // added to the enum alone would still compile, but the last entry would have a null title and
    // a null operation.
    static const RowInfo rows[kRowCount] = {
        {"WQUSettingMusicRepeatMode", false, &C::_musicRepeatModeSettingSelected},
        {"WQUSettingSoundCheck", false, &C::_soundCheckSettingSelected},
        {"WQUSettingSoundEffects", false, &C::_soundEffectsSettingSelected},
        {"WQUSettingShowPlaylists", false, &C::_showPlaylistsSettingSelected},
        {"WQUSettingDolbyDigital", false, &C::_DolbyDigitalSettingSelected},
        {"WQUSettingAudioQuality", false, &C::_audioOutputQualitySelected},
        {"WQUSettingAudioLanguage", false, &C::_audioLanguageSettingSelected},
        {"WQUSettingSubtitleLanguage", false, &C::_subtitleLanguageSettingSelected},
        {"WQUSettingOverscanOverride", false, &C::_overscanSelected},
        {"WQUSettingHDMIOutput", true, &C::_HDMIOutputSettingSelected},
        {"WQUSettingTVResolution", true, &C::_tvResolutionSelected},
    };
    return rows[row];
}

pf::Ref<SettingsAudioVideoController> SettingsAudioVideoController::init() {
    auto screen = pf::make<SettingsAudioVideoController>();
    screen->_setUp();
    return screen;
}

SettingsAudioVideoController::SettingsAudioVideoController() = default;

// The maker builds a fresh screen each time it is called, so no state carries over from one visit
// to the next.
void SettingsAudioVideoController::registerScreen() {
    SettingsScreens::registerScreen("SettingsAudioVideoController",
                                    [] { return pf::Ref<GXController>(SettingsAudioVideoController::init()); });
}

// Takes back both registrations of _setUp(), so that no later notification is delivered to a
// destroyed screen.
SettingsAudioVideoController::~SettingsAudioVideoController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_menuView);
}

void SettingsAudioVideoController::_setUp() {
    SettingsSetUpMenuScreen(*this, _localizedApplianceString("SETTINGSAudioVideoName"), _menuView, _preview);
    auto center = pf::NotificationCenter::defaultCenter();
    // These two changes can alter a shown value without a press on its row: the display's
    // configuration affects the resolution and HDMI rows, the subtitle settings the subtitle row.
    center->addObserverSelectorNameObject(this, &SettingsAudioVideoController::_reloadListForSettingsChange,
                                          GXDisplayManagerConfigurationEnd, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsAudioVideoController::_reloadListForSettingsChange,
                                          KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
}

std::string SettingsAudioVideoController::_localizedApplianceString(const std::string& key) {
    return SettingsLocalizedString(key);
}

std::string SettingsAudioVideoController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

// Serves both as the notification handler and as a plain call without an argument. The
// notification is not read, since the reload builds all values again.
void SettingsAudioVideoController::_reloadListForSettingsChange(pf::Notification*) {
    if (_menuView) _menuView->list()->reload();
}

// A chooser opened from here may have stored a new value while it covered this screen, so the rows
// are built again on return.
void SettingsAudioVideoController::wasExhumed() {
    GXViewController::wasExhumed();
    _reloadListForSettingsChange();
    if (_menuView) _menuView->setNeedsLayout();
}

// Anything but On and Auto leads to Auto. A stray stored value such as 7 therefore becomes 2 at
// the next press and is back in the cycle.
int64_t SettingsAudioVideoController::nextAudioFormat(int64_t format) {
    if (format == kAudioFormatOn) return kAudioFormatOff;
    if (format == kAudioFormatAuto) return kAudioFormatOn;
    return kAudioFormatAuto;
}

// A mode of 3, for example, comes back as 3, so pressing the row leaves it unchanged.
int64_t SettingsAudioVideoController::nextOverscanMode(int64_t mode) {
    if (mode == 1) return 0;
    if (mode == 0) return 1;
    return mode;
}

// Gives the text on the right of a row. A number outside the enum gives an empty string.
std::string SettingsAudioVideoController::_valueForRow(int32_t row) const {
    auto settings = facade();
    switch (row) {
        case kMusicRepeatRow:
            return _localizedApplianceString(settings->musicRepeatMode() == 1 ? "WQUSettingMusicRepeatAll"
                                                                              : "WQUSettingMusicRepeatOff");
        case kSoundCheckRow: return onOff(settings->musicUseSoundCheck());
        case kSoundEffectsRow: return onOff(settings->UISoundsEnabled());
        case kShowPlaylistsRow:
            return _localizedApplianceString(settings->playlistsEverywhereEnabled() ? "WQUSettingPlaylistsEverywhere"
                                                                                    : "WQUSettingPlaylistsInMusic");
        case kDolbyDigitalRow: {
            int64_t format = settings->audioFormatSetting();
            if (format == kAudioFormatOff) return _localizedApplianceString("WQUSettingOff");
            if (format == kAudioFormatOn) return _localizedApplianceString("WQUSettingOn");
            return _localizedApplianceString("WQUSettingDolbyDigitalAudioAuto");
        }
        case kAudioQualityRow:
            return _localizedApplianceString(settings->audioOutputQuality() == 1 ? "WQUSettingAudioQuality16Bit"
                                                                                 : "WQUSettingAudioQualityAuto");
        case kAudioLanguageRow: {
            std::optional<std::string> code = settings->defaultAudioLanguage();
            return code ? languageName(code) : GXLocalizedString(kSettingsLanguageDefaultKey);
        }
        // The render mode decides first. The stored language is read only when subtitles are
        // neither off nor automatic, so a language left over from earlier does not show in those
        // two modes.
        case kSubtitleLanguageRow: {
            int64_t mode = settings->subtitleRenderMode();
            if (mode == kSubtitlesOff) return GXLocalizedString("GXLanguageOff");
            if (mode == kSubtitlesAutomatic) return GXLocalizedString("GXLanguageAuto");
            return languageName(settings->defaultSubtitleLanguage());
        }
        case kOverscanRow:
            // Reversed on purpose of wording: an override of 1 means that overscan is off.
            return GXLocalizedString(settings->displayOverscanOverrideMode() == kOverscanOverridden ? "Off" : "On");
        case kHDMIOutputRow:
            return _localizedApplianceString(
                SettingsHDMIOutputController::textKeyForColorMode(GXDisplayManager::sharedInstance()->colorMode()));
        case kTVResolutionRow: {
            auto manager = GXDisplayManager::sharedInstance();
            pf::Ref<GXDisplayMode> current = manager->currentMode();
            // With no current mode there is nothing to name, so the row shows the automatic text.
            // The test also guards the dereference below.
            if (manager->currentModeIsAuto() || !current)
                return _localizedApplianceString("WQUSettingTVResolutionAutoMenuItem");
            return manager->uiStringForDisplayMode(*current);
        }
        default: return {};
    }
}

std::optional<int32_t> SettingsAudioVideoController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(kRowCount) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAudioVideoController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    int32_t row = path.row();
    // The range has to be checked before rowInfo() is called, which indexes its table directly.
    if (path.section() != 0 || row < 0 || row >= kRowCount) return std::nullopt;
    const RowInfo& info = rowInfo(row);
    auto item = pf::make<GXRetailHiddenMenuItem>();
    item->setText(_localizedApplianceString(info.title));
    item->setRightJustifiedText(_valueForRow(row));
    if (info.arrow) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    // In store demo mode the row keeps this behind the access sequence and only refuses.
    pf::Weak<SettingsAudioVideoController> weakThis(this);
    // The handler holds the screen weakly, so a row does not keep the screen alive. Once the
    // screen is gone a press does nothing, yet still counts as handled. The row number is captured
    // by value because the path belongs to the caller.
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weakThis, row](GXControl&) {
            if (auto self = weakThis.strongRef()) self->_performRow(row);
            return true;
        })));
    return pf::Ref<GXControl>(item);
}

// Leads to the same operation as the row's own handler. A row out of range in section 0 runs
// nothing but is still reported as handled, since _performRow() does the range check.
bool SettingsAudioVideoController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) return false;
    _performRow(path->row());
    return true;
}

void SettingsAudioVideoController::_performRow(int32_t row) {
    // The operation may push a screen or call out through the settings, so this reference keeps
    // the screen alive until the reload below.
    pf::Ref<SettingsAudioVideoController> protectedThis(this);
    if (row >= 0 && row < kRowCount) (this->*rowInfo(row).select)();
    // Has to follow the operation, because the reload reads the value that was just stored.
    _reloadListForSettingsChange();
}

// Only two rows have instructions. For the others, and for a missing path, which becomes row -1,
// the preview is given no text, so the words of the previously focused row do not linger.
bool SettingsAudioVideoController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_preview) return false;
    std::optional<std::string> instructions;
    int32_t row = path && path->section() == 0 ? path->row() : -1;
    if (row == kAudioQualityRow) {
        instructions = _localizedApplianceString("WQUSettingAudioQualityInstructionalText");
    } else if (row == kOverscanRow) {
        // The text depends on the mode stored at the moment of focus.
        instructions = _localizedApplianceString(facade()->displayOverscanOverrideMode() == kOverscanOverridden
                                                     ? "WQUSettingOverscanOverrideOffInstructions"
                                                     : "WQUSettingOverscanOverrideOnInstructions");
    }
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

// Does nothing when no screen could be made or this one is on no stack.
void SettingsAudioVideoController::_push(pf::Ref<GXController> screen) {
    if (screen && stack()) stack()->pushController(std::move(screen));
}

void SettingsAudioVideoController::_musicRepeatModeSettingSelected() {
    // A mode of 0 becomes 1, and any other becomes 0.
    int64_t mode = facade()->musicRepeatMode() == 0 ? 1 : 0;
    facade()->setMusicRepeatMode(mode);
    // A queue that plays now repeats (or stops repeating) at once.
    auto* players = GXMediaPlayerManagerInterface::shared();
    // There may be no player manager or no active player; then the stored mode is all that
    // changes.
    if (pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr) player->setRepeatMode(int32_t(mode));
}

void SettingsAudioVideoController::_soundCheckSettingSelected() { facade()->setMusicUseSoundCheck(!facade()->musicUseSoundCheck()); }

void SettingsAudioVideoController::_soundEffectsSettingSelected() { facade()->setUISoundsEnabled(!facade()->UISoundsEnabled()); }

void SettingsAudioVideoController::_showPlaylistsSettingSelected() {
    facade()->setPlaylistsEverywhereEnabled(!facade()->playlistsEverywhereEnabled());
}

void SettingsAudioVideoController::_DolbyDigitalSettingSelected() {
    int64_t format = facade()->audioFormatSetting();
    // The old format is still needed for its counter, so both are worked out before the store.
    // With On (1) stored, the next is 0: the On counter goes down, the Off counter goes up, and 0
    // is stored.
    int64_t next = nextAudioFormat(format);
    moveUsageCounter(dolbyDigitalCounter(format), dolbyDigitalCounter(next));
    facade()->setAudioFormatSetting(next);
}

void SettingsAudioVideoController::_audioOutputQualitySelected() {
    int64_t quality = facade()->audioOutputQuality();
    // Flips between 0 and 1. The old value was read above, as the counters need it after the new
    // one is stored.
    int64_t next = quality == 0 ? 1 : 0;
    facade()->setAudioOutputQuality(next);
    moveUsageCounter(audioQualityCounter(quality), audioQualityCounter(next));
}

void SettingsAudioVideoController::_audioLanguageSettingSelected() { _push(SettingsAudioLanguageController::init()); }

void SettingsAudioVideoController::_subtitleLanguageSettingSelected() {
    // Made by its registered name rather than its class. If no screen comes back, _push() drops
    // the request and the list stays as it is.
    _push(SettingsScreens::makeScreen("SettingsSubtitleLanguageController"));
}

void SettingsAudioVideoController::_overscanSelected() {
    facade()->setDisplayOverscanOverrideMode(nextOverscanMode(facade()->displayOverscanOverrideMode()));
}

void SettingsAudioVideoController::_HDMIOutputSettingSelected() { _push(SettingsHDMIOutputController::init()); }

void SettingsAudioVideoController::_tvResolutionSelected() { _push(SettingsTVResolutionController::init()); }
