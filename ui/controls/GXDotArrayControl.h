/*
 * Declares a row of dots that acts as its own grid's data source and delegate. The count and the
 * active index are its whole state, and the grid reads them through the overridden callbacks.
 */
#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"

class KRXImage;

// A centred row of page dots, one of them lit, as the paged view and page strips show it.
class GXDotArrayControl : public GXControl, public GXGridViewDataSource, public GXGridViewDelegate {
public:
    // The first dot starts out lit.
    explicit GXDotArrayControl(int32_t dotCount = 1);

    int32_t dotCount() const { return _dotCount; }
    void setDotCount(int32_t count);
    int32_t activeDot() const { return _activeDot; }
    // Ignored outside 0 ... dotCount - 1.
    void setActiveDot(int32_t index);
    GXGridView* dotGrid() const { return _dotGrid.get(); }

    // Items and columns are the same number, which keeps the dots in a single row.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return _dotCount; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return _dotCount; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t index) override;

    void layoutSubcontrols() override;

protected:
    ~GXDotArrayControl() override;

private:
    int32_t _dotCount;
    int32_t _activeDot = 0;
    pf::Ref<GXGridView> _dotGrid;
    pf::Ref<KRXImage> _dotOnImage;
    pf::Ref<KRXImage> _dotOffImage;
};
