#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>
#include <vector>

class GXMediaMenuView;
class SettingsPreviewView;

// The subtitle language chooser: Off, Automatic, then the languages offered as default subtitle
// languages. The mark follows the render mode and the default language; a choice sets both and
// the screen removes itself. Main thread.
class SettingsSubtitleLanguageController final : public GXViewController,
                                                 public GXListViewDataSource,
                                                 public GXListViewDelegate {
public:
    static constexpr const char* kClassName = "SettingsSubtitleLanguageController";
    static constexpr const char* kOffKey = "GXLanguageOff";
    static constexpr const char* kAutoKey = "GXLanguageAuto";

    SettingsSubtitleLanguageController();
    static void registerScreen();

    GXMediaMenuView* mediaMenuView() const { return _mediaMenuView.get(); }
    const std::vector<std::string>& menuItemKeys() const { return _menuItemKeys; }

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

private:
    ~SettingsSubtitleLanguageController() override;
    void rebuildKeys();
    void subtitleSettingsChanged(pf::Notification* notification);

    pf::Ref<GXMediaMenuView> _mediaMenuView;
    pf::Ref<SettingsPreviewView> _preview;
    std::vector<std::string> _menuItemKeys;
};
