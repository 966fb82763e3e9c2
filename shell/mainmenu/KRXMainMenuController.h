#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/lists/GXGridView.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class GXApplianceManager;
class GXControllerStack;
class GXCursorControl;
class GXImageControl;
class GXScrollControl;
class GXTopShelfController;
class GXTopShelfView;
class KRXBackgroundTask;
class KRXImage;
class KRXMainMenuButtonGrid;
class KRXMainMenuControllerDelegate;
namespace pf {
class Notification;
class Timer;
}

// Grid keys the main menu treats specially.
inline constexpr const char* kKRXComputersApplianceKey = "com.zelto.dorvane.appliance.computers";
inline constexpr const char* kKRXSettingsApplianceKey = "com.zelto.dorvane.appliance.settings";
inline constexpr const char* kKRXMusicApplianceKey = "com.zelto.dorvane.appliance.music";

// The first screen of the box and the root of the controller stack for as long as the shell
// runs: a sliding container with the top shelf of the focused primary appliance and the row of
// primary appliances above, and the grid of every other appliance and channel below, inside a
// scroll control. Focus entering the grid slides the container up; leaving it slides back.
// Choosing an appliance pushes its screen. The grid can be reordered and channels hidden from
// it. Main thread.
class KRXMainMenuController final : public GXViewController,
                                    public GXEventDelegate,
                                    public GXGridViewDataSource,
                                    public GXGridViewDelegate,
                                    public pf::KeyValueObserver {
public:
    using Appliances = std::vector<pf::IRef<GXAppliance>>;

    // The last main menu on the application's stack, or null.
    static pf::Ref<KRXMainMenuController> mainMenu();

    // Follows `manager`'s arranged appliances (the shared manager when null).
    explicit KRXMainMenuController(pf::Ref<GXApplianceManager> manager = nullptr);

    // Builds the view tree on first use; later calls change nothing.
    void loadView();

    const Appliances& appliances() const { return _appliances; }
    void setAppliances(Appliances appliances) { _appliances = std::move(appliances); }
    const Appliances& otherAppliances() const { return _otherAppliances; }
    void setOtherAppliances(Appliances appliances);
    const Appliances& topShelfAppliances() const { return _topShelfAppliances; }
    void setTopShelfAppliances(Appliances appliances);
    const pf::IRef<GXAppliance>& focusedGridAppliance() const { return _focusedGridAppliance; }
    void setFocusedGridAppliance(pf::IRef<GXAppliance> appliance) { _focusedGridAppliance = std::move(appliance); }
    const pf::IRef<GXAppliance>& focusedTopShelfAppliance() const { return _focusedTopShelfAppliance; }
    void setFocusedTopShelfAppliance(pf::IRef<GXAppliance> appliance);
    pf::IRef<KRXMainMenuControllerDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<KRXMainMenuControllerDelegate> delegate) { _delegate = std::move(delegate); }

    // The parts of the screen.
    GXControl* containerView() const { return _containerView.get(); }
    GXImageControl* shelfBackground() const { return _shelfBackground.get(); }
    GXImageControl* appsBackground() const { return _appsBackground.get(); }
    KRXMainMenuButtonGrid* mainApplicationsGrid() const { return _mainApplicationsGrid.get(); }
    KRXMainMenuButtonGrid* internetContentGrid() const { return _internetContentGrid.get(); }
    GXScrollControl* gridScrollControl() const { return _gridScrollControl.get(); }
    GXTopShelfView* topShelfView() const { return _topShelfView.get(); }
    GXControl* contextualMenuOverlay() const { return _internetContextualMenuOverlay.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }
    const pf::Value& layoutInfo() const { return _layoutInfo; }
    const std::string& uniqueIDForPlayPauseRegistration() const { return _uniqueIDForPlayPauseRegistration; }
    bool isGridViewEditing() const { return _isGridViewEditing; }
    bool shelfTransitionInFlight() const { return _shelfTransitionInFlight; }

    // Screen.
    void controlWasActivated() override;
    void wasPushed() override;
    bool canBeRemovedFromStack() override { return false; }
    bool gxEventActionWithControl(GXEvent& event, GXControl& control) override;
    // Left empty on the box: the main menu answers the remote's actions, never the keyboard's keys.
    bool gxKeyEventWithControl(GXEvent&, GXControl&) override { return false; }
    bool _handleRemoteEvent(GXEvent& event);
    bool _handleTouchEvent(GXEvent& event);
    bool _enterGridFromWrappedRow(GXEvent& event);
    void focusApplianceWithIdentifier(const std::string& key);
    void _pushControllerForAppliance(const pf::IRef<GXAppliance>& appliance);
    void _reload();
    void _handleWindowMaxBoundsChanged(pf::Notification* notification) override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;
    bool accessibilityIsMainMenuScreen() const override { return true; }

    // Arrangement.
    void updateBoundAvailableAppliances();
    void _updateAppliancesIfNeeded();
    Appliances _arrangeAppliances(const Appliances& appliances);
    GXTopShelfController* topShelfControllerForApp(const pf::IRef<GXAppliance>& appliance);
    void _reloadTopShelfWithoutAnimating();
    void _reloadTopShelf();
    void _refreshTopShelfControllers();
    pf::Ref<KRXImage> _iconForAppliance(const pf::IRef<GXAppliance>& appliance);
    void _updateCachedApplianceImages();
    void _handleIconManagerImageUpdatedNotification(pf::Notification* notification);
    void merchantChanged(pf::Notification* notification);
    void _setNeedsUpdateApplianceImages();
    void _coalescedUpdateImagesForChangedAppliances();
    KRXBackgroundTask* topShelfRefreshTask() const { return _topShelfRefreshTask.get(); }

    // Editing and hiding.
    bool _applianceCanBeHidden(const pf::IRef<GXAppliance>& appliance) const;
    void _displayContextMenuForMerchant(const pf::IRef<GXAppliance>& appliance);
    void _hideInternetApplianceWithMerchantIdentifier(const std::string& merchantIdentifier);
    void _displayOneTimeGridEditHint();
    void _installContextMenuOverlayIfNecessary();
    void _removeContextMenuOverlayIfNecessary();
    void _removeContextMenuOverlayIfNecessaryWithFadeDuration(double seconds);

    // Grid data source and delegate (both grids).
    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    bool gridDidSelectItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridDidPlayItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridViewDidBeginEditing(GXGridView& grid) override;
    bool gridViewDidEndEditing(GXGridView& grid) override;
    std::optional<std::string> didBeginEditingSaylineStringForGrid(GXGridView& grid) override;

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~KRXMainMenuController() override;

    // Building and sliding.
    void _layoutViews();
    void _layoutContainerView();
    pf::Ref<KRXMainMenuButtonGrid> _newMainApplicationsGrid();
    pf::Ref<KRXMainMenuButtonGrid> _newInternetContentGrid();
    pf::Ref<GXImageControl> _newBackgroundWithImageNamed(const std::string& name, bool asContents = false);
    void _buildContextMenuOverlay();
    void updateBoundFocusedControlOfContainerView();
    void _scrollShelfToVisible();
    void _scrollApplicationsToVisible();
    void _animateContainerViewToPosition(pf::Point point);
    void _setupTopShelfView();
    void _showFocusedApplianceOnShelf();
    double layoutNumber(const char* key) const;
    double slideDuration() const;
    void scheduleTopShelfReload();
    void cancelTopShelfReload();
    void insertTopShelfView(GXTopShelfView* view);
    int32_t indexOfGridSelection() const;
    pf::IRef<GXAppliance> gridSelection() const;
    GXControllerStack* stackForPushing() const;

    void _parentalControlsPINSuccessfullyEntered(pf::Notification* notification);
    void _parentalControlsPINCancelled(pf::Notification* notification);
    void stopObservingPasscode();

    pf::Ref<GXApplianceManager> _manager;
    pf::Ref<GXControl> _containerView;
    pf::Ref<GXControl> _containerViewFocusedControl;
    pf::Ref<pf::Object> _shelfController;
    pf::Ref<GXImageControl> _shelfBackground;
    pf::Ref<GXImageControl> _appsBackground;
    pf::Ref<GXTopShelfView> _topShelfView;
    // The shelf of a focused appliance that has no top-shelf controller.
    bool _shelfTransitionInFlight = false;
    bool _needsUpdateImagesForChangedAppliances = false;
    bool _isGridViewEditing = false;
    bool _needsUpdateAppliances = false;
    bool _suppressShelfReloadFromFocusedAppliance = false;
    pf::Ref<KRXMainMenuButtonGrid> _mainApplicationsGrid;
    pf::Ref<KRXMainMenuButtonGrid> _internetContentGrid;
    pf::Ref<GXScrollControl> _gridScrollControl;
    pf::Ref<GXControl> _internetContextualMenuOverlay;
    pf::IWeak<KRXMainMenuControllerDelegate> _delegate;
    pf::Ref<pf::Timer> _contextualMenuOverlayTimer;
    pf::Ref<GXCursorControl> _cursor;
    pf::IRef<GXAppliance> _focusedTopShelfAppliance;
    // Appliance key to its top-shelf controller; a null entry stands for "has none".
    std::map<std::string, pf::Ref<pf::Object>> _shelfControllersByApplication;
    std::string _uniqueIDForPlayPauseRegistration;
    pf::Ref<KRXBackgroundTask> _topShelfRefreshTask;
    std::vector<std::string> _changedAppliances;
    std::map<std::string, pf::Ref<KRXImage>> _applianceIconCache;
    pf::Value _layoutInfo;
    Appliances _appliances;
    pf::IRef<GXAppliance> _focusedGridAppliance;
    Appliances _otherAppliances;
    Appliances _topShelfAppliances;

    pf::Ref<pf::Timer> _reloadTopShelfTimer;
    std::vector<pf::Ref<pf::Timer>> _delayedPerforms;
    std::vector<pf::Ref<pf::Object>> _observers;
    // The passcode screen the hide choice pushed; its result is awaited while it is set.
    pf::Ref<GXController> _pendingPasscodeController;
    bool _observingContainerFocus = false;
};

// Makes the main menu the whole of `stack`: its view built, following the shared appliance
// manager, which follows the shared merchant coordinator's enabled merchants.
pf::Ref<KRXMainMenuController> KRXMakeMainMenuController(GXControllerStack& stack);
