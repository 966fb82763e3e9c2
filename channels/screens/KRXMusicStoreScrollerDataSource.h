#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXGridView.h"

#include <string>
#include <vector>

// Serves a one-column grid of controls made beforehand, in the given order, each as tall as it
// fits: the column of a sub-scroller or of a store page's scroller. Main thread.
class KRXMusicStoreScrollerDataSource final : public pf::Object,
                                              public GXGridViewDataSource,
                                              public GXGridViewDelegate {
public:
    KRXMusicStoreScrollerDataSource() = default;

    const std::vector<pf::Ref<GXControl>>& controls() const { return _controls; }
    void setControls(std::vector<pf::Ref<GXControl>> controls) { _controls = std::move(controls); }
    const std::string& identifier() const { return _identifier; }
    void setIdentifier(std::string identifier) { _identifier = std::move(identifier); }

    std::optional<int32_t> numberOfItemsInGrid(GXGridView& grid) override;
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 1; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView& grid, int32_t index) override;
    // The control's own height, or the height it fits when it has none yet.
    std::optional<float> gridHeightForItemAtIndex(GXGridView& grid, int32_t index) override;

private:
    ~KRXMusicStoreScrollerDataSource() override = default;
    GXControl* controlAt(int32_t index) const;

    std::vector<pf::Ref<GXControl>> _controls;
    std::string _identifier;
};
