#pragma once

#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

// Told the choice between automatic and manual configuration.
class SettingsNetworkAutoModeSelectionDelegate {
public:
    virtual void autoModeChosen(bool automatic, bool forDNS) = 0;

protected:
    ~SettingsNetworkAutoModeSelectionDelegate() = default;
};

// The two-row choice between automatic and manual configuration of an interface's address or of
// its DNS server. The automatic row can be refused (it is dimmed then and plays the limit sound).
class SettingsNetworkAutoModeViewController : public GXMenuController, public GXMenuListItemProvider {
public:
    SettingsNetworkAutoModeViewController(bool automatic, bool wireless, bool forDNS,
                                          pf::IWeak<SettingsNetworkAutoModeSelectionDelegate> delegate);

    bool shouldDisableAuto() const { return _shouldDisableAuto; }
    void setShouldDisableAuto(bool disable);
    bool forWireless() const { return _forWireless; }
    bool forDNS() const { return _forDNS; }

    int64_t itemCount() override { return 2; }
    std::optional<std::string> titleForRow(int64_t row) override;
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    void itemSelected(int64_t index) override;

protected:
    ~SettingsNetworkAutoModeViewController() override;
    // Subclasses that are their own delegate set it once they are made.
    void setAutoModeDelegate(pf::IWeak<SettingsNetworkAutoModeSelectionDelegate> delegate) {
        _delegate = std::move(delegate);
    }

    bool _forWireless;
    bool _useAuto;
    bool _forDNS;

private:
    pf::IWeak<SettingsNetworkAutoModeSelectionDelegate> _delegate;
    bool _shouldDisableAuto = false;
};
