#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXContainerViewCell.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXContainerViewDataCache;
class GXCursorControl;
class GXGridView;
namespace pf {
class Notification;
class Timer;
}

// What a grid asks of whoever feeds it; every answer is optional (nullopt: not answered) and
// the grid uses its own default then.
class GXGridViewDataSource {
public:
    virtual std::optional<int32_t> numberOfItemsInGrid(GXGridView&) { return std::nullopt; }
    virtual std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) { return std::nullopt; }
    // Null (or not answered) shows a placeholder in the item's place.
    virtual std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<std::string> gridItemIDAtIndex(GXGridView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> gridIndexForItemID(GXGridView&, const std::string&) {
        return std::nullopt;
    }
    virtual std::optional<bool> gridCanMoveItemAtIndex(GXGridView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> gridTargetIndexForMove(GXGridView&, int32_t, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<bool> gridMoveItemAtIndex(GXGridView&, int32_t, int32_t) {
        return std::nullopt;
    }

protected:
    ~GXGridViewDataSource() = default;
};

// What a grid tells and asks of its delegate; every operation is optional as above.
class GXGridViewDelegate {
public:
    virtual std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> gridWillFocusItemAtIndex(GXGridView&, int32_t) {
        return std::nullopt;
    }
    // Each answers whether the delegate took the notice (false: not answered).
    virtual bool gridDidFocusItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridWillDisplayItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridWillUnFocusItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridDidUnFocusItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridDidSelectItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridDidPlayItemAtIndex(GXGridView&, int32_t) { return false; }
    virtual bool gridViewDidBeginEditing(GXGridView&) { return false; }
    virtual bool gridViewDidEndEditing(GXGridView&) { return false; }
    virtual std::optional<std::string> didBeginEditingSaylineStringForGrid(GXGridView&) {
        return std::nullopt;
    }
    virtual std::optional<bool> gridViewShouldHandleContextMenuEvent(GXGridView&) {
        return std::nullopt;
    }

protected:
    ~GXGridViewDelegate() = default;
};

// A grid of a data source's items in rows of a fixed number of columns, laid from the top edge
// down, usually the content of a scroll control. Only the rows the scroll control shows, and the
// rows around the focused one, exist as children (the loaded range); controls are asked of the
// data source lazily, kept while they stay loaded and dropped when they leave. Cells that load
// asynchronously are loaded one after another and shown a whole row at a time. Main thread.
class GXGridView : public GXControl, public GXContainerViewCell, public pf::AnimationDelegate {
public:
    GXGridView();
    // Gaps and item height in design pixels, margins as fractions of the width.
    explicit GXGridView(const pf::Value& layout);

    void setDataSource(pf::IWeak<GXGridViewDataSource> dataSource);
    pf::IRef<GXGridViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDelegate(pf::IWeak<GXGridViewDelegate> delegate) { _delegate = std::move(delegate); }
    pf::IRef<GXGridViewDelegate> delegate() const { return _delegate.strongRef(); }

    // Normalised lengths (see KRXNormalization.h).
    float horizontalGap() const { return _horizontalGap; }
    void setHorizontalGap(float gap);
    float verticalGap() const { return _verticalGap; }
    void setVerticalGap(float gap);
    float columnWidth() const { return _columnWidth; }
    void setColumnWidth(float width) { _columnWidth = width; }
    float itemHeight() const { return _itemHeight; }
    void setItemHeight(float height) { _itemHeight = height; }

    // Fractions of the row width, kept within 0 to 0.5.
    float leftMargin() const { return _leftMargin; }
    void setLeftMargin(float margin);
    float rightMargin() const { return _rightMargin; }
    void setRightMargin(float margin);
    void setVerticalMargins(float margin);
    // Design pixels of a 720-line screen; the getters answer what was set.
    float topMargin() const { return _topMarginFactor; }
    void setTopMargin(float margin);
    float bottomMargin() const { return _bottomMarginFactor; }
    void setBottomMargin(float margin);
    // The margins in pixels of the current screen.
    float topMarginPixels() const { return _topMargin; }
    float bottomMarginPixels() const { return _bottomMargin; }

    int32_t defaultFocusIndex() const { return _defaultFocusIndex; }
    void setDefaultFocusIndex(int32_t index) { _defaultFocusIndex = index; }
    int32_t navigationBehavior() const { return _navigationBehavior; }
    void setNavigationBehavior(int32_t behavior) { _navigationBehavior = behavior; }
    // The focus cursor that follows the focus over the grid; the grid only hides it while an
    // item is being moved and shows it again afterwards. Its owner puts it in a view.
    GXCursorControl* cursor() const { return _trackingCursor.get(); }
    void setCursor(pf::Ref<GXCursorControl> cursor);
    int32_t mode() const { return _mode; }

    int32_t numberOfItems() const;
    int32_t numberOfColumns() const;
    int32_t dataCount() const { return numberOfItems(); }
    int32_t rowCount() const;

    GXIndexRange visibleRange() const { return _range; }
    const std::vector<pf::Ref<GXControl>>& visibleControlsWithRange(GXIndexRange* range) const;
    GXControl* visibleControlAtIndex(int32_t index) const;
    float heightOfControlAtIndex(int32_t index);
    float positionOfColumn(int32_t column) const;
    float heightToMaximum(float height);
    std::set<int32_t> indexesOfItemsInRect(const pf::Rect& rect);
    pf::Rect controlFrameAtIndex(int32_t index);
    pf::Rect controlFocusFrameAtIndex(int32_t index);

    virtual void reload();
    void setNeedsReload();
    void reloadItemAtIndex(int32_t index);
    void reloadItemsAtIndexes(const std::set<int32_t>& indexes);
    void updatePersistentSavedSelection();
    void restorePersistentSavedSelection();

    // The item index of the focused child; GXNotFound while the grid itself does not have the
    // focus (an item the user left is not selected) or no child has it.
    virtual int32_t selectedIndex() const;
    int32_t selection() const { return selectedIndex(); }
    void setSelection(int32_t index) { selectItemAtIndex(index); }
    virtual void selectItemAtIndex(int32_t index) { focusControlAtIndex(index); }
    GXControl* selectedObject() const { return focusedControl(); }
    // Focuses an item, loading its row when needed; past the end means the last item.
    void focusControlAtIndex(int32_t index);
    bool controlAcceptsFocusAtIndex(int32_t index);

    // Edit mode: the selected item jiggles and the direction buttons move it.
    void beginEditingForItemAtIndex(int32_t index);
    void endEditing() { _setMode(1); }
    // Moves the control at `from` to `to` one neighbour at a time; the last step's result.
    bool swapControlAtIndex(int32_t from, int32_t to);
    // Asks the data source to move the item, then swaps the controls unless it refused.
    virtual bool moveItemAtIndex(int32_t from, int32_t to);
    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

    // As a cell of a larger container.
    void loadWithCompletionBlock(CompletionBlock completion) override;
    void cancelContainerViewLoad() override { _loadCompletionBlock = nullptr; }
    void setReadyToDisplay() override {}
    void setIgnoreLoadAndDisplayOnDemand() override {}
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {
        setIgnoreLoadAndDisplayOnDemand();
    }
    void setFollowsLoadAndDisplayOnDemand() override { _followsLoadAndDisplayOnDemand = true; }
    int32_t loadIndex() const { return _loadIndex; }

    // The forwarding operations: the grid reaches its data source and delegate only through
    // these, so that subclasses can map indexes or serve themselves.
    virtual void populateDataCache(GXContainerViewDataCache& cache);
    virtual pf::Ref<GXControl> itemAtIndex(int32_t index);
    virtual std::optional<std::string> itemIDAtIndex(int32_t index);
    virtual int32_t indexForItemID(const std::string& itemID);
    virtual float heightForItemAtIndex(int32_t index);
    virtual void willDisplayItemAtIndex(int32_t index);
    virtual int32_t willFocusItemAtIndex(int32_t index);
    virtual void didFocusItemAtIndex(int32_t index);
    virtual void willUnFocusItemAtIndex(int32_t index);
    virtual void didUnFocusItemAtIndex(int32_t index);
    virtual bool canMoveItemAtIndex(int32_t index);
    virtual int32_t targetIndexForMove(int32_t from, int32_t proposed);
    virtual bool didSelectItemAtIndex(int32_t index);
    virtual bool didPlayItemAtIndex(int32_t index);
    // Whether someone is told of the items' select and play (a list tells its list delegate).
    virtual bool hasItemDelegate() const { return bool(delegate()); }

    // Overrides of the control.
    void layoutSubcontrols() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void windowMaxBoundsChanged() override;
    void visibleScrollRectChanged() override;
    void scrollingCompleted() override;
    GXControl* initialFocus() override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    bool gxEventAction(GXEvent& event) override;
    void controlWasUnfocused() override;
    // The other children nearest first: the next, the previous, the one after the next, and so
    // on, so that of two equally good candidates the search takes the nearer item.
    std::vector<pf::Ref<GXControl>> controlSearchOrderInProximityToControl(const GXControl* control) const override;

    // The accessibility cells: the item count, and the loaded children by item index.
    int32_t countOfCells() const { return numberOfItems(); }
    GXControl* objectInCellsAtIndex(int32_t index) const { return visibleControlAtIndex(index); }
    int32_t indexInCellsOfObject(const GXControl* control) const;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

    // The total height of the grid: rows, gaps and margins, in pixels.
    double _totalHeight();
    void _reloadIfNeeded();

protected:
    ~GXGridView() override;

    virtual float _rowHeightForControlsInRange(GXIndexRange range);
    float _heightOfControlAtIndex(int32_t index);

private:
    struct Walk {
        int32_t items = 0;
        double height = 0;
    };

    void setUp();
    void _focusChanged(pf::Notification* notification);
    bool _handleEventInDisplayMode(GXEvent& event);
    bool _handleEventInEditMode(GXEvent& event);
    bool _setMode(int32_t mode);
    bool _swapControlAtIndex(int32_t i, int32_t j);
    void _setSelectedItemJiggling(bool jiggling);
    // Loads the item's row up to the item alone and answers the item's control when it accepts
    // focus (the new children are in place then), or null.
    GXControl* loadFocusableItemAlone(int32_t index);
    float gapPixels() const;
    double heightOfRows(int32_t first, int32_t end, bool withGaps);
    double _heightToRange();
    Walk forwardWalk(double height, int32_t start);
    Walk backwardWalk(double height, int32_t start);
    std::vector<pf::Ref<GXControl>> _setControlRange(int32_t location, int32_t length,
                                                     double heightToRange, bool* ok);
    std::optional<std::vector<pf::Ref<GXControl>>> _controlsInRange(int32_t location,
                                                                    int32_t length);
    std::vector<pf::Ref<GXControl>> _createControlsInRange(int32_t location, int32_t length);
    pf::Ref<GXControl> _controlAtIndex(int32_t index);
    pf::Rect _frameForControlAtIndexInRow(int32_t index, const pf::Rect& rowFrame);
    pf::Rect _frameForControlAtIndex(int32_t index);
    void _positionOfColumn(int32_t column, double rowWidth, double* x, double* cellWidth) const;
    void _layoutSubcontrols();
    void _emptyRange();
    void replaceChildren(const std::vector<pf::Ref<GXControl>>& controls);

    bool _okToLoadWithIndex(int32_t index);
    void _loadControlWithIndex(int32_t index, bool start);
    void _loadLater(int32_t index, bool start);
    void _forceDisplayTimerFired();
    void _displayControlsForRowThatContainsIndex(int32_t index, bool force);
    bool _allDisplayComplete() const;
    void stopForceDisplayTimer();
    void askParentForLayout();

    pf::Ref<GXContainerViewDataCache> _dataCache;
    int32_t _mode = 0;
    GXIndexRange _range;
    float _lastGapHeight = 0;
    double _heightToRangeValue = 0;
    double _controlHeight = 0;
    float _columnWidth = 0;
    float _horizontalGap = 0;
    float _verticalGap = 0;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _bottomMargin = 0;
    float _bottomMarginFactor = 0;
    float _topMargin = 0;
    float _topMarginFactor = 0;
    int32_t _navigationBehavior = 0;
    pf::Ref<GXCursorControl> _trackingCursor;
    bool _needsReload = false;
    bool _replacingChildren = false;
    std::vector<pf::Ref<GXEvent>> _editEventQueue;
    // The swap animation of the selected control, whose end replays the queued events.
    const pf::Animation* _jigglerSwapAnimation = nullptr;
    int32_t _loadIndex = GXNotFound;
    pf::Ref<pf::Timer> _forceDisplayTimer;
    bool _followsLoadAndDisplayOnDemand = false;
    bool _toldToLoad = false;
    CompletionBlock _loadCompletionBlock;
    std::vector<bool> _completedIndexes;
    float _itemHeight = 0;
    int32_t _defaultFocusIndex = GXNotFound;
    // The item that had the focus when a layout with nothing visible dropped the children.
    int32_t _focusIndexToRestore = GXNotFound;
    pf::IWeak<GXGridViewDataSource> _dataSource;
    pf::IWeak<GXGridViewDelegate> _delegate;
};
