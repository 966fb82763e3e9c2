#pragma once

#include "ui/core/controls/GXControl.h"

// The shelf of posters the main menu's top shelf shows. For now it keeps its options and hands
// them to the cells it is given; the scrolling shelf itself comes with the media shelves.
class GXMediaShelfView : public GXControl {
public:
    GXMediaShelfView() = default;

    // Posters turned in the coverflow keep smooth edges.
    bool antialiasCoverflowPosters() const { return _antialiasCoverflowPosters; }
    void setAntialiasCoverflowPosters(bool antialias) { _antialiasCoverflowPosters = antialias; }
    // Its cells load and show their artwork without waiting for the shelf.
    bool ignoresLoadAndDisplayOnDemand() const { return _ignoreLoadAndDisplayOnDemand; }
    void setIgnoreLoadAndDisplayOnDemand() { _ignoreLoadAndDisplayOnDemand = true; }
    // How far the shelf is folded away while the main menu switches shelves: 0 open, -1 folded
    // to the left, +1 to the right. Recorded; a change lays the shelf out again.
    double collapsedState() const { return _collapsedState; }
    void setCollapsedState(double state) {
        if (state == _collapsedState) return;
        _collapsedState = state;
        setNeedsLayout();
    }

    void didAddSubview(GXControl& child) override;

protected:
    ~GXMediaShelfView() override;

private:
    bool _antialiasCoverflowPosters = false;
    bool _ignoreLoadAndDisplayOnDemand = false;
    double _collapsedState = 0;
};
