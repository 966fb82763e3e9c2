/*
 * Shows a switch for sending usage data and a row that opens the privacy statement. The switch
 * reads and writes the crash-reporting setting of the settings facade, and after a change the
 * visible row is updated in place without a reload. Where the switch is fixed, the row is dimmed
 * and a selection plays a sound without touching the setting. The privacy flow is looked up once,
 * in the constructor, and supplies both the second row's title and icon and the screen it pushes.
 */
#include "apps/settings/SettingsAnalyticsViewController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"
#include "system/setup/ZQPrivacySplashController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSwitchRow = 0;
constexpr int32_t kPrivacyRow = 1;
// The first sound goes with a change of the switch, the second with a press on a switch that is
// fixed.
constexpr int32_t kSelectionSound = 1;
constexpr int32_t kFixedSound = 16;

// The data is always sent by internal builds and never by demonstration boxes.
bool switchIsFixed() { return KRXDevice::runningAnInternalBuild() || KRXDevice::isStoreDemoMode(); }

std::string stateText(bool enabled) {
    return SettingsLocalizedString(enabled ? "WQUSettingUsageOptedIn" : "WQUSettingUsageOptedOut");
}

}  // namespace

void SettingsAnalyticsViewController::registerScreen() {
    SettingsScreens::registerScreen(kClassName, [] { return pf::Ref<GXController>(pf::make<SettingsAnalyticsViewController>()); });
}

SettingsAnalyticsViewController::SettingsAnalyticsViewController() {
    // If the bundle is not found, _privacyFlow stays empty, so the code for the privacy row tests
    // it before use.
    if (pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(kPrivacyBundle))
        _privacyFlow = ZQPrivacyFlow::flowWithBundle(*bundle);
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingToggleUsageOptIn"), _mediaMenuView, _preview);
}

SettingsAnalyticsViewController::~SettingsAnalyticsViewController() { SettingsTearDownMenuScreen(_mediaMenuView); }

std::string SettingsAnalyticsViewController::accessibilityLabel() const { return _mediaMenuView->accessibilityLabel(); }

std::optional<int32_t> SettingsAnalyticsViewController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> SettingsAnalyticsViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The 2 covers kSwitchRow and kPrivacyRow; other sections are empty.
    return section == 0 ? 2 : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAnalyticsViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (path.row() == kSwitchRow) {
        item->setText(SettingsLocalizedString("WQUSettingToggleUsageOptIn"));
        item->setRightJustifiedText(stateText(KRXSettingsFacade::sharedInstance()->crashReportingEnabled()));
        // This sets the look of the row; the selection method asks switchIsFixed() again before it
        // changes anything, so both places have to use the same test.
        item->setDimmed(switchIsFixed());
    } else if (path.row() == kPrivacyRow && _privacyFlow) {
        item->setText(_privacyFlow->localizedButtonTitle());
        // The icon is optional, and the row gets its own reference to it.
        if (KRXImage* icon = _privacyFlow->buttonIcon()) item->setImage(pf::Ref<KRXImage>(icon));
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsAnalyticsViewController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->row() == kSwitchRow) {
        // This test has to come before the write below, or a press would change the setting on a
        // device where it is fixed. The press returns true, as a working switch does.
        if (switchIsFixed()) {
            GXSoundHandler::playSound(kFixedSound);
            return true;
        }
        GXSoundHandler::playSound(kSelectionSound);
        auto facade = KRXSettingsFacade::sharedInstance();
        // The new value is worked out once and used for both the store and the text, so they
        // agree: from true, false is stored and the row shows the opted-out text.
        const bool enabled = !facade->crashReportingEnabled();
        facade->setCrashReportingEnabled(enabled);
        // The cast gives null when no menu item is visible at this path. Nothing is lost then,
        // since a row built later reads the stored setting.
        if (auto* item = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*path))) item->setRightJustifiedText(stateText(enabled));
        return true;
    }
    // Without a flow or a stack there is nothing to push, and the selection falls through to
    // false.
    if (path->row() == kPrivacyRow && _privacyFlow && stack()) {
        stack()->pushController(ZQPrivacySplashController::initWithFlow(_privacyFlow));
        return true;
    }
    return false;
}

bool SettingsAnalyticsViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    std::optional<std::string> text;
    // The explanation belongs to the switch; for the privacy row or a null path the pane is given
    // no text.
    if (path && path->row() == kSwitchRow) text = SettingsLocalizedString("CrashReportPermissionSettingsText");
    _preview->setInstructionTextWithAttributes(std::move(text), GXThemeInfo::sharedTheme()->promptTextAttributes());
    return false;
}
