#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;
class SettingsPreviewView;

// The marker of the first row: no language of its own, the media's default.
inline constexpr const char* kSettingsLanguageDefaultKey = "GXLanguageDefault";

// The chooser of the default audio language: the media's default first, then the languages the
// settings offer, the one in use marked. The languages are taken once, when the chooser is made.
// A choice is stored and the chooser leaves. Main thread.
class SettingsAudioLanguageController : public GXViewController,
                                        public GXListViewDataSource,
                                        public GXListViewDelegate {
public:
    static pf::Ref<SettingsAudioLanguageController> init();
    SettingsAudioLanguageController();

    const std::vector<std::string>& menuItemKeys() const { return _menuItemKeys; }
    GXMediaMenuView* menuView() const { return _menuView.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsAudioLanguageController() override;

private:
    void _setUp();

    std::vector<std::string> _menuItemKeys;
    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
};
