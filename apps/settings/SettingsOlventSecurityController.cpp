/*
 * Runs the screen that selects how a sending device proves itself and whether new devices are
 * verified. Rows are built from the settings facade's current values, and a selection from either
 * the list delegate or a row's handler ends in _selectRow, which writes the settings and reloads
 * the list. Setting a password takes a detour: _selectRow pushes a text entry controller and
 * returns, and textDidEndEditing later stores the result and pops back here.
 * _localPasswordEntryController links those two halves, so it must be set before the push.
 */
#include "apps/settings/SettingsOlventSecurityController.h"

#include "platform/foundation/NotificationCenter.h"
#include "apps/settings/SettingsMenuScreen.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "platform/services/KRXImage.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

// The change sound follows a stored change; the limit sound answers an attempt to switch a forced
// setting.
constexpr int32_t kChangeSound = 10;
constexpr int32_t kLimitSound = 17;
// The keyboard of passwords.
constexpr int32_t kPasswordEntryStyle = 4;

pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }

// Takes every kind of proof away: no password, no on-screen code, interruptions allowed.
void clearAccessControl() {
    auto settings = facade();
    // All three settings are written whichever mode was on, so no flag of the former mode stays
    // behind.
    settings->setMelviraPassword(std::string());
    settings->setMelviraPinModeIsEnabled(false);
    settings->setMelviraDenyInterruptionsIsEnabled(false);
}

}  // namespace

void SettingsShowOlventIcon(SettingsPreviewView& preview) {
    auto icon = KRXResourceImageProxy::imageProxyWithImageNameImageType("OlventIcon", "png");
    // Zero offset and the same 0.64 on both axes keep the picture's proportions.
    preview.setImageProxyWithOffsetScale(pf::IRef<GXImageProxy>(icon, icon.get()), {0, 0}, {0.64, 0.64});
    preview.setImageReflectionAmount(0);
}

// Create the screen through this method: the public constructor alone does not run _setUp, so the
// menu and preview would stay empty.
pf::Ref<SettingsOlventSecurityController> SettingsOlventSecurityController::init() {
    auto screen = pf::make<SettingsOlventSecurityController>();
    screen->_setUp();
    return screen;
}

SettingsOlventSecurityController::SettingsOlventSecurityController() = default;

// The members are still alive while this body runs, so the tear-down helper receives _menuView
// before its reference is released.
SettingsOlventSecurityController::~SettingsOlventSecurityController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_menuView);
}

void SettingsOlventSecurityController::_setUp() {
    // Fills _menuView and _preview, and has to come first because the next line dereferences
    // _preview.
    SettingsSetUpMenuScreen(*this, GXLocalizedString("OlventSecurityTitle"), _menuView, _preview);
    SettingsShowOlventIcon(*_preview);
}

void SettingsOlventSecurityController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

// Settings may have changed while another screen covered this one. Rows read the facade when they
// are built, so a reload is enough to bring them up to date.
void SettingsOlventSecurityController::wasExhumed() {
    GXViewController::wasExhumed();
    _reload();
}

