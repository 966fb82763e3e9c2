#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaMenuView;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// The audio and video settings: eleven rows for music repeat, Sound Check, interface sounds,
// where playlists show, Dolby Digital output, audio quality, the default audio and subtitle
// languages, overscan, the HDMI colour format and the TV resolution. Seven change in place; four
// open a chooser. Every value is read afresh from the settings facade or the display manager on
// each reload; in store demo mode the rows only refuse. Main thread.
class SettingsAudioVideoController : public GXViewController,
                                     public GXListViewDataSource,
                                     public GXListViewDelegate {
public:
    enum Row : int32_t {
        kMusicRepeatRow = 0, kSoundCheckRow, kSoundEffectsRow, kShowPlaylistsRow, kDolbyDigitalRow,
        kAudioQualityRow, kAudioLanguageRow, kSubtitleLanguageRow, kOverscanRow, kHDMIOutputRow,
        kTVResolutionRow, kRowCount
    };

    static pf::Ref<SettingsAudioVideoController> init();
    SettingsAudioVideoController();
    // Makes the audio and video category open this screen (SettingsScreens); start-up calls it.
    static void registerScreen();

    // The value a press of the Dolby Digital row stores: Auto, then On, then Off, then Auto.
    static int64_t nextAudioFormat(int64_t format);
    // The overscan override flips between 0 and 1; anything else is written back as it is.
    static int64_t nextOverscanMode(int64_t mode);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;

    // The rows' operations, rows 0 to 10.
    void _musicRepeatModeSettingSelected();
    void _soundCheckSettingSelected();
    void _soundEffectsSettingSelected();
    void _showPlaylistsSettingSelected();
    void _DolbyDigitalSettingSelected();
    void _audioOutputQualitySelected();
    void _audioLanguageSettingSelected();
    void _subtitleLanguageSettingSelected();
    void _overscanSelected();
    void _HDMIOutputSettingSelected();
    void _tvResolutionSelected();

    void _reloadListForSettingsChange(pf::Notification* notification = nullptr);
    static std::string _localizedApplianceString(const std::string& key);

protected:
    ~SettingsAudioVideoController() override;

private:
    struct RowInfo;
    static const RowInfo& rowInfo(int32_t row);
    void _setUp();
    void _performRow(int32_t row);
    std::string _valueForRow(int32_t row) const;
    void _push(pf::Ref<GXController> screen);

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
};
