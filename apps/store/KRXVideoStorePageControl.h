#pragma once

#include "store/catalog/KRXVideoStorePage.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"

#include <vector>

class GXScrollControl;

// Posted on the main thread, with the page control as object, once a store page's titles have
// been handed to the screen that waited for them.
inline constexpr const char* KRXVideoStorePageTitlesShownNotification = "KRXVideoStorePageTitlesShownNotification";

// A store page of the Movies and TV Shows categories as the catalog screen shows it: the page's
// titles in a scrolling grid, each its poster (an async image control: the title's initials
// stand in for artwork that is missing or does not load) with its title under it. Select or Play
// on a title plays its preview for the appliance on screen (KRXPlayStoreTitlePreview), the
// refusal sound for a title without one. Main thread.
class KRXVideoStorePageControl final : public GXControl, public GXGridViewDataSource, public GXGridViewDelegate {
public:
    static constexpr int32_t kColumns = 5;

    explicit KRXVideoStorePageControl(std::vector<KRXVideoStorePage::Title> titles);

    const std::vector<KRXVideoStorePage::Title>& titles() const { return _titles; }
    GXGridView* grid() const { return _grid.get(); }
    // Plays the title's preview; false for an index that is no title or a title without one.
    bool openTitleAtIndex(int32_t index);

    // GXGridViewDataSource / GXGridViewDelegate.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return int32_t(_titles.size()); }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return kColumns; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridDidSelectItemAtIndex(GXGridView& grid, int32_t index) override;
    bool gridDidPlayItemAtIndex(GXGridView& grid, int32_t index) override;

    void layoutSubcontrols() override;

private:
    ~KRXVideoStorePageControl() override;

    std::vector<KRXVideoStorePage::Title> _titles;
    pf::Ref<GXScrollControl> _scroller;
    pf::Ref<GXGridView> _grid;
};
