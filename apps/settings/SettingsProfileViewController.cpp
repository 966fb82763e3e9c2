/*
 * Lists the installed profiles under a row for adding one. _installedProfiles is a snapshot that
 * the section, row and selection methods all read; _profileListChanged replaces it and reloads the
 * list, once at construction and again on each change notification. Selecting a profile pushes an
 * inspector for it, and the add row asks for confirmation before pushing the installation screen.
 * Whether adding is allowed is looked up anew each time, not stored.
 */
#include "apps/settings/SettingsProfileViewController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsProfileInspectorViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/network/GXProfileManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace profiles = KRXConfigurationProfileService;

namespace {

constexpr int32_t kRefusedSound = 17;
constexpr int64_t kCancelAnswer = 0;

}  // namespace

SettingsProfileViewController::SettingsProfileViewController() {
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(SettingsLocalizedString("WQUSettingsProfiles"));
    _preview = pf::make<SettingsPreviewView>();
    _menuView->setPreview(_preview);
    pf::Ref<SettingsProfileViewController> self(this);
    // Weak references, because this object already owns the list through _menuView.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
    pf::Weak<SettingsProfileViewController> weak(this);
    // Registered before the first load below, so a change cannot slip in between the two. With no
    // object given, the notification counts whoever posts it. The block holds the screen weakly
    // and so does not keep it alive.
    _listObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXProfileListChangedNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto screen = weak.strongRef()) screen->_profileListChanged();
        });
    _profileListChanged();
}

// Unregisters the observer and detaches the list, which may outlive this object if something else
// still holds the menu view.
SettingsProfileViewController::~SettingsProfileViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_listObserver.get());
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

bool SettingsProfileViewController::isInstallationRestricted() {
    // Only an explicit "no" restricts; any other value, including one that says nothing either
    // way, leaves adding allowed.
    return profiles::effectiveValueForUIProfileInstallation() == profiles::kKRXSettingValueNo;
}

std::string SettingsProfileViewController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsProfileViewController::_profileListChanged() {
    // The snapshot is replaced before the reload, so the counts and rows the list then asks for
    // come from the same data.
    _installedProfiles = profiles::installedProfiles(profiles::kKRXProfileFilterInstalled);
    if (_menuView) _menuView->list()->reload();
}

std::optional<int32_t> SettingsProfileViewController::numberOfSectionsInList(GXListView&) {
    // With no profiles the second section is dropped altogether, and its divider with it.
    return _installedProfiles.empty() ? 1 : 2;
}

std::optional<int32_t> SettingsProfileViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kAddSection) return 1;
    if (section == kProfilesSection) return int32_t(_installedProfiles.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsProfileViewController::listSectionHeaderForSection(GXListView&,
                                                                                           int32_t section) {
    // An empty reference means no header: the divider belongs only between the add row and at
    // least one profile.
    if (section != kProfilesSection || _installedProfiles.empty()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsProfileViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    // Positions outside the snapshot give no item. With three profiles, rows 0 to 2 of the second
    // section are valid and row 3 falls through to the last branch.
    if (path.section() == kAddSection && path.row() == 0) {
        item->setText(SettingsLocalizedString("WQUSettingsAddProfile"));
        // Reflects the restriction at the moment the row is built; listDidSelectItemAtIndexPath
        // asks again, as it may have changed since.
        item->setDimmed(isInstallationRestricted());
    } else if (path.section() == kProfilesSection && path.row() >= 0 &&
               size_t(path.row()) < _installedProfiles.size()) {
        item->setText(_installedProfiles[size_t(path.row())].displayName);
    } else {
        return std::nullopt;
    }
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

bool SettingsProfileViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kAddSection && path->row() == 0) {
        // A refused selection still counts as handled; the sound is the only response.
        if (isInstallationRestricted()) {
            GXSoundHandler::playSound(kRefusedSound);
            return true;
        }
        _addProfile();
        return true;
    }
    // The same bounds as in listMenuItemForRowAtIndexPath, so a position without an item cannot
    // index past the snapshot.
    if (path->section() == kProfilesSection && path->row() >= 0 && size_t(path->row()) < _installedProfiles.size()) {
        _inspectProfile(_installedProfiles[size_t(path->row())]);
        return true;
    }
    return false;
}

void SettingsProfileViewController::_addProfile() {
    // The dialog is modal and the screen may be popped meanwhile; this reference keeps the object
    // valid for the stack() test that follows.
    pf::Ref<SettingsProfileViewController> protectedThis(this);
    // Cancel has the focus and is also the result of cancelling or of the dialog dismissing
    // itself, so only a chosen OK goes on.
    int64_t chosen = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            SettingsLocalizedString("WQUSettingsAddProfile"), SettingsLocalizedString("WQUSettingsAddProfileConfirmText"),
            SettingsLocalizedString("WQUSettingsAddProfileConfirmSubtext"), GXLocalizedString("Cancel"),
            GXLocalizedString("OK"), std::nullopt, kCancelAnswer, std::string("ProfileAddConfirm"), kCancelAnswer, true,
            kCancelAnswer);
    // The stack is looked at after the dialog because the screen may have left it while the
    // question was up.
    if (chosen == kCancelAnswer || !stack()) return;
    // The installation screen is made by name; without one registered nothing opens.
    if (pf::Ref<GXController> installation = SettingsScreens::makeScreen("SettingsProfileInstallationController"))
        stack()->pushController(installation);
}

void SettingsProfileViewController::_inspectProfile(const profiles::Profile& profile) {
    // The argument refers into _installedProfiles, which the next change notification replaces.
    // The inspector's constructor takes the profile by value, so its copy stays valid after that.
    if (stack()) stack()->pushController(pf::make<SettingsProfileInspectorViewController>(profile));
}
