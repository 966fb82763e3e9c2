#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaMenuView;
class GXOptionDialog;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The Remotes settings: pairing the box with the maker's remote, learning other infrared remotes
// (renaming, re-learning and deleting them) and pairing remote-control apps. It keeps nothing of
// its own: every reload reads the learned remotes and pairing from the receiver and the remote
// apps from the Tapdeck manager. Main thread.
class SettingsRemoteControlController : public GXViewController,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate {
public:
    // The logical sections; a visible section is mapped to one by skipping the absent.
    enum Section : int32_t { kMainSection = 0, kRemoteAppsSection, kLearnedRemotesSection };

    SettingsRemoteControlController();
    // Makes General's remote-control row open this screen; start-up calls it.
    static void registerScreen();
    // Registers the remote-name typing history and fills it with the learned remotes' names.
    static void initialize();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    Section logicalSection(int32_t visibleSection) const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsRemoteControlController() override;

private:
    void _pairingUpdate(pf::Notification* notification = nullptr);
    void _reload();
    bool _showOtherRemotesSectionDivider() const;
    bool _havePairableRemotes() const;
    bool _havePairedRemotes() const;
    bool _showPairableOrPairedRemotes() const;

    void _handleZeltoRemoteSettingSelected();
    void _handleRemoteAppItemSelected();
    void _handlePairedRemoteSettingSelectedAtRow(int32_t row);
    void _handle3rdPartyRemoteSettingSelectedAtRow(int32_t row);
    void _openingMessageOptionSelected(GXOptionDialog& dialog);
    void _learnRemoteOptionSelected(GXOptionDialog& dialog);
    void _removePairedRemoteDialogOptionSelected(GXOptionDialog& dialog);

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
};
