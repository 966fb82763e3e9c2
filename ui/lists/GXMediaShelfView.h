#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXMediaShelfViewDataSource;
class GXMediaShelfViewDelegate;
class PFLayer;
namespace pf {
class IndexPath;
class Notification;
class Timer;
}  // namespace pf

// The metadata key under which a shelf saves its flat range with the focused item.
inline constexpr const char* GXMediaShelfFlatRangeKey = "GXMediaShelfFlatRangeKey";

// A horizontal shelf of posters fed by a data source. A window of items, the flat range, stands
// face-on; on a scrollable shelf up to two items on either side of it stand turned away, dimmed
// and pushed back. Items are grouped in sections, each with an optional header (shown as a
// divider between sections) and an optional title above its items. Only the cells of the
// visible range exist; they load one after another and show together.
//
// Positions are numbered in one flat sequence: per section, its header position (when the
// section has a header), then its columns.
class GXMediaShelfView : public GXControl, public GXContainerViewCell {
public:
    GXMediaShelfView();

    pf::IRef<GXMediaShelfViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDataSource(pf::IWeak<GXMediaShelfViewDataSource> dataSource);
    pf::IRef<GXMediaShelfViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXMediaShelfViewDelegate> delegate) { _delegate = std::move(delegate); }

    void reloadData();
    // Flat positions: columns plus one per section that has a header.
    int32_t dataCount();

    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t count);
    double horizontalGap() const { return _horizontalGap; }
    // A normalised width.
    void setHorizontalGap(double gap);
    bool isScrollable() const { return _scrollable; }
    void setScrollable(bool scrollable);
    bool centered() const { return _centered; }
    void setCentered(bool centered);
    bool ordered() const { return _ordered; }
    void setOrdered(bool ordered);
    // 0 open, 1 folded to the right, -1 folded to the left.
    int32_t collapsedState() const { return _collapsedState; }
    void setCollapsedState(int32_t state);
    double coverflowMargin() const { return _coverflowMargin; }
    void setCoverflowMargin(double margin) { _coverflowMargin = margin; }
    bool antialiasCoverflowPosters() const { return _antialiasCoverflowPosters; }
    void setAntialiasCoverflowPosters(bool antialias) { _antialiasCoverflowPosters = antialias; }
    bool ignoresLoadAndDisplayOnDemand() const { return _ignoreLoadAndDisplayOnDemand; }
    // Fits columnCount items of width `width` (points) with their gaps into the middle.
    void configureCoverflowMarginForPreferredItemWidth(double width);

    GXIndexRange flatRange() const { return _flatRange; }
    GXIndexRange visibleRange();
    const std::vector<pf::Ref<GXControl>>& cells() const { return _cells; }
    // One entry per section; null where the section has no title.
    const std::vector<pf::Ref<GXControl>>& titles() const { return _titles; }

    pf::Ref<pf::IndexPath> focusedIndexPath();
    GXControl* selectedControl() const { return focusedControl(); }
    void setFocusedIndexPath(const pf::IndexPath& path);
    bool focusDirectlyOnControl(GXControl* control) override;

    bool restorePersistentSavedSelection();
    void updatePersistentSavedSelection();

    // Index mapping.
    int32_t _indexFromIndexPath(const pf::IndexPath* path);
    // No path for a header position (its section is reported) or a position past the end.
    pf::Ref<pf::IndexPath> _indexPathFromIndex(int32_t index, int32_t* sectionIndex = nullptr);
    int32_t _sectionIndexForIndex(int32_t index);
    int32_t _dividerCountInRange(GXIndexRange range);
    bool _isDividerAtIndex(int32_t index);
    GXIndexRange _dividedRangeForRangeAndDirection(GXIndexRange range, int32_t direction);
    int32_t _numberOfItems();
    int32_t _columnCountValue();
    double _horizontalGapValue();
    double _coverflowMarginValue();

    // Container cell.
    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override { _loadCompletionBlock = nullptr; }
    void setReadyToDisplay() override {}
    void setIgnoreLoadAndDisplayOnDemand() override { _ignoreLoadAndDisplayOnDemand = true; }
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {}

    void scrollingCompleted() override;
    void visibleScrollRectChanged() override;

    pf::KeyValueArray<GXControl> accessibilityControls() const override;
    std::string accessibilityLabel() const override;
    std::string randomNavigationLabel() const override { return {}; }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void layoutSubcontrols() override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    bool gxEventAction(GXEvent& event) override;
    void setAcceptsFocus(bool accepts);

    // The grey a cell's layer is multiplied by: 1 is full brightness.
    static void _setDimnessForLayer(double brightness, PFLayer& layer);

protected:
    ~GXMediaShelfView() override;

private:
    void _focusChanged(pf::Notification* notification);
    void _focusFlatIndex(int32_t index);
    struct Section {
        int32_t start = 0;
        bool header = false;
        int32_t columns = 0;
    };
    const std::vector<Section>& _sections();
    void _reloadTitles();
    void _refillShelf();
    void _setFlatRange(GXIndexRange range, bool delayedLayout);
    void _updateFlatRangeForScrollDirection(int32_t direction);
    void _setControlRange(GXIndexRange range, GXIndexRange oldRange);
    pf::Ref<GXControl> _createControlAtIndex(int32_t index);
    void _loadControlsInRange(GXIndexRange range);
    void _loadControlWithStartIndex(int32_t index, bool start);
    void _loadLater(int32_t index, bool start);
    void _displayCellsForce(bool force);
    void _stopForceDisplayTimer();
    void _stopScrollTimer();
    bool _scrollInDirection(int32_t direction);
    int32_t _nextFocusableIndexInDirection(int32_t current, int32_t direction);
    int32_t _focusedFlatIndex();
    int32_t _lastScrollableIndex();
    bool _leftButtonEvent();
    bool _rightButtonEvent();
    bool _autoScrolling();
    void _updateSublayerTransform();
    void _layoutShelfContents();
    void _layoutTitles(double usable, double cellWidth, double normalGap, int32_t laidOut);

    pf::IWeak<GXMediaShelfViewDataSource> _dataSource;
    pf::IWeak<GXMediaShelfViewDelegate> _delegate;
    pf::Value _controlActions;
    pf::Value _titleActions;
    bool _centered = false;
    bool _scrollable = true;
    GXIndexRange _flatRange;
    pf::Transform3D _leftTransform;
    pf::Transform3D _rightTransform;
    std::vector<pf::Ref<GXControl>> _cells;
    std::vector<pf::Ref<GXControl>> _titles;
    pf::Ref<pf::Timer> _scrollTimer;
    bool _scrolling = false;
    int32_t _collapsedState = 0;
    bool _ordered = false;
    bool _needToReloadDataOnActivate = false;
    int32_t _cachedNumberOfItems = GXNotFound;
    std::vector<Section> _sectionCache;
    GXIndexRange _refillVisibleRange;
    bool _restoreLastFocus = false;
    pf::Ref<pf::Timer> _forceDisplayTimer;
    CompletionBlock _loadCompletionBlock;
    bool _displayComplete = false;
    bool _explicitlyAcceptsFocus = false;
    bool _antialiasCoverflowPosters = false;
    bool _ignoreLoadAndDisplayOnDemand = false;
    int32_t _columnCount = 0;
    double _horizontalGap = 0;
    double _coverflowMargin = 0.1;
};
