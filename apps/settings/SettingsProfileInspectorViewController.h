#pragma once

#include "platform/services/KRXConfigurationProfileService.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXMediaMenuView;
class SettingsMetadataView;
class SettingsPreviewView;

// One installed configuration profile: a row that removes it (refused for a locked profile; after
// the passcode while restrictions are on) and what it tells of itself. Main thread.
class SettingsProfileInspectorViewController : public GXViewController,
                                               public GXListViewDataSource,
                                               public GXListViewDelegate {
public:
    enum Row : int32_t { kRemoveRow = 0, kInfoRow, kRowCount };

    explicit SettingsProfileInspectorViewController(KRXConfigurationProfileService::Profile profile);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsMetadataView* infoView() const { return _infoView.get(); }
    const KRXConfigurationProfileService::Profile& profile() const { return _profile; }
    // The label keys and values the information row shows, in order.
    static void _metadataForProfile(const KRXConfigurationProfileService::Profile& profile,
                                    std::vector<std::string>* labels, std::vector<std::string>* values);

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsProfileInspectorViewController() override;

private:
    void _updateMetadata();
    void _removeProfile();
    // Removes the profile once the passcode is typed; nothing when the user leaves without it.
    void _askForPasscodeThenRemove();
    void _stopWaitingForPasscode();

    KRXConfigurationProfileService::Profile _profile;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<SettingsMetadataView> _infoView;
    std::vector<pf::Ref<pf::Object>> _passcodeObservers;
};
