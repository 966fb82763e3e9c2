#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <optional>

class GXMediaMenuView;
class SettingsPreviewView;

// General's time-zone screen: automatic selection on or off, and the city the box's time zone
// follows, chosen by hand while automatic selection is off. Main thread.
class SettingsTimeZoneController : public GXViewController, public GXListViewDataSource, public GXListViewDelegate {
public:
    enum Row : int32_t { kAutomaticRow = 0, kManualRow, kRowCount };

    SettingsTimeZoneController();

    GXMediaMenuView* menuView() const { return _menuView.get(); }
    SettingsPreviewView* previewView() const { return _preview.get(); }

    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    bool listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    std::string accessibilityLabel() const override;

protected:
    ~SettingsTimeZoneController() override;

private:
    void _timeZoneChanged();
    void _reload();

    pf::Ref<GXMediaMenuView> _menuView;
    pf::Ref<SettingsPreviewView> _preview;
    pf::Ref<pf::Object> _timeObserver;
};
