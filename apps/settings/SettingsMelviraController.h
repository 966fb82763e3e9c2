#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class KRXSliderMenuItemView;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The wireless display settings: the receiver on or off, conference-room display, whether
// playback prefers the cloud, the box's name and the security screen, and below a divider the
// speakers the box's sound can go to, the one in use marked with its volume. Speakers are looked
// for only while the screen is shown; store demo boxes have no speaker section. Main thread.
class SettingsMelviraController : public GXViewController,
                                  public GXListViewDataSource,
                                  public GXListViewDelegate {
public:
    // The items of the first section; the conference-room item is left out while restrictions
    // hide it.
    enum Item : int32_t { kOlventItem = 0, kCRDModeItem, kPreferCloudItem, kNameItem, kSecurityItem, kItemCount };
    static constexpr size_t kRowCacheLimit = 100;

    static pf::Ref<SettingsMelviraController> init();
    SettingsMelviraController();
    // Makes the wireless display category open this screen (SettingsScreens); start-up calls it.
    static void registerScreen();

    bool speakersEnabled() const { return _speakersEnabled; }
    const std::vector<pf::Value>& sortedSpeakers() const { return _sortedSpeakers; }
    const pf::Value& selectedSpeakerInfo() const { return _selectedSpeakerInfo; }
    bool selectedSpeakerIsConnecting() const { return _selectedSpeakerIsConnecting; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    // The item a row of the first section shows.
    int32_t _itemForRow(int32_t row) const;
    bool _crdModeItemHidden() const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;

    pf::Ref<GXControl> _settingsItemForRow(int32_t row);
    pf::Ref<GXControl> _speakerItemForRow(int32_t row);
    void _handleSettingsItemSelectedForRow(int32_t row);
    void _handleSpeakerItemSelectedForRow(int32_t row);

    void _reloadOlventSpeakers(pf::Notification* notification);
    void _speakerWillBeSelected(pf::Notification* notification);
    void _speakerWasSelected(pf::Notification* notification);
    void _speakerSelectionWasCanceled(pf::Notification* notification);
    void _CRDPreferenceChanged(pf::Notification* notification);

protected:
    ~SettingsMelviraController() override;

private:
    void _setUp();
    void _reload();
    std::optional<std::string> _focusTextForItem(int32_t item) const;
    std::optional<std::string> _speakerFocusText() const;
    void _pushCRDMode();

    bool _speakersEnabled = false;
    std::vector<pf::Value> _sortedSpeakers;
    pf::Value _selectedSpeakerInfo;
    bool _selectedSpeakerIsConnecting = false;
    // Speaker rows by the speaker's identifier ("default" for the box's own output), kept across
    // reloads; cleared when it would grow past its limit.
    std::map<std::string, pf::Ref<KRXSliderMenuItemView>> _rowItemCache;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
};
