#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextField.h"

#include <cstdint>
#include <optional>
#include <string>

class GXImageProxy;
class GXMediaMenuView;
class GXTextEntryController;
class SettingsPreviewView;
namespace pf {
class Notification;
}

// Preferences of the shell's domain the General screen reads and the demo switches write.
inline constexpr const char* kSettingsEnableFeatureEnablerKey = "EnableFeatureEnabler";
inline constexpr const char* kSettingsInRetailChannelDemoModeKey = "InRetailChannelDemoMode";
inline constexpr const char* kSettingsDownloadRetailDemoMovieKey = "DownloadRetailDemoMovie";
inline constexpr const char* kSettingsDisableResumeKey = "DisableResume";
// Posted when the box's name changed; the General screen shows the new one.
inline constexpr const char* kSettingsUserDeviceNameNotification = "UserDeviceName";
// How long the restart's wait screen shows before the box restarts.
inline constexpr double kSettingsRestartDelaySeconds = 2.0;

// The General settings: up to 19 rows that open the system's settings screens (those of other
// features by class name, through SettingsScreens), show the box's name, Wi-Fi network, time
// zone, sleep timer and usage-data choice, cycle the sleep timer, restart the box and take
// feature codes. Store demo boxes lock most rows behind the box's store demo access sequence; the
// same sequence on About and Legal switches the store and channel demo modes, which reset the
// box's stores and restart it. Main thread.
class SettingsGeneralViewController : public GXViewController,
                                      public GXListViewDataSource,
                                      public GXListViewDelegate,
                                      public GXTextFieldDelegate {
public:
    // Screen rows; the feature-code and profiles rows come only when shown.
    enum Row : int32_t {
        kAboutRow = 0, kNameRow, kNetworkRow, kParentalRow, kRemotesRow, kBluetoothRow, kUpdatesRow, kTimeZoneRow,
        kSleepRow, kUsageRow, kLanguageRow, kRegionRow, kAccessibilityRow, kTroubleshootingRow, kLegalRow, kResetRow,
        kRestartRow, kFeatureCodesRow, kProfilesRow, kRowCount
    };
    enum PreviewImageType : int32_t { kPreviewNone = 0, kPreviewProduct = 1, kPreviewAccessibility = 2,
                                      kPreviewLanguage = 3, kPreviewBluetooth = 4 };

    static pf::Ref<SettingsGeneralViewController> init();
    SettingsGeneralViewController();
    // Makes the General category open this screen (SettingsScreens); start-up calls it.
    static void registerScreen();

    // The accessibility settings' picture for their row's preview; none keeps the product picture.
    static void setAccessibilityImageProxy(pf::IRef<GXImageProxy> proxy);

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }
    bool showFeatureEnablerByDefault() const { return _showFeatureEnablerByDefault; }
    bool showInverseDeviceID() const { return _showInverseDeviceID; }
    int32_t previewImageType() const { return _previewImageType; }

    // Screen row of a list row: past the fixed rows, the hidden feature-code row is skipped.
    int32_t _adjustIndexBasedOnHiddenItemsForIndex(int32_t index) const;
    bool _showsFeatureEnabler() const;
    std::string _sleepTimeoutString() const;
    // "<label> abcd efgh …", a line break after the fifth group; the label alone for none.
    static std::string _inverseDeviceIDText(const std::string& label, const std::string& identifier);

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool gxEventAction(GXEvent& event) override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;
    void textDidEndEditing(GXTextFieldControl& field) override;

    // The rows' operations.
    void _pushAbout();
    void _pushDeviceName();
    void _incrementSleepTimeout();
    void _restartSettingSelected();
    void _featureEnablerSelected();
    void _showInstalledProfiles();
    void _toggleShowInverseDeviceID();
    void _toggleRetailMode();
    void _toggleRetailChannelMode();
    void _enableRetailMode(bool on);

protected:
    ~SettingsGeneralViewController() override;

private:
    struct RowInfo;
    static const RowInfo& rowInfo(int32_t screenRow);
    void _setUp();
    GXListView* _list() const;
    int32_t _selectedScreenRow() const;
    void _reload(pf::Notification* notification = nullptr);
    void _performRow(int32_t screenRow);
    void _pushScreenNamed(const char* className, bool withSound);
    std::optional<std::string> _rightText(int32_t screenRow) const;

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<GXTextEntryController> _featureCodeController;
    bool _showFeatureEnablerByDefault = false;
    bool _showInverseDeviceID = false;
    int32_t _previewImageType = kPreviewNone;
};
