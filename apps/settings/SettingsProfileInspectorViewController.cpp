/*
 * Shows one profile as a two-row list: a row that removes it and a row with its details. The
 * constructor fills the details once from its own copy of the profile; after that the list asks
 * this object for rows and reports selections to it. Selecting removal ends in _removeProfile,
 * either directly or, when a passcode is required, after a pushed passcode screen announces
 * success. The observers in _passcodeObservers exist only while that answer is awaited, and
 * _stopWaitingForPasscode is the one place that drops them.
 */
#include "apps/settings/SettingsProfileInspectorViewController.h"

#include "apps/settings/SettingsMetadataView.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace profiles = KRXConfigurationProfileService;

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kLockedSound = 9;
constexpr float kInfoPadding = 28;

}  // namespace

SettingsProfileInspectorViewController::SettingsProfileInspectorViewController(profiles::Profile profile)
    : _profile(std::move(profile)) {
    _menuView = pf::make<GXMediaMenuView>();
    // The parameter has been moved from by now, so the body has to read _profile.
    _menuView->setTitle(_profile.displayName);
    _preview = pf::make<SettingsPreviewView>();
    _menuView->setPreview(_preview);
    _infoView = pf::make<SettingsMetadataView>();
    _infoView->setWrapValueText(true);
    _infoView->setHorizontalPadding(GXScaleWidthToScreen(kInfoPadding));
    // Writes into _infoView, so it must come after that view is made.
    _updateMetadata();
    pf::Ref<SettingsProfileInspectorViewController> self(this);
    // The list gets weak references only: this object holds the list through _menuView, and strong
    // ones would close a cycle.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
}

// The menu view is reference counted and may outlive this object, so its list is told to stop
// asking here for rows and selections.
SettingsProfileInspectorViewController::~SettingsProfileInspectorViewController() {
    _stopWaitingForPasscode();
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

std::string SettingsProfileInspectorViewController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

// Appends in pairs, so entry i of labels belongs to entry i of values; neither vector is cleared
// first. Signed status, install date and payload are added for every profile, description and
// organization only when set, which gives three to five pairs.
void SettingsProfileInspectorViewController::_metadataForProfile(const profiles::Profile& profile,
                                                                 std::vector<std::string>* labels,
                                                                 std::vector<std::string>* values) {
    auto add = [&](const char* label, std::string value) {
        labels->push_back(SettingsLocalizedString(label));
        values->push_back(std::move(value));
    };
    add("WQUSettingsSignedUnsignedStatus", profile.signerSummary.value_or(SettingsLocalizedString("WQUSettingsUnsigned")));
    if (profile.description) add("WQUSettingsProfileInspectorDescription", *profile.description);
    if (profile.organization) add("WQUSettingsProfileInspectorOrganization", *profile.organization);
    add("WQUSettingsProfileInspectorInstallDate", stringFromDateWithSkeleton(profile.installDate, "MMddyyyy"));
    std::string payloads;
    // The newline goes in front of a summary once there is text already: "Wi-Fi" and "Mail" become
    // "Wi-Fi\nMail", with nothing trailing. A profile without summaries still gets its payload
    // label, with an empty value.
    for (const std::string& summary : profile.payloadSummaries) payloads += (payloads.empty() ? "" : "\n") + summary;
    add("WQUSettingsProfileInspectorPayload", payloads);
}

void SettingsProfileInspectorViewController::_updateMetadata() {
    std::vector<std::string> labels, values;
    _metadataForProfile(_profile, &labels, &values);
    std::vector<pf::Value> shown(values.begin(), values.end());
    _infoView->setValuesForLabels(shown, labels);
}

std::optional<int32_t> SettingsProfileInspectorViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // kRowCount stands last in the enum and so equals the number of rows before it, here 2.
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsProfileInspectorViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.row() == kRemoveRow) {
        auto item = GXMenuItem::control();
        item->setText(SettingsLocalizedString("WQUSettingsProfileInspectorRemove"));
        // The refusal does not rest on the dimming: listDidSelectItemAtIndexPath tests locked
        // itself.
        item->setDimmed(_profile.locked);
        return pf::Ref<GXControl>(item);
    }
    if (path.row() == kInfoRow) return pf::Ref<GXControl>(_infoView);
    return std::nullopt;
}

bool SettingsProfileInspectorViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // The information row has no action but counts as handled.
    if (path->row() == kInfoRow) return true;
    if (path->row() != kRemoveRow) return false;
    if (_profile.locked) {
        GXSoundHandler::playSound(kLockedSound);
        return true;
    }
    GXSoundHandler::playSound(kSelectionSound);
    if (SettingsUtilities::passcodeRequired()) _askForPasscodeThenRemove();
    else _removeProfile();
    return true;
}

void SettingsProfileInspectorViewController::_removeProfile() {
    // Removing the profile and leaving the stack may both drop references to this screen; this one
    // keeps it alive until the method returns.
    pf::Ref<SettingsProfileInspectorViewController> protectedThis(this);
    // The list below follows the service's change announcement.
    if (!profiles::removeProfileWithUUID(_profile.uuid)) return;
    // Reached only after a successful removal, so a failed one leaves the screen open. It names
    // this controller instead of taking whatever is on top.
    if (stack()) stack()->removeController(pf::Ref<GXController>(this));
}

void SettingsProfileInspectorViewController::_askForPasscodeThenRemove() {
    // Drops the pair left from an earlier request; with two pairs registered, one success would be
    // answered twice.
    _stopWaitingForPasscode();
    // Fails closed: without a passcode screen nothing is removed.
    auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
    pf::Ref<GXController> passcode =
        passcodes ? passcodes->passcodeControllerWithTitlePromptModeHideDigitsUserInfo(
                        GXLocalizedString("GXParentalControlsPasscodeEnterTitle"),
                        GXLocalizedString("GXParentalControlsPasscodeEnterPrompt"), 0, true, pf::Value())
                  : nullptr;
    // Returns before anything is registered, so there are no observers to take back.
    if (!passcode || !stack()) return;
    // The notification center holds the blocks, and a strong reference in them would keep this
    // screen alive for as long as they are registered.
    pf::Weak<SettingsProfileInspectorViewController> weak(this);
    auto center = pf::NotificationCenter::defaultCenter();
    // Passing the passcode screen as the object limits this to its own announcements. Both
    // observers are in place before the push, so no answer can come too early.
    _passcodeObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXPasscodeSuccessfullyEnteredNotification, passcode.get(), nullptr, [weak](pf::Notification*) {
            if (auto self = weak.strongRef()) {
                // The wait ends before the removal starts, so a repeated announcement finds no
                // observer.
                self->_stopWaitingForPasscode();
                self->_removeProfile();
            }
        }));
    _passcodeObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXPasscodeEntryCanceledNotification, passcode.get(), nullptr, [weak](pf::Notification*) {
            if (auto self = weak.strongRef()) self->_stopWaitingForPasscode();
        }));
    stack()->pushController(passcode);
}

void SettingsProfileInspectorViewController::_stopWaitingForPasscode() {
    // Clearing the vector alone would not unregister anything; each observer is first taken from
    // the center. With none registered this does nothing, so it may be called at any time.
    for (const auto& observer : _passcodeObservers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    _passcodeObservers.clear();
}
