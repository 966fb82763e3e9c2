#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>

class GXMediaMenuView;
class GXMerchant;

// The appliance whose categories hold the shared-photo channel's two modes.
inline constexpr const char* kSettingsInternetApplianceIdentifier = "com.zelto.dorvane.appliance.internet";
// The shared-photo channel's merchant identifier.
inline constexpr const char* kSettingsFotorillIdentifier = "fotorill";

// The shared-photo channel's restrictions: whether the channel shows, asks or hides on the main
// menu, and whether invitations to shared albums show. It asks for no passcode: the main-menu
// settings that lead here already did while restrictions are on. Main thread.
class SettingsParentalFotorillController : public GXViewController,
                                           public GXListViewDataSource,
                                           public GXListViewDelegate {
public:
    explicit SettingsParentalFotorillController(pf::Ref<GXMerchant> merchant);

    GXMerchant* merchant() const { return _merchant.get(); }
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    // The category of the channel's own mode and of its invitations' mode: the channel's
    // identifier, the shared-photo channel's own while the channel is not there.
    std::string channelCategory() const;
    std::string invitationCategory() const { return channelCategory() + ".invitation"; }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~SettingsParentalFotorillController() override;

private:
    int32_t _storedMode(const std::string& category) const;
    // A stored ask reads as show while restrictions are off.
    int32_t _shownMode(const std::string& category) const;
    void _advance(const std::string& category, bool accessControlled);
    std::string _title() const;

    pf::Ref<GXMerchant> _merchant;
    pf::Ref<GXMediaMenuView> _menuView;
};
