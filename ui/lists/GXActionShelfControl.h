#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>
#include <vector>

class GXProviderDataSourceAdapter;
namespace pf {
class IndexPath;
}

// The row of action buttons of detail screens (buy, rent, preview …). Its drawing and focus
// movement belong to the media shelves' work; this keeps what the detail screens configure and
// records the calls they make, so that they can be built and checked today.
class GXActionShelfControl : public GXControl {
public:
    GXActionShelfControl();

    bool centered() const { return _centered; }
    void setCentered(bool centered) { _centered = centered; }
    bool isScrollable() const { return _scrollable; }
    void setScrollable(bool scrollable) { _scrollable = scrollable; }
    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t count) { _columnCount = count; }
    double horizontalGap() const { return _horizontalGap; }
    void setHorizontalGap(double gap) { _horizontalGap = gap; }
    double coverflowMargin() const { return _coverflowMargin; }
    void setCoverflowMargin(double margin) { _coverflowMargin = margin; }
    double preferredItemWidth() const { return _preferredItemWidth; }
    void configureCoverflowMarginForPreferredItemWidth(double width) { _preferredItemWidth = width; }
    int32_t actionControlStyle() const { return _actionControlStyle; }
    void setActionControlStyle(int32_t style) { _actionControlStyle = style; }

    GXProviderDataSourceAdapter* dataSource() const { return _dataSource.get(); }
    // The shelf keeps its data source: the detail screens hand it an adapter no one else holds.
    void setDataSource(pf::Ref<GXProviderDataSourceAdapter> source);
    // Held weakly, as it is the data source in every use.
    pf::Ref<GXProviderDataSourceAdapter> delegate() const;
    void setDelegate(GXProviderDataSourceAdapter* delegate);
    void reloadData();
    void updatePersistentSavedSelection();
    void restorePersistentSavedSelection();
    pf::IndexPath* focusedIndexPath() const { return _focusedIndexPath.get(); }
    void setFocusedIndexPath(pf::Ref<pf::IndexPath> path);
    // The focused action's control, the one whose object is the datum.
    GXControl* selectedControl() const { return _selectedControl.get(); }
    void setSelectedControl(pf::Ref<GXControl> control) { _selectedControl = std::move(control); }

    // The focused action: the one its owner set, else the focused child.
    GXControl* focusedAction() const { return _focusedAction ? _focusedAction.get() : focusedControl(); }
    void setFocusedAction(pf::Ref<GXControl> control) { _focusedAction = std::move(control); }

    // What was asked of the shelf, in order ("reloadData", "update", "restore").
    const std::vector<std::string>& calls() const { return _calls; }

protected:
    ~GXActionShelfControl() override;

private:
    bool _centered = false;
    bool _scrollable = true;
    int32_t _columnCount = 0;
    double _horizontalGap = 0;
    double _coverflowMargin = 0;
    double _preferredItemWidth = 0;
    int32_t _actionControlStyle = 0;
    pf::Ref<GXProviderDataSourceAdapter> _dataSource;
    pf::Weak<GXProviderDataSourceAdapter> _delegate;
    pf::Ref<pf::IndexPath> _focusedIndexPath;
    pf::Ref<GXControl> _selectedControl;
    pf::Ref<GXControl> _focusedAction;
    std::vector<std::string> _calls;
};
