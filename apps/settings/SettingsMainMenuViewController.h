#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>
#include <vector>

class GXApplianceInfo;
class GXMediaMenuView;
class SettingsPreviewView;

// The movies appliance, whose "movie-trailers" category holds the trailers channel's mode.
inline constexpr const char* kSettingsMoviesApplianceIdentifier = "com.zelto.dorvane.appliance.movies";

// Every appliance the main menu can show, with its mode: shown, asking for the passcode, or
// hidden. Select on a plain row advances the mode; a channel with settings of its own opens them
// instead. The list follows the main menu's appliances (SettingsMainMenuAppliancesInterface);
// without one installed it stays empty. Main thread.
class SettingsMainMenuViewController : public GXViewController,
                                       public GXListViewDataSource,
                                       public GXListViewDelegate {
public:
    // Under "SettingsMainMenuViewController" in the Settings screens.
    static void registerScreen();
    static const char* AppliancesBinding() { return "AppliancesBinding"; }

    SettingsMainMenuViewController();

    const std::vector<pf::Ref<GXApplianceInfo>>& appliances() const { return _appliances; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* preview() const { return _preview.get(); }

    void updateBoundAppliances(std::vector<pf::Ref<GXApplianceInfo>> bound);
    void controlWasActivated() override;

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~SettingsMainMenuViewController() override;

private:
    void _updateAppliances(std::vector<pf::Ref<GXApplianceInfo>> bound);
    void _updateAppliancesList(std::vector<pf::Ref<GXApplianceInfo>> bound);
    int32_t _accessModeForAppliance(const GXApplianceInfo& appliance) const;
    // Whether the row leads to a settings screen rather than cycling its mode, and that screen
    // (null when it cannot be made: the row then opens nothing).
    struct SettingsScreen {
        bool leadsToScreen = false;
        pf::Ref<GXController> screen;
    };
    SettingsScreen _settingsScreenForAppliance(const pf::Ref<GXApplianceInfo>& appliance);
    pf::Ref<SettingsPreviewView> _previewForAppliance(const GXApplianceInfo& appliance);
    const GXApplianceInfo* _applianceAt(const pf::IndexPath* path) const;

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<pf::Ref<GXApplianceInfo>> _appliances;
    uint64_t _binding = 0;
};
