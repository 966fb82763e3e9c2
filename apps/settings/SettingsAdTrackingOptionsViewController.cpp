/*
 * Shows three rows for radio advertising: the opt-in state, the identifier reset and an
 * explanation. The rows are built from the Advertising object whenever the list asks for them, and
 * a selection writes back through that same object, so the page keeps no copy of the state. After
 * the opt-in is switched, the list is reloaded and the text follows. The reset runs later, from
 * the answer to a confirmation dialog. The constructor hands the view and the preview to the
 * shared menu set-up, and the destructor takes the view down again.
 */
#include "apps/settings/SettingsAdTrackingOptionsViewController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioUtilites.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

// Holds no state: each call looks up the process-wide client again, so a read gives what the
// client reports at that moment.
class RadioClientAdvertising final : public SettingsAdTrackingOptionsViewController::Advertising {
public:
    bool admoraOptInStatus() override { return KRXRadioDataClient::radioDataClient()->admoraOptInStatus(); }
    void setAdmoraOptInStatus(bool optedIn) override { KRXRadioDataClient::radioDataClient()->setAdmoraOptInStatus(optedIn); }
    void resetAdvertisingIdentifier() override { KRXRadioDataClient::radioDataClient()->resetAdvertisingIdentifier(); }
};

}  // namespace

void SettingsAdTrackingOptionsViewController::registerScreen() {
    // The factory passes no argument, so a page made through the registry uses the radio client's
    // advertising.
    SettingsScreens::registerScreen(kClassName, [] {
        return pf::Ref<GXController>(pf::make<SettingsAdTrackingOptionsViewController>());
    });
}

// A null argument is replaced here, which is why the other methods use _advertising without a
// check. The test of the pointer comes before the move, so the argument is still intact when it is
// looked at.
SettingsAdTrackingOptionsViewController::SettingsAdTrackingOptionsViewController(std::shared_ptr<Advertising> advertising)
    : _advertising(advertising ? std::move(advertising) : std::make_shared<RadioClientAdvertising>()) {
    // Both view members are still empty at this point and are used unchecked by the methods below,
    // so this call has to stay in the constructor.
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingRadioAdTracking"), _mediaMenuView, _preview);
}

SettingsAdTrackingOptionsViewController::~SettingsAdTrackingOptionsViewController() {
    // Members are destroyed after this body, so the view still exists while it is taken down.
    SettingsTearDownMenuScreen(_mediaMenuView);
}

std::string SettingsAdTrackingOptionsViewController::accessibilityLabel() const {
    return _mediaMenuView->accessibilityLabel();
}

std::optional<int32_t> SettingsAdTrackingOptionsViewController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> SettingsAdTrackingOptionsViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The 3 has to match the Row values; a new row needs this count, a case that builds it and a
    // case that selects it.
    return section == 0 ? 3 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAdTrackingOptionsViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    switch (path.row()) {
        case kOptInRow:
            item->setText(SettingsLocalizedString("WQUSettingRadioAdSetting"));
            // The state is read while the row is built, so a change shows only once the row is
            // built again.
            item->setRightJustifiedText(SettingsLocalizedString(_advertising->admoraOptInStatus() ? "WQUSettingRadioAdmoraOptedIn"
                                                                                             : "WQUSettingRadioAdmoraOptedOut"));
            break;
        case kResetRow: item->setText(SettingsLocalizedString("WQUSettingRadioAdTrackingResetButtonTitle")); break;
        case kLearnMoreRow:
            item->setText(SettingsLocalizedString("WQUSettingRadioAdTrackingLearnMore"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            break;
        // This is an answer that holds no control, which is not the same as an empty optional.
        default: return pf::Ref<GXControl>();
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsAdTrackingOptionsViewController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    switch (path->row()) {
        case kOptInRow:
            // Writes the opposite of the current state, so true becomes false. The reload has to
            // come after the write, because the rebuilt row reads the state back from the same
            // object.
            _advertising->setAdmoraOptInStatus(!_advertising->admoraOptInStatus());
            list.reload();
            return true;
        case kResetRow: {
            // The dialog's callback gets its own share of the object and does not capture the
            // page, so an answer that comes after the page is gone still has something valid to
            // call.
            std::shared_ptr<Advertising> advertising = _advertising;
            KRXRadioUtilites::presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
                "ResetAdIdentifier", SettingsLocalizedString("WQUSettingRadioAdTrackingResetMessage"), std::nullopt,
                SettingsLocalizedString("WQUSettingRadioAdTrackingResetDismiss"),
                SettingsLocalizedString("WQUSettingRadioAdTrackingResetConfirm"), [advertising](bool confirmed) {
                    // A false answer leaves the identifier as it is.
                    if (confirmed) advertising->resetAdvertisingIdentifier();
                });
            return true;
        }
        case kLearnMoreRow:
            (void)GXOptionAlertControl::postAlertWithTitlePrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifier(
                SettingsLocalizedString("WQUSettingRadioAdTrackingLearnMore"), std::nullopt,
                SettingsLocalizedString("WQUSettingRadioAdTrackingLearnMoreDetails"), GXLocalizedString("OK"), std::nullopt,
                std::nullopt, 0, std::string("SettingsAdTrackingLearnMore"));
            return true;
        default: return false;
    }
}

bool SettingsAdTrackingOptionsViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    std::optional<std::string> text;
    // The other rows and a null path leave the text empty, and the call below is made for them
    // too, so the pane is told that the opt-in description no longer applies.
    if (path && path->row() == kOptInRow) text = SettingsLocalizedString("WQUSettingRadioAdLimitDescription");
    _preview->setInstructionTextWithAttributes(std::move(text), GXThemeInfo::sharedTheme()->promptTextAttributes());
    return false;
}
