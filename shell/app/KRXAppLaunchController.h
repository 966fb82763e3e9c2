#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>
#include <vector>

class GXMediaMenuView;

// "Installed Apps": the applications on the box, but for a few of the system's own, each started
// through the process manager when chosen. The what's-new entry opens the shell's own screen. The
// list is read once, when the screen is made.
class KRXAppLaunchController final : public GXViewController,
                                     public GXListViewDataSource,
                                     public GXListViewDelegate {
public:
    static constexpr const char* kWhatsNewBundleIdentifier = "com.zelto.vimmera.WhatsNew";
    // The root screen of the built-in channel that lists them.
    static void registerRootController();

    KRXAppLaunchController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    const std::vector<std::string>& installedBundleIDs() const { return _installedBundleIDs; }
    const std::vector<std::string>& installedAppNames() const { return _installedAppNames; }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<std::string> listItemIDForIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView& list, const std::string& itemID) override;
    bool listWasActivated(GXListView& list) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

protected:
    ~KRXAppLaunchController() override;

private:
    void _activateBundleIdentifierAtIndexPath(const pf::IndexPath* path);
    void _activateApplicationWithBundleID(const std::string& bundleID);

    std::vector<std::string> _installedBundleIDs;
    std::vector<std::string> _installedAppNames;
    pf::Ref<GXMediaMenuView> _menuView;
};
