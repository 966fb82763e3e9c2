#pragma once

#include "platform/services/KRXConfigurationProfileService.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXMediaMenuView;
class SettingsPreviewView;

// General's configuration-profile list: a row that adds a profile, and under a divider one row per
// installed profile, which opens its inspector. Follows the profile service's list changes. Main
// thread.
class SettingsProfileViewController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Section : int32_t { kAddSection = 0, kProfilesSection };

    SettingsProfileViewController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    const std::vector<KRXConfigurationProfileService::Profile>& installedProfiles() const { return _installedProfiles; }
    // Whether the restriction on installing from the screens is in force.
    static bool isInstallationRestricted();

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

    void _addProfile();
    void _inspectProfile(const KRXConfigurationProfileService::Profile& profile);

protected:
    ~SettingsProfileViewController() override;

private:
    void _profileListChanged();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<KRXConfigurationProfileService::Profile> _installedProfiles;
    pf::Ref<pf::Object> _listObserver;
};