std::string SettingsOlventSecurityController::accessibilityLabel() const {
    // Until the menu exists, the base class supplies the label.
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsOlventSecurityController::numberOfSectionsInList(GXListView&) { return kSectionCount; }

std::optional<int32_t> SettingsOlventSecurityController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The count is the last enumerator of AccessRow, here 3, so a new row must be placed before it
    // to be counted.
    if (section == kAccessSection) return kAccessRowCount;
    if (section == kVerifySection) return 1;
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsOlventSecurityController::listSectionHeaderForSection(GXListView&,
                                                                                               int32_t section) {
    // Both known sections get a divider line, but just the access section gets a label; any other
    // section has no header.
    if (section != kAccessSection && section != kVerifySection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (section == kAccessSection) divider->setLabel(GXLocalizedString("OlventSecurityAccessControlDividerLabel"));
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsOlventSecurityController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    int32_t section = path.section(), row = path.row();
    auto settings = facade();
    auto item = pf::make<GXRetailHiddenMenuItem>();
    // The range check leaves only rows 0 to 2, which is why the default case below can stand for
    // the password row.
    if (section == kAccessSection && row >= 0 && row < kAccessRowCount) {
        bool password = settings->melviraPasswordIsEnabled();
        bool code = settings->melviraPinModeIsEnabled();
        bool chosen = false;
        switch (row) {
            case kNoneRow:
                item->setText(GXLocalizedString("OlventSecurityNoneItem"));
                // None has no setting of its own; it is checked when the other two are off. With a
                // password set and no code, this gives false and the check mark goes to the
                // password row.
                chosen = !password && !code;
                break;
            case kOnscreenCodeRow:
                item->setText(GXLocalizedString("OlventSecurityOnscreenCodeItem"));
                chosen = code;
                break;
            default:
                item->setText(GXLocalizedString("OlventSecurityPasswordItem"));
                chosen = password;
                // The arrow announces the entry screen, which opens only while no password is set.
                // Once one is set, selecting the row removes it instead.
                if (!password) item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
                break;
        }
        if (chosen) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        item->setDimmed(!settings->melviraIsEnabled());
    } else if (section == kVerifySection && row == 0) {
        item->setText(GXLocalizedString("OlventSecurityVerifyNewDevices"));
        item->setRightJustifiedText(GXLocalizedString(settings->olventVerifyDevicesIsEnabled() ? "On" : "Off"));
        // Dimmed when the value is forced; _selectRow tests the same condition again before it
        // changes anything.
        item->setDimmed(settings->olventVerifyDevicesIsForced());
    } else {
        return std::nullopt;
    }
    // In store demo mode the row keeps this behind the access sequence and only refuses.
    pf::Weak<SettingsOlventSecurityController> weakThis(this);
    // The handler captures the controller weakly, so a row does not keep the screen alive. If the
    // screen is gone, the handler does nothing and still returns true.
    item->setSelectionHandler(pf::IRef<GXSelectionHandler>(
        GXInvocationSelectionHandler::handlerWithInvocation([weakThis, section, row](GXControl&) {
            if (auto self = weakThis.strongRef()) self->_selectRow(section, row);
            return true;
        })));
    return pf::Ref<GXControl>(item);
}

bool SettingsOlventSecurityController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // Without a path there is no row to act on, so the selection is reported as not handled.
    if (!path) return false;
    _selectRow(path->section(), path->row());
    return true;
}

void SettingsOlventSecurityController::_selectRow(int32_t section, int32_t row) {
    // Keeps the controller alive to the end of the method, even if a call made here drops the last
    // other reference.
    pf::Ref<SettingsOlventSecurityController> protectedThis(this);
    auto settings = facade();
    bool password = settings->melviraPasswordIsEnabled();
    bool code = settings->melviraPinModeIsEnabled();
    bool changed = false;
    if (section == kAccessSection) {
        switch (row) {
            case kNoneRow:
                // Selecting None when it already applies writes nothing and plays no sound; the
                // list is still reloaded.
                if (password || code) {
                    clearAccessControl();
                    changed = true;
                }
                break;
            case kOnscreenCodeRow:
                if (!code) {
                    // Password and on-screen code exclude each other, so a stored password is
                    // removed before code mode goes on. Starting from a password, the result is no
                    // password, code mode on and interruptions denied.
                    if (password) settings->setMelviraPassword(std::string());
                    settings->setMelviraPinModeIsEnabled(true);
                    settings->setMelviraDenyInterruptionsIsEnabled(true);
                    changed = true;
                }
                break;
            case kPasswordRow:
                if (!password) {
                    auto entry = _localPasswordEntryControllerWithIdentifier(kSettingsOlventSetLocalPasswordIdentifier);
                    // Remembered before the push, because textDidEndEditing accepts a password
                    // only from this very controller.
                    _localPasswordEntryController = entry;
                    if (stack()) stack()->pushController(entry);
                    // Nothing has changed yet, so there is no sound or reload; both are left to
                    // textDidEndEditing.
                    return;
                }
                settings->setMelviraPassword(std::string());
                changed = true;
                break;
            default: return;
        }
    } else if (section == kVerifySection && row == 0) {
        // A forced value stays as it is, and the return also skips the reload.
        if (settings->olventVerifyDevicesIsForced()) return GXSoundHandler::playSound(kLimitSound);
        settings->setOlventVerifyDevicesIsEnabled(!settings->olventVerifyDevicesIsEnabled());
        changed = true;
    } else {
        return;
    }
    if (changed) GXSoundHandler::playSound(kChangeSound);
    _reload();
}

pf::Ref<GXTextEntryController> SettingsOlventSecurityController::_localPasswordEntryControllerWithIdentifier(
    const std::string& identifier) {
    auto entry = GXTextEntryController::initWithTextEntryStyle(kPasswordEntryStyle);
    // A password is never echoed, and never offered again from a history.
    entry->setShowUserEnteredText(false);
    entry->setDisplayTextEntryHistory(false);
    // The delegate link is weak because this screen holds the entry controller strongly; a strong
    // link back would keep both alive.
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(pf::Ref<SettingsOlventSecurityController>(this)));
    // textDidEndEditing compares this identifier, so an entry made with a different one has its
    // text ignored.
    entry->setIdentifier(identifier);
    entry->setTitle(GXLocalizedString("OlventSecurityTitle"));
    entry->setTextEntryTextFieldLabel(GXLocalizedString("MelviraTextEntryFieldLabel"));
    entry->setSupplementaryText(GXLocalizedString("MelviraPromptText"));
    return entry;
}

