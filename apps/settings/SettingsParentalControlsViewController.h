#pragma once

#include "settings/parental/SettingsParentalCategories.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <functional>
#include <string>

class GXMediaMenuView;
class GXMediaType;
class GXParentalControlsPasscodeController;
namespace pf {
class Notification;
}


// The Restrictions screen: turns restrictions on (choosing a new passcode) and off (forgetting
// it), changes the passcode, and sets purchases, the rating region, the movie and TV limits,
// explicit content and the wireless display settings. Every value lives in the parental
// controls manager. While restrictions are on, the first change of a visit needs the passcode,
// entered on a passcode screen this screen pushed; the screen then asks no more until it is
// popped (the region chooser and the change-passcode screen above it leave it unlocked). Main thread.
class SettingsParentalControlsViewController : public GXViewController,
                                               public GXListViewDataSource,
                                               public GXListViewDelegate {
public:
    SettingsParentalControlsViewController();
    // Makes General's Restrictions row open this screen (SettingsScreens).
    static void registerScreen();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    bool correctPIN() const { return _correctPIN; }
    // The stored default rating system, else the United States; never stored from here.
    static int64_t ratingSystemID();
    // The rating-label key of a type's limit, "WQUSettingParentalControlsNo" for none.
    static std::string _ratingThresholdStringForMediaType(const GXMediaType& type);

    void controlWasActivated() override;
    void wasPopped() override;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    // One user action each.
    void _toggleParentalControls();
    void _changePIN();
    void _togglePurchaseRentalMode();
    void _toggleRatingSystem();
    void _toggleRestrictMoviesMode();
    void _toggleRestrictTVShowsMode();
    void _toggleExplicitContentMode();
    void _toggleOlventSettings();
    void _toggleOlventCRD();

protected:
    ~SettingsParentalControlsViewController() override;

private:
    using Action = void (SettingsParentalControlsViewController::*)();
    // True when the change may go ahead; otherwise asks for the passcode and runs it after.
    bool _guard(Action action);
    void _askForPINWithCorrectPINAction(Action action);
    void _successfulPINEntry(pf::Notification* notification);
    pf::Ref<GXParentalControlsPasscodeController> _buildPasscodeControllerWithMode(int32_t mode);
    void _forgetPasscodeScreen();
    void _iterateRatingThresholdForMediaType(const GXMediaType& type);
    void _reloadMenuItems();
    void _push(pf::Ref<GXController> screen);
    void _paintStoreRow(GXControl& item, int32_t row);
    void _paintOlventRow(GXControl& item, int32_t row);

    pf::Ref<GXMediaMenuView> _menuView;
    bool _correctPIN = false;
    Action _correctPINAction = nullptr;
    pf::Ref<GXParentalControlsPasscodeController> _passcodeScreen;
};
