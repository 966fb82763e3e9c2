#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <string>

class GXMediaMenuView;

// The legal texts of the box: the terms of use and the acknowledgements (the program's
// documents, a localised copy first) and the regulatory picture of the box's board. The screen
// reader reads what is opened from here. Main thread.
class SettingsLegalController : public GXViewController,
                                public GXListViewDataSource,
                                public GXListViewDelegate {
public:
    SettingsLegalController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    // The regulatory picture's name for the box's board model.
    static std::string regulatoryImageName();

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;

    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;

    void _termsOfUseSettingSelected();
    void _acknowledgementsSettingSelected();
    void _regulatorySettingSelected();

protected:
    ~SettingsLegalController() override;

private:
    void _openDocument(const char* name, const char* titleKey, const char* usageKey);
    GXControl* _shownContent() const;

    pf::Ref<GXMediaMenuView> _menuView;
};
