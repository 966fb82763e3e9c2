#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <vector>

class GXMenuView;
class KRXCountryEntry;
namespace pf {
class Timer;
}

// The key of the shell's domain marking that the user chose a country.
inline constexpr const char* kKRXLocaleHasBeenSetKey = "LocaleHasBeenSet";

// Chooses the box's country or region among every country the locale service knows, by name;
// the current one is selected on entry. Choosing shows a wait screen, sets the country half a
// second later, marks it chosen and restarts the shell. Main thread.
class KRXLocaleChooserController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    static constexpr double kChoiceDelay = 0.5;

    static pf::Ref<KRXLocaleChooserController> init() { return pf::make<KRXLocaleChooserController>(); }
    KRXLocaleChooserController();

    const std::vector<pf::Ref<KRXCountryEntry>>& countryEntries() const { return _countryEntries; }
    GXMenuView* menuView() const { return _menuView.get(); }
    GXListView* list() const;

    void wasPushed() override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~KRXLocaleChooserController() override;

private:
    std::vector<pf::Ref<KRXCountryEntry>> _countryEntries;
    pf::Ref<GXMenuView> _menuView;
    pf::Ref<pf::Timer> _choiceTimer;
};
