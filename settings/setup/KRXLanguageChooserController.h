#pragma once

#include "settings/setup/TVPeripheralManagerUI.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class GXHorizontalDividerControl;
class GXMenuView;
class GXTextControl;
namespace pf {
class Timer;
}

// The resource naming the rows' order, and its key.
inline constexpr const char* kKRXLanguageChooserSortOrderResource = "KRXLanguageChooserControllerSortOrderData";
inline constexpr const char* kKRXLanguageChooserSortedKeysKey = "SortedLanguageNameKeys";

// Chooses the box's interface language among the system's languages, "English" first unless the
// sort-order file says otherwise. In Settings it is a plain menu; out of box it is the set-up's
// first screen: the product picture above the list, a prompt under it redrawn in the focused
// row's language, Bluetooth keyboards found meanwhile are paired with a shown PIN while it is on
// the stack, and three presses of Play/Pause within 2.75 s switch the screen reader on.
// Choosing shows a wait screen and sets the language half a second later; in Settings the shell
// then restarts. Main thread.
class KRXLanguageChooserController : public GXViewController,
                                     public GXListViewDataSource,
                                     public GXListViewDelegate,
                                     public TVPeripheralManagerUIBluetoothDelegate {
public:
    static constexpr double kChoiceDelay = 0.5;
    static constexpr double kGestureWindow = 2.75;

    static pf::Ref<KRXLanguageChooserController> controlOOB();
    static pf::Ref<KRXLanguageChooserController> init() { return initWithOOBLayout(false); }
    static pf::Ref<KRXLanguageChooserController> initWithOOBLayout(bool oob);
    explicit KRXLanguageChooserController(bool oob);

    const std::vector<std::string>& languageKeys() const { return _languageKeys; }
    const std::map<std::string, std::string>& languageKeysAndPrompts() const { return _languageKeysAndPrompts; }
    bool isOOB() const { return _isOOB; }
    bool canBePopped() const { return _canBePopped; }
    void setCanBePopped(bool popped) { _canBePopped = popped; }
    bool useSaylineGreeting() const { return _useSaylineGreeting; }
    void setUseSaylineGreeting(bool use) { _useSaylineGreeting = use; }
    int32_t playButtonPressCount() const { return _playButtonPressCount; }
    bool scanningForBluetoothDevicesDisabled() const { return _scanningForBluetoothDevicesDisabled; }
    // Out of box, YES takes the pairing screens away and stops the discovery; NO starts it again.
    void setScanningForBluetoothDevicesDisabled(bool disabled);
    // Out of box, made when the chooser is pushed and dropped when it goes.
    TVPeripheralManagerUI* peripheralManager() const { return _peripheralManager.get(); }
    void setPeripheralManager(pf::Ref<TVPeripheralManagerUI> manager) { _peripheralManager = std::move(manager); }
    bool promptForAutomaticSetupDisabled() const { return _promptForAutomaticSetupDisabled; }
    void setPromptForAutomaticSetupDisabled(bool disabled);
    const std::optional<std::string>& highlightedLocalization() const { return _highlightedLocalization; }
    void setHighlightedLocalization(std::optional<std::string> localization);

    GXMenuView* menuView() const { return _menuView.get(); }
    GXListView* list() const;
    GXTextControl* setupPrompt() const { return _setupPrompt.get(); }
    GXTextControl* setupPromptDisclaimer() const { return _setupPromptDisclaimer.get(); }
    GXHorizontalDividerControl* setupPromptDivider() const { return _setupPromptDivider.get(); }

    // The keys in display order: "English", then the others with a name in the map's order,
    // ordered by the sort file's list when there is one (keys it does not name last).
    static std::vector<std::string> collectLanguageKeys(const std::map<std::string, std::string>& languages,
                                                        const std::optional<std::vector<std::string>>& sortOrder);
    // The sort file's keys; nullopt without a readable file (a broken one is logged).
    static std::optional<std::vector<std::string>> readSortOrder();

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // Every keyboard heard of is paired: connected first unless it already asks for a PIN.
    void peripheralManagerDeviceDiscovered(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) override;
    void peripheralManagerDeviceReadyToPair(TVPeripheralManagerUI& manager, const pf::BluetoothDevice& device) override;

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void wasPushed() override;
    void wasPopped() override;
    std::string accessibilityLabel() const override;
    std::string accessibilitySecondaryLabel() const override;
    std::string accessibilityLanguage() const override { return _accessibilityLanguage; }

protected:
    ~KRXLanguageChooserController() override;

private:
    // Out of box: the prompt's key and whether a disclaimer is shown, by the box and the flag.
    std::string promptKey() const;
    bool showsDisclaimer() const;
    void redrawPrompt();
    void countPlayPress();
    void chooseLanguage(const std::string& key);
    void selectCurrentLanguage();
    void startBluetoothDiscovery();
    void stopBluetoothDiscovery();

    std::vector<std::string> _languageKeys;
    std::map<std::string, std::string> _languageKeysAndPrompts;
    bool _canBePopped = true;
    bool _useSaylineGreeting = false;
    double _lastPlayButtonPress = 0;
    int32_t _playButtonPressCount = 0;
    bool _isOOB = false;
    pf::Ref<GXMenuView> _menuView;
    pf::Ref<GXTextControl> _setupPrompt;
    pf::Ref<GXTextControl> _setupPromptDisclaimer;
    pf::Ref<GXHorizontalDividerControl> _setupPromptDivider;
    bool _scanningForBluetoothDevicesDisabled = false;
    bool _promptForAutomaticSetupDisabled = false;
    std::optional<std::string> _highlightedLocalization;
    std::string _accessibilityLanguage;
    pf::Ref<pf::Timer> _choiceTimer;
    pf::Ref<TVPeripheralManagerUI> _peripheralManager;
};
