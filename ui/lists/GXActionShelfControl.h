#pragma once

#include "ui/lists/GXMediaShelfView.h"

#include <string>
#include <vector>

class GXProviderDataSourceAdapter;
namespace pf {
class IndexPath;
}

// The row of action buttons of detail screens (buy, rent, preview …): a media shelf whose cells
// are the buttons. It chooses where the focus lands when the row receives it and, after every
// layout, brings the focus to the play button when the row has one.
class GXActionShelfControl : public GXMediaShelfView {
public:
    GXActionShelfControl();

    // 0: the first button takes the focus; 1: the button focused last (or the last one).
    int32_t actionControlStyle() const { return _style; }
    void setActionControlStyle(int32_t style) { _style = style; }

    double preferredItemWidth() const { return _preferredItemWidth; }
    void configureCoverflowMarginForPreferredItemWidth(double width);

    GXProviderDataSourceAdapter* dataSource() const { return _ownedDataSource.get(); }
    // The shelf keeps its data source: the detail screens hand it an adapter no one else holds.
    void setDataSource(pf::Ref<GXProviderDataSourceAdapter> source);
    // Held weakly, as it is the data source in every use.
    pf::Ref<GXProviderDataSourceAdapter> delegate() const;
    void setDelegate(GXProviderDataSourceAdapter* delegate);

    void reloadData();
    void updatePersistentSavedSelection();
    void restorePersistentSavedSelection();
    void setFocusedIndexPath(const pf::Ref<pf::IndexPath>& path);

    // The focused action's control, the one whose object is the datum: the one its owner set,
    // else the focused button.
    GXControl* selectedControl() const { return _selectedControl ? _selectedControl.get() : focusedControl(); }
    void setSelectedControl(pf::Ref<GXControl> control) { _selectedControl = std::move(control); }
    GXControl* focusedAction() const { return _focusedAction ? _focusedAction.get() : focusedControl(); }
    void setFocusedAction(pf::Ref<GXControl> control) { _focusedAction = std::move(control); }

    // What the owner asked of the row, in order ("reloadData", "update", "restore"), so the
    // detail screens' order of saving and restoring can be checked.
    const std::vector<std::string>& calls() const { return _calls; }

    void layoutSubcontrols() override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;

protected:
    ~GXActionShelfControl() override;

private:
    int32_t _style = 0;
    int32_t _previousIndex = 0;
    double _preferredItemWidth = 0;
    pf::Ref<GXProviderDataSourceAdapter> _ownedDataSource;
    pf::Weak<GXProviderDataSourceAdapter> _delegateAdapter;
    pf::Ref<GXControl> _selectedControl;
    pf::Ref<GXControl> _focusedAction;
    std::vector<std::string> _calls;
};
