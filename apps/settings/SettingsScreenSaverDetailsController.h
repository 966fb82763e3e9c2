#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaMenuView;

// The extra settings of a slideshow screen saver: the time per slide, which one press moves on
// through the slideshow's values, and one row per transition, the stored one marked. Main thread.
class SettingsScreenSaverDetailsController : public GXViewController,
                                             public GXListViewDataSource,
                                             public GXListViewDelegate {
public:
    // `title`: the chosen theme row's.
    static pf::Ref<SettingsScreenSaverDetailsController> initWithTitle(const std::string& title);
    SettingsScreenSaverDetailsController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    const std::vector<std::string>& transitionTitles() const { return _transitionTitles; }

    // The value after `seconds` among `values`: the first when it is the last or not among them;
    // nullopt for no values.
    static std::optional<int64_t> nextTimePerSlide(int64_t seconds, const std::vector<int>& values);

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsScreenSaverDetailsController() override;

private:
    void _setUp(const std::string& title);
    void _toggleTimePerSlide();
    static std::string _timePerSlideString();
    bool _isTimeRow(const pf::IndexPath& path) const;
    bool _isTransitionRow(const pf::IndexPath& path) const;

    pf::Ref<GXMediaMenuView> _menuView;
    std::vector<std::string> _transitionTitles;
};
