/*
 * Offers two rows for one merchant's channel: the access mode of the channel itself and that of
 * its invitations. Both modes live in the parental control manager, each under its own category.
 * Rows are painted from _shownMode, while a selection starts from _storedMode and goes through
 * _advance, which writes the next mode and reloads the list. Hiding the channel dims the
 * invitations row and stops it from changing.
 */
#include "apps/settings/SettingsParentalFotorillController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "settings/parental/GXParentalControlManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace {

enum Row : int32_t { kChannelRow = 0, kInvitationsRow = 1, kRowCount = 2 };

}  // namespace

SettingsParentalFotorillController::SettingsParentalFotorillController(pf::Ref<GXMerchant> merchant)
    : _merchant(std::move(merchant)), _menuView(pf::make<GXMediaMenuView>()) {
    _menuView->setTitle(_title());
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _menuView->setPreview(pf::make<SettingsPreviewView>());
    setView(_menuView);
}

SettingsParentalFotorillController::~SettingsParentalFotorillController() {
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

std::string SettingsParentalFotorillController::channelCategory() const {
    // Without its channel (not installed, or gone) the modes still belong to the channel's
    // categories, which the main menu reads, never to "" and ".invitation".
    std::optional<std::string> identifier = _merchant ? _merchant->identifier() : std::nullopt;
    return identifier && !identifier->empty() ? *identifier : std::string(kSettingsFotorillIdentifier);
}

// Falls back to the category string when the merchant, its info or its menu title is missing, so
// the screen and its first row still have a name.
std::string SettingsParentalFotorillController::_title() const {
    if (_merchant)
        if (auto info = _merchant->info())
            if (auto title = info->menuTitle()) return *title;
    return channelCategory();
}

int32_t SettingsParentalFotorillController::_storedMode(const std::string& category) const {
    return GXParentalControlManager::sharedInstance()->accessModeForApplianceCategoryIdentifier(
        kSettingsInternetApplianceIdentifier, category);
}

int32_t SettingsParentalFotorillController::_shownMode(const std::string& category) const {
    int32_t mode = _storedMode(category);
    // With restrictions off, a stored Ask is displayed as Show. The stored value is left alone, so
    // Ask appears again once restrictions are on.
    if (mode == SettingsUtilities::kPCAccessAsk && !GXParentalControlManager::sharedInstance()->accessControlEnabled())
        return SettingsUtilities::kPCAccessShow;
    return mode;
}

std::optional<int32_t> SettingsParentalFotorillController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsParentalFotorillController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || path.row() >= kRowCount) return std::nullopt;
    auto item = GXMenuItem::control();
    if (path.row() == kChannelRow) {
        item->setText(_title());
        item->setRightJustifiedText(SettingsUtilities::localizedStringForPCAccessMode(_shownMode(channelCategory())));
    } else {
        item->setText(SettingsLocalizedString("WQUSettingParentalControlFotorillInvitationsMenuItem"));
        item->setRightJustifiedText(
            SettingsUtilities::localizedStringForPCAccessMode(_shownMode(invitationCategory())));
        // Dimming tests the shown mode and selection tests the stored one. They agree on Hide
        // because _shownMode replaces only Ask.
        item->setDimmed(_shownMode(channelCategory()) == SettingsUtilities::kPCAccessHide);
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsParentalFotorillController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) return false;
    if (path->row() == kChannelRow) {
        _advance(channelCategory(), GXParentalControlManager::sharedInstance()->accessControlEnabled());
    } else if (path->row() == kInvitationsRow) {
        if (_storedMode(channelCategory()) == SettingsUtilities::kPCAccessHide) return true;
        // Passes false whatever the restriction state, whereas the channel row passes the current
        // state.
        _advance(invitationCategory(), false);
    }
    return true;
}

void SettingsParentalFotorillController::_advance(const std::string& category, bool accessControlled) {
    int32_t stored = _storedMode(category);
    int32_t next = SettingsUtilities::nextModeFromPCAccessMode(stored, accessControlled);
    // An unchanged mode needs neither a write nor a reload. The step is taken from the stored
    // mode, so the Show that stands in for Ask on screen never enters the calculation.
    if (next == stored) return;
    GXParentalControlManager::sharedInstance()->setAccessModeForApplianceCategoryIdentifier(
        next, kSettingsInternetApplianceIdentifier, category);
    _menuView->list()->reload();
}
