/*
 * Shows the automatic and manual rows and passes the chosen one to a weakly held delegate,
 * together with whether the choice concerns DNS. Row 0 stands for automatic and row 1 for manual
 * throughout, in the titles, the preselection and the handling of a press.
 */
#include "settings/network/SettingsNetworkAutoModeViewController.h"

#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSoundRefused = 17;

}  // namespace

SettingsNetworkAutoModeViewController::SettingsNetworkAutoModeViewController(
    bool automatic, bool wireless, bool forDNS, pf::IWeak<SettingsNetworkAutoModeSelectionDelegate> delegate)
    : _forWireless(wireless), _useAuto(automatic), _forDNS(forDNS), _delegate(std::move(delegate)) {
    setUseCenteredLayout(true);
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    // The datasource is set before the reload and the selection made after it, so that the list
    // has its rows when one is selected.
    list()->reload();
    setSelectedItem(automatic ? 0 : 1);
    setTitle(GXLocalizedString(forDNS ? "NetworkSetupDNSTitle" : "NetworkSetupIPConfigTitle"));
    setPrimaryInfoText(GXLocalizedString(forDNS ? "NetworkSetupDNSConfigPromptText" : "NetworkSetupIPConfigPromptText"));
}

SettingsNetworkAutoModeViewController::~SettingsNetworkAutoModeViewController() = default;

void SettingsNetworkAutoModeViewController::setShouldDisableAuto(bool disable) {
    _shouldDisableAuto = disable;
    // Rows are dimmed only while they are made, so a changed flag needs new rows.
    list()->reload();
}

std::optional<std::string> SettingsNetworkAutoModeViewController::titleForRow(int64_t row) {
    return GXLocalizedString(row == 0 ? "NetworkSetupDHCPConfig" : "NetworkSetupManualConfig");
}

pf::Ref<GXControl> SettingsNetworkAutoModeViewController::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(titleForRow(row).value_or(""), item->centeredTextAttributes());
    if (row == 0 && _shouldDisableAuto) item->setDimmed(true);
    return item;
}

void SettingsNetworkAutoModeViewController::itemSelected(int64_t index) {
    // A refused press leaves _useAuto as it was and does not reach the delegate.
    if (index == 0 && _shouldDisableAuto) {
        GXSoundHandler::playSound(kSoundRefused);
        return;
    }
    _useAuto = index == 0;
    if (auto delegate = _delegate.strongRef()) delegate->autoModeChosen(_useAuto, _forDNS);
}