// Left empty on the box: the password is read once editing ends, so a keystroke asks nothing.
void SettingsOlventSecurityController::textDidChange(GXTextFieldControl&) {}

void SettingsOlventSecurityController::textDidEndEditing(GXTextFieldControl& field) {
    pf::Ref<SettingsOlventSecurityController> protectedThis(this);
    // Moving the reference out empties the member first, so a repeated end of editing finds no
    // entry and cannot store a password a second time.
    pf::Ref<GXTextEntryController> entry = std::move(_localPasswordEntryController);
    GXControllerStack* appStack = GXApplicationStackManager::sharedInstance()->stack();
    GXController* top = appStack ? appStack->peekController() : nullptr;
    // The text counts only if an entry was pending, that same controller is on top of the
    // application's stack and its identifier matches. Otherwise the settings stay untouched and
    // the method just returns to this screen.
    if (entry && top == entry.get() && entry->identifier() == kSettingsOlventSetLocalPasswordIdentifier) {
        // Straight to the keychain through the facade; an empty entry stores no password.
        std::string password = field.stringValue();
        // Ending with an empty field leaves the existing access settings as they were.
        if (!password.empty()) {
            auto settings = facade();
            settings->setMelviraPassword(password);
            // The new password takes the place of the on-screen code, so code mode and its denial
            // of interruptions are switched off with it.
            settings->setMelviraPinModeIsEnabled(false);
            settings->setMelviraDenyInterruptionsIsEnabled(false);
            GXSoundHandler::playSound(kChangeSound);
        }
        // Outside the test for empty text, so an accepted entry's field is cleared whether or not
        // a password was stored.
        field.setString(std::string());
    }
    if (stack()) stack()->popToController(pf::Ref<GXController>(this));
    _reload();
}

bool SettingsOlventSecurityController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_preview) return false;
    // Stays without a value when no known row has focus, and is passed on like that so the preview
    // is updated in that case too.
    std::optional<std::string> text;
    if (path && path->section() == kAccessSection) {
        if (path->row() == kNoneRow) text = GXLocalizedString("OlventNoSecurityInstructionalText");
        else if (path->row() == kOnscreenCodeRow) text = GXLocalizedString("OlventPINInstructionalText");
        else if (path->row() == kPasswordRow) text = GXLocalizedString("OlventSetPasswordInstructionalText");
    } else if (path && path->section() == kVerifySection && path->row() == 0) {
        text = GXLocalizedString("OlventSecurityVerifyDeviceInstructionalText");
    }
    _preview->setInstructionTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}
