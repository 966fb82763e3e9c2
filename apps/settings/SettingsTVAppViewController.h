#pragma once

#include "apps/settings/SettingsAppViewController.h"

#include <cstdint>

class SettingsWatchListSettingsInterface;

// The page of the TV channel: the channel page, and while a store account is signed in a
// preferences section between its restriction and privacy sections, with the watch-list
// service's private mode, clearing the play history, and location services. The watch-list rows
// act only once the settings were fetched from the service. Main thread.
class SettingsTVAppViewController final : public SettingsAppViewController {
public:
    static constexpr const char* kClassName = "SettingsTVAppViewController";
    enum Section : int32_t { kRestrictionsSection = 0, kPreferencesSection = 1, kPrivacySection = 2 };

    explicit SettingsTVAppViewController(pf::Ref<GXMerchant> merchant);
    static pf::Ref<SettingsTVAppViewController> initWithMerchant(pf::Ref<GXMerchant> merchant);
    static void registerScreen();

    bool didFetchConfiguration() const { return _didFetchConfiguration; }
    // The logical section a shown one stands for.
    int32_t _sectionForSection(int32_t section) const;

    pf::Ref<GXMenuItem> _privateModeMenuItem();
    pf::Ref<GXMenuItem> _clearHistoryMenuItem();
    pf::Ref<GXMenuItem> _locationServicesMenuItem();
    // Reloads the list on the main queue.
    void _settingsDidChange();

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

private:
    ~SettingsTVAppViewController() override;
    void synchronizeSettings();
    void runClearHistoryDialog();

    SettingsWatchListSettingsInterface* _settings = nullptr;  // installed for the program's life
    uint64_t _changeObserver = 0;
    bool _didFetchConfiguration = false;
};
